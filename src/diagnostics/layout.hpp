// Lays a report out as text, e.g. for SemVer("1.2"):
//
//   Error: 
//      ╭─[ vedra::package::version::semver::SemVer:1:4 ]
//      │
//    1 │ 1.2
//      │    │ 
//      │    ╰─ found end of input expected digit, or '.'
//   ───╯
//
// The line is shown without its trailing white space; the mark row and the message row under it
// are drawn column by column, a column as wide as the character of the line above it.
#pragma once

#include <string>

#include "diagnostics/model.hpp"

namespace vedra::diagnostics {

// The report's text; `colour` inserts the colour sequences. Takes time and memory in proportion
// to the text it gives.
[[nodiscard]] std::string render_report(const ErrorReport& report, bool colour);

}  // namespace vedra::diagnostics
