/*
 * Writes a Version by visiting its variant and handing the held value to the writer for its own
 * type.
 */
#include "version.hpp"

#include <utility>

namespace vedra::version {

void write_text(std::string& out, const Version& v) {
    std::visit([&](const auto& held) { write_text(out, held); }, v.value);
}

void write_debug(std::string& out, const Version& v) {
    out += "Version::";
    std::visit([&](const auto& held) { write_debug(out, held); }, v.value);
}

}  // namespace vedra::version
