/*
 * Formats an internal fault as a single line, writes that line to standard error, and throws the
 * fault; `write_notice` takes its text from `notice`.
 */
#include "fault.hpp"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "decimal.hpp"

namespace vedra {

std::string InternalFault::notice() const {
    std::string out = "vedra: internal fault at ";
    out += where_.file;
    out += ':';
    append_decimal(out, where_.line);
    out += " (";
    out += where_.function;
    out += "): ";
    out += message_;
    out += '\n';
    return out;
}

void InternalFault::write_notice() const {
    const std::string text = notice();
    std::string_view rest = text;
    // One write may take only part of the text, so the loop continues with what is left; EINTR
    // retries, another error ends it.
    while (!rest.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (written >= 0) {
            rest.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno != EINTR) {
            return;
        }
    }
}

void fault(std::string message, SourceLocation where) {
    throw InternalFault(std::move(message), where);
}

}  // namespace vedra
