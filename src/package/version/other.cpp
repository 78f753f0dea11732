/*
 * Writes an `Other` as its bare text, or in a debug form with the text quoted and escaped.
 */
#include "other.hpp"

#include "text.hpp"

namespace vedra::version {

void write_text(std::string& out, const Other& v) { out += v.value; }

void write_debug(std::string& out, const Other& v) {
    out += "Other { value: ";
    write_quoted(out, v.value);
    out += " }";
}

}  // namespace vedra::version
