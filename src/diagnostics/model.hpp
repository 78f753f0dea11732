// What a report shows, taken from the text and the failure record of a failed parse.
//
// A report shows one line of the text: the first. No grammar accepts a line break, so every
// failure lies at or before the first break (a line's break belongs to that line); the report
// never reads past it, whatever follows in the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "package/version/failure.hpp"
#include "package/version/version.hpp"

namespace vedra::diagnostics {

// How a report shows a character that it never shows as it is: as a visible character one column
// wide, so that a refused text can neither drive the terminal that shows its report nor hide,
// disguise or reorder what the reader sees, and every column stays where it is counted.
// - The C0 controls become their pictures U+2400 to U+241F, and DEL becomes U+2421.
// - The C1 controls, the format characters (the bidirectional controls, zero-width spaces and
//   joiners, the byte order mark, the soft hyphen, tag characters, ...) and unassigned code points
//   become U+FFFD. A joiner (U+200C, U+200D) between two identifier characters stays as it is:
//   Persian and Indic names are written with them.
// - The character at fault, when it takes no column of its own (a combining mark, a variation
//   selector, a joiner), becomes U+FFFD too, so that the mark under it has a column to stand in.
// Tab and the line breaks (U+000A to U+000D, U+0085, U+2028, U+2029) are not pictured: the report
// lays them out as white space and line ends. Every other character has no picture (`empty()`).
struct Picture {
    char bytes[3] = {};  // UTF-8; every picture takes three bytes

    [[nodiscard]] constexpr bool empty() const noexcept { return bytes[0] == 0; }
    [[nodiscard]] constexpr std::string_view text() const noexcept { return {bytes, 3}; }
};

inline constexpr Picture replacement_picture{{'\xEF', '\xBF', '\xBD'}};  // U+FFFD

// The picture of an ASCII or C1 control; none for any other character.
[[nodiscard]] constexpr Picture control_picture(char32_t c) noexcept {
    if (c < 0x20) {
        if (c == U'\t' || (c >= U'\n' && c <= U'\r')) return {};
        return {{'\xE2', '\x90', static_cast<char>(0x80 + c)}};  // U+2400 + c
    }
    if (c == 0x7F) return {{'\xE2', '\x90', '\xA1'}};              // U+2421
    if (c >= 0x80 && c <= 0x9F && c != 0x85) return replacement_picture;
    return {};
}

// The picture of the character `c`, `length` bytes long, that begins at byte `at` of `line`, when
// the character at fault begins at byte `fault` (`no_fault` where the span is empty); none for a
// character shown as it is.
inline constexpr std::size_t no_fault = static_cast<std::size_t>(-1);
[[nodiscard]] Picture picture_in_line(std::string_view line, std::size_t at, char32_t c,
                                      std::size_t length, std::size_t fault) noexcept;

// The marked span, in characters from the start of the line (end exclusive, never before start).
struct ReportLabel {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string message;  // "found 'x' expected integer"
};

// The name that a report gives the text of each kind, in its reference line.
[[nodiscard]] std::string_view source_name(version::Kind kind) noexcept;

struct ErrorReport {
    std::string_view source_name;  // "vedra::package::version::semver::SemVer"
    std::string_view line;         // the first line of the text, without its break
    ReportLabel label;
    std::size_t fault = no_fault;  // the first byte of the character at fault, if the span holds one
};

// The report of a failed parse of `text` as `kind`. The views point into `text`. A failure that
// lies past the first line is an internal fault. `text` is well-formed UTF-8, as every text from
// Python is; a malformed one can only move the mark off its character.
[[nodiscard]] ErrorReport build_error_report(version::Kind kind, std::string_view text,
                                             const version::ParseFailure& failure);

}  // namespace vedra::diagnostics
