// What a report shows, taken from the text and the failure record of a failed parse.
//
// A report shows one line of the text: the first. No grammar accepts a line break, so every
// failure lies at or before the first break (a line's break belongs to that line); the report
// never reads past it, whatever follows in the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "package/version/failure.hpp"
#include "package/version/version.hpp"

namespace vedra::diagnostics {

// The marked span, in characters from the start of the line (end exclusive, never before start).
struct ReportLabel {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string message;  // "found 'x' expected integer"
    std::uint8_t colour;  // 256-colour palette index: that of `label_colour` (style.hpp)
};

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
