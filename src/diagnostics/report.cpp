// From a failed parse to the exception message: the report, and the call stack when captured.
#include "diagnostics/report.hpp"

#include <optional>

#include "diagnostics/backtrace.hpp"
#include "diagnostics/layout.hpp"
#include "diagnostics/model.hpp"
#include "diagnostics/style.hpp"

namespace vedra::diagnostics {

std::string parse_failure_report(version::Kind kind, std::string_view text,
                                 const version::ParseFailure& failure, bool colour) {
    return render_report(build_error_report(kind, text, failure), colour);
}

std::string parse_failure_error(version::Kind kind, std::string_view text,
                                const version::ParseFailure& failure) {
    std::string message = parse_failure_report(kind, text, failure, reports_use_colour());
    if (const std::optional<std::string> listing = capture_backtrace()) {
        message += "\n\nStack backtrace:\n";
        message += *listing;
    }
    return message;
}

}  // namespace vedra::diagnostics
