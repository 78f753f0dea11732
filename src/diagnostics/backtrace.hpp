// Optional capture of the native call stack for parse errors.
//
// Capture is on when VEDRA_LIB_BACKTRACE is set to anything but "0", or, when that is unset,
// when VEDRA_BACKTRACE is set to anything but "0"; a value that is not UTF-8 counts as unset.
// The environment is read at the first capture and the answer kept for the life of the process.
#pragma once

#include <optional>
#include <string>

namespace vedra::diagnostics {

// The current call stack, one frame a line with demangled names where available and no trailing
// white space, or nothing when capture is off.
[[nodiscard]] std::optional<std::string> capture_backtrace();

}  // namespace vedra::diagnostics
