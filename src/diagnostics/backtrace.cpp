// Optional capture of the native call stack for parse errors.
#include "diagnostics/backtrace.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "environment.hpp"
#include "unicode/utf8.hpp"

namespace vedra::diagnostics {

namespace {

bool read_capture_setting() {
    // A value that is not UTF-8 counts as unset.
    const auto setting = [](const char* name) {
        std::optional<std::string> value = environment_variable(name);
        if (value && !unicode::is_valid_utf8(*value)) value.reset();
        return value;
    };
    std::optional<std::string> value = setting("VEDRA_LIB_BACKTRACE");
    if (!value) value = setting("VEDRA_BACKTRACE");
    return value && *value != "0";
}

// Whether call stacks are captured. The language runs the initialiser once; threads that arrive
// meanwhile wait for its answer, so every thread sees the same one. It calls no Python, so
// waiting cannot deadlock.
bool capture_enabled() {
    static const bool enabled = read_capture_setting();
    return enabled;
}

void append_hex(std::string& out, std::uintptr_t value) {
    char buffer[2 + 2 * sizeof(value) + 1];
    std::snprintf(buffer, sizeof buffer, "0x%jx", static_cast<std::uintmax_t>(value));
    out += buffer;
}

void append_symbol(std::string& out, const char* mangled) {
    if (mangled == nullptr || *mangled == '\0') {
        out += "<unknown>";
        return;
    }
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    out += (status == 0 && demangled) ? demangled.get() : mangled;
}

}  // namespace

// One frame a line, innermost first:
//      1: vedra::diagnostics::parse_failure_error(...)
//              at /path/to/vedra.cpython-311-x86_64-linux-gnu.so+0x1a2b3
std::optional<std::string> capture_backtrace() {
    if (!capture_enabled()) return std::nullopt;

    std::array<void*, 128> frames{};
    const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));

    std::string out;
    out.reserve(static_cast<std::size_t>(count > 0 ? count : 0) * 96);
    // Frame 0 is this function itself.
    for (int i = 1; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[static_cast<std::size_t>(i)]);
        if (i > 1) out += '\n';
        char index[16];
        std::snprintf(index, sizeof index, "%4d: ", i - 1);
        out += index;

        Dl_info info{};
        const bool known = ::dladdr(frames[static_cast<std::size_t>(i)], &info) != 0;
        append_symbol(out, known ? info.dli_sname : nullptr);
        out += "\n             at ";
        if (known && info.dli_fname != nullptr && *info.dli_fname != '\0') {
            out += info.dli_fname;
            out += '+';
            append_hex(out, address - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
        } else {
            append_hex(out, address);
        }
    }
    return out;
}

}  // namespace vedra::diagnostics
