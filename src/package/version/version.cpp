#include "version.hpp"

#include <utility>


namespace vedra::version {

std::string_view source_name(Kind kind) noexcept {
    switch (kind) {
        case Kind::semver: return "vedra::package::version::semver::SemVer";
        case Kind::dot_separated: return "vedra::package::version::dot_separated::DotSeparated";
        case Kind::other: return "vedra::package::version::other::Other";
        case Kind::version: return "vedra::package::version::Version";
    }
    return "";
}

void write_text(std::string& out, const Version& v) {
    std::visit([&](const auto& held) { write_text(out, held); }, v.value);
}

void write_debug(std::string& out, const Version& v) {
    out += "Version::";
    std::visit([&](const auto& held) { write_debug(out, held); }, v.value);
}

}  // namespace vedra::version
