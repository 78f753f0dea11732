// Parse-error reports: from the failure records of a failed parse and the text that was parsed,
// the multi-line report that the constructors raise, e.g. for SemVer("1.x.3"):
//
//   Error: 
//      ╭─[ vedra::package::version::semver::SemVer:1:3 ]
//      │
//    1 │ 1.x.3
//      │   ┬  
//      │   ╰── found 'x' expected integer
//   ───╯
//
// The data model is here; layout.cpp lays a report out as text and style.cpp holds the glyphs,
// the colours and the process-wide decision whether reports carry colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "package/version/failure.hpp"
#include "package/version/version.hpp"

namespace vedra::diagnostics {

// The input text split into lines. A line's counts include the break that ends it.
struct SourceLine {
    std::size_t char_start;   // first character, counted in characters from the start of the text
    std::size_t char_length;  // in characters
    std::size_t byte_start;   // first byte in the UTF-8 text
    std::size_t byte_length;  // in bytes
};

struct SourceLines {
    std::string_view text;
    std::vector<SourceLine> lines;  // at least one; the empty text has one empty line
    std::size_t char_length = 0;
    std::size_t byte_length = 0;
};

[[nodiscard]] SourceLines split_lines(std::string_view text);

// The number of characters of `lines.text` that lie before the byte offset `byte_offset`. An
// offset inside a character counts that character when `round_up` is set, and not otherwise; an
// offset past the end gives the length of the text in characters.
[[nodiscard]] std::size_t char_position(const SourceLines& lines, std::size_t byte_offset,
                                        bool round_up = false) noexcept;

// The index of the line that holds the character at `char_pos`; a position at or past the end of
// the text belongs to the last line.
[[nodiscard]] std::size_t line_of_char(const SourceLines& lines, std::size_t char_pos) noexcept;

// One marked span of the input, in character positions (end exclusive).
struct ReportLabel {
    std::string source_name;
    std::size_t start = 0;
    std::size_t end = 0;
    std::string message;
    std::optional<std::uint8_t> colour;  // 256-colour palette index
    std::int32_t order = 0;
    std::int32_t priority = 0;
};

struct ReportSettings {
    bool label_at_middle = true;
    bool compact = false;
    bool underlines = true;
    bool multiline_arrows = true;
    bool cross_gap = true;
    bool colour = true;
    bool box_drawing = true;  // the box-drawing glyphs rather than the ASCII ones
    bool spans_in_chars = true;
    unsigned tab_width = 4;
};

struct ErrorReport {
    std::string source_name;  // location: source and span of the first label
    std::size_t location_start = 0;
    std::size_t location_end = 0;
    std::vector<ReportLabel> labels;
    ReportSettings settings;
};

// Deterministic label colours: every report starts the cycle afresh, so the first label of every
// report has the same colour (201), the second the next (155), and so on.
class LabelColourCycle {
public:
    [[nodiscard]] std::uint8_t next() noexcept;

private:
    std::uint16_t s0_ = 30000, s1_ = 15000, s2_ = 35000;
};

// "found 'x' expected integer", "found end of input expected digit, or '.'".
[[nodiscard]] std::string failure_message(const version::ParseFailure& failure);
void append_failure_message(std::string& out, const version::ParseFailure& failure);

[[nodiscard]] ErrorReport build_error_report(std::string_view text,
                                             std::span<const version::ParseFailure> failures,
                                             std::string_view source_name,
                                             const SourceLines& lines);

// Lays the report out as text; `colour` inserts the colour sequences. Defined in layout.cpp.
[[nodiscard]] std::string render_report(const ErrorReport& report, const SourceLines& lines,
                                        bool colour);

// What a failed constructor raises: the report, and a native call stack when capture is on.
class ParseError {
public:
    ParseError(std::string report, std::optional<std::string> backtrace)
        : report_(std::move(report)), backtrace_(std::move(backtrace)) {}

    [[nodiscard]] const std::string& report() const noexcept { return report_; }
    [[nodiscard]] const std::optional<std::string>& backtrace() const noexcept { return backtrace_; }
    // The exception message: the report, then a "Stack backtrace:" section when one was captured.
    [[nodiscard]] std::string message() const;

private:
    std::string report_;
    std::optional<std::string> backtrace_;
};

// The whole step from a failed parse to the error value. An empty `failures` is an internal fault.
[[nodiscard]] ParseError parse_failure_error(version::Kind kind, std::string_view text,
                                             std::span<const version::ParseFailure> failures);

}  // namespace vedra::diagnostics
