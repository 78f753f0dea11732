/*
 * Writes a `SemVer` as version text, or in a debug form that names each field and shows an absent
 * list as None.
 */
#include "semver.hpp"

#include "decimal.hpp"

namespace vedra::version {

void write_text(std::string& out, const SemVer& v) {
    append_decimal(out, v.major);
    out += '.';
    append_decimal(out, v.minor);
    out += '.';
    append_decimal(out, v.patch);
    // Presence decides, not the number of parts: a list that is present but empty still writes its
    // sign, giving "1.0.0-".
    if (v.rc) {
        out += '-';
        write_joined(out, *v.rc);
    }
    if (v.meta) {
        out += '+';
        write_joined(out, *v.meta);
    }
}

void write_debug(std::string& out, const SemVer& v) {
    out += "SemVer { major: ";
    append_decimal(out, v.major);
    out += ", minor: ";
    append_decimal(out, v.minor);
    out += ", patch: ";
    append_decimal(out, v.patch);
    out += ", rc: ";
    write_optional_list(out, v.rc);
    out += ", meta: ";
    write_optional_list(out, v.meta);
    out += " }";
}

}  // namespace vedra::version
