// Parse-error reports: the message of the RuntimeError that a failed parse raises, e.g. for
// SemVer("1.x.3"):
//
//   Error: 
//      ╭─[ vedra::package::version::semver::SemVer:1:3 ]
//      │
//    1 │ 1.x.3
//      │   ┬  
//      │   ╰── found 'x' expected integer
//   ───╯
//
// model.hpp says what a report shows, layout.hpp lays it out as text, style.hpp holds the glyphs,
// the colours and the decision whether reports carry colour, backtrace.hpp the optional call stack
// and the decision whether it is captured. `parse_failure_error` asks for both decisions itself,
// so that its callers pass only the failed parse; `parse_failure_report` leaves both out.
#pragma once

#include <string>
#include <string_view>

#include "package/version/failure.hpp"
#include "package/version/version.hpp"

namespace vedra::diagnostics {

// The report alone of a failed parse of `text` as `kind`, with colour sequences when `colour` is
// set, whatever the environment says. Time and memory stay in proportion to the report, which
// shows only the text's first line; nothing after the first line break is read.
[[nodiscard]] std::string parse_failure_report(version::Kind kind, std::string_view text,
                                               const version::ParseFailure& failure, bool colour);

// The message for a failed parse of `text` as `kind`: the report, with colour sequences when
// reports carry colour (`reports_use_colour()`, style.hpp), then a "Stack backtrace:" section
// when call-stack capture is on (backtrace.hpp). Both are decided from the environment once per
// process.
[[nodiscard]] std::string parse_failure_error(version::Kind kind, std::string_view text,
                                              const version::ParseFailure& failure);

}  // namespace vedra::diagnostics
