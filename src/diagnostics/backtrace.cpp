// Optional capture of the native call stack for parse errors.
#include "diagnostics/backtrace.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "unicode/utf8.hpp"

namespace vedra::diagnostics {

namespace {

// The value of an environment variable, or nothing when it is unset or not valid UTF-8.
std::optional<std::string_view> environment_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    const std::string_view text(value);
    if (!unicode::is_valid_utf8(text)) return std::nullopt;
    return text;
}

bool read_capture_setting() {
    std::optional<std::string_view> value = environment_text("VEDRA_LIB_BACKTRACE");
    if (!value) value = environment_text("VEDRA_BACKTRACE");
    return value && *value != "0";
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

bool backtrace_capture_enabled() {
    enum : unsigned char { uncomputed = 0, off = 1, on = 2 };
    static std::atomic<unsigned char> decision{uncomputed};

    unsigned char stored = decision.load(std::memory_order_acquire);
    if (stored != uncomputed) return stored == on;
    const unsigned char computed = read_capture_setting() ? on : off;
    if (decision.compare_exchange_strong(stored, computed, std::memory_order_acq_rel,
                                         std::memory_order_acquire))
        return computed == on;
    return stored == on;
}

// One frame a line, innermost first:
//      1: vedra::diagnostics::parse_failure_error(...)
//              at /path/to/vedra.cpython-311-x86_64-linux-gnu.so+0x1a2b3
std::optional<std::string> capture_backtrace() {
    if (!backtrace_capture_enabled()) return std::nullopt;

    std::array<void*, 128> frames{};
    const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));

    std::string out;
    out.reserve(static_cast<std::size_t>(count > 0 ? count : 0) * 96);
    // Frame 0 is this function itself.
    for (int i = 1; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[static_cast<std::size_t>(i)]);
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
        out += '\n';
    }
    return out;
}

}  // namespace vedra::diagnostics
