#include "semver.hpp"

#include "decimal.hpp"

namespace vedra::version {

bool operator==(const SemVer& a, const SemVer& b) noexcept {
    if (a.major != b.major || a.minor != b.minor || a.patch != b.patch) return false;
    if (a.rc.has_value() != b.rc.has_value()) return false;
    return !a.rc || *a.rc == *b.rc;
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) noexcept {
    if (const auto c = a.major <=> b.major; c != 0) return c;
    if (const auto c = a.minor <=> b.minor; c != 0) return c;
    if (const auto c = a.patch <=> b.patch; c != 0) return c;
    // A version without a pre-release part is greater than the same numbers with one.
    if (!a.rc || !b.rc) return b.rc.has_value() <=> a.rc.has_value();
    return *a.rc <=> *b.rc;
}

void write_text(std::string& out, const SemVer& v) {
    append_decimal(out, v.major);
    out += '.';
    append_decimal(out, v.minor);
    out += '.';
    append_decimal(out, v.patch);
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
