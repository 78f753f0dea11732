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

// How a control character stands in a report: as a visible character one column wide, so that
// a refused text never drives the terminal that shows its report and every width stays as it is.
// The C0 controls become their pictures U+2400 to U+241F, DEL becomes U+2421 and the C1 controls
// become U+FFFD. Tab and the line breaks (U+000A to U+000D, U+0085) are not pictured: the report
// lays them out as white space and line ends. Any other character has no picture (`empty()`).
struct ControlPicture {
    char bytes[3] = {};  // UTF-8; every picture takes three bytes

    [[nodiscard]] constexpr bool empty() const noexcept { return bytes[0] == 0; }
    [[nodiscard]] constexpr std::string_view text() const noexcept { return {bytes, 3}; }
};

[[nodiscard]] constexpr ControlPicture control_picture(char32_t c) noexcept {
    if (c < 0x20) {
        if (c == U'\t' || (c >= U'\n' && c <= U'\r')) return {};
        return {{'\xE2', '\x90', static_cast<char>(0x80 + c)}};  // U+2400 + c
    }
    if (c == 0x7F) return {{'\xE2', '\x90', '\xA1'}};              // U+2421
    if (c >= 0x80 && c <= 0x9F && c != 0x85) return {{'\xEF', '\xBF', '\xBD'}};  // U+FFFD
    return {};
}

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
};

// The report of a failed parse of `text` as `kind`. The views point into `text`. A failure that
// lies past the first line is an internal fault. `text` is well-formed UTF-8, as every text from
// Python is; a malformed one can only move the mark off its character.
[[nodiscard]] ErrorReport build_error_report(version::Kind kind, std::string_view text,
                                             const version::ParseFailure& failure);

}  // namespace vedra::diagnostics
