// Optional capture of the native call stack for parse errors.
//
// Capture is on when VEDRA_LIB_BACKTRACE is set to anything but "0", or, when that is unset,
// when VEDRA_BACKTRACE is set to anything but "0". The environment is read once per process.
#pragma once

#include <optional>
#include <string>

namespace vedra::diagnostics {

[[nodiscard]] bool backtrace_capture_enabled();

// The current call stack, one frame a line with demangled names where available, or nothing
// when capture is off.
[[nodiscard]] std::optional<std::string> capture_backtrace();

}  // namespace vedra::diagnostics
