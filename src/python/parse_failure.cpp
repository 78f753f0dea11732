/*
 * Passes the diagnostics report to Python as the error's text; the caller must still return its
 * own failure value.
 */
#include "python/parse_failure.hpp"

#include "diagnostics/report.hpp"
#include "python/errors.hpp"

namespace vedra::python {

void raise_parse_failure(version::Kind kind, std::string_view text,
                         const version::ParseFailure& failure) {
    raise_text(PyExc_RuntimeError, diagnostics::parse_failure_error(kind, text, failure));
}

}  // namespace vedra::python
