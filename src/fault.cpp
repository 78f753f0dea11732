#include "fault.hpp"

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

void fault(std::string message, SourceLocation where) {
    throw InternalFault(std::move(message), where);
}

}  // namespace vedra
