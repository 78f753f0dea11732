// The two functions of the top module: `test_function` and `init_tracing`.
#pragma once

#include "python/capi.hpp"

namespace vedra::python {

// Their definitions, for making the built-in function objects; they live as long as the process.
[[nodiscard]] PyMethodDef& test_function_definition() noexcept;
[[nodiscard]] PyMethodDef& init_tracing_definition() noexcept;

}  // namespace vedra::python
