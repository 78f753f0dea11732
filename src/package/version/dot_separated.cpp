/*
 * Writes a DotSeparated as dotted text or in debug form, leaving the parts to list writers.
 */
#include "dot_separated.hpp"


namespace vedra::version {

void write_text(std::string& out, const DotSeparated& v) { write_joined(out, v.parts); }

void write_debug(std::string& out, const DotSeparated& v) {
    out += "DotSeparated { parts: ";
    write_list(out, v.parts);
    out += " }";
}

}  // namespace vedra::version
