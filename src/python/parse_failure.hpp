// What a constructor raises for a text that its grammar refuses: the diagnostic report.
#pragma once

#include <string_view>

#include "package/version/failure.hpp"
#include "package/version/version.hpp"

namespace vedra::python {

// RuntimeError whose message is the report of a failed parse of `text` as `kind`, unchanged.
void raise_parse_failure(version::Kind kind, std::string_view text,
                         const version::ParseFailure& failure);

}  // namespace vedra::python
