// The process environment as the module reads it: the one place that asks for a variable.
#pragma once

#include <optional>
#include <string>

namespace vedra {

// The bytes of the environment variable `name`, or nothing when it is unset. The value is taken
// as it stands; whether it must be valid UTF-8 is the caller's rule.
[[nodiscard]] std::optional<std::string> environment_variable(const char* name);

}  // namespace vedra
