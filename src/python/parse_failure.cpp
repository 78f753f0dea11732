#include "python/parse_failure.hpp"

#include <span>

#include "diagnostics/report.hpp"
#include "python/errors.hpp"

namespace vedra::python {

void raise_parse_failure(version::Kind kind, std::string_view text,
                         const version::ParseFailure& failure) {
    const diagnostics::ParseError error =
        diagnostics::parse_failure_error(kind, text, std::span<const version::ParseFailure>(&failure, 1));
    raise_text(PyExc_RuntimeError, error.message());
}

}  // namespace vedra::python
