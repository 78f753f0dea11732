#include "fault.hpp"

namespace vedra {

std::string InternalFault::notice() const {
    std::string out = "vedra: internal fault at ";
    out += where_.file_name();
    out += ':';
    out += std::to_string(where_.line());
    out += " (";
    out += where_.function_name();
    out += "): ";
    out += message_;
    out += '\n';
    return out;
}

void fault(std::string message, std::source_location where) {
    throw InternalFault(std::move(message), where);
}

}  // namespace vedra
