#include "mod.hpp"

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

Parsed<Version> parse_version(std::string_view text) {
    // One state for all three alternatives: only the cursor goes back between them, so the
    // failure record gathers what each of them expected at the furthest position.
    ParseState state(text);
    if (SemVer semver; parse_semver_on(state, semver)) return Version{std::move(semver)};
    state.set_cursor(0);
    if (DotSeparated dotted; parse_dot_separated_on(state, dotted)) return Version{std::move(dotted)};
    state.set_cursor(0);
    if (Other other; parse_other_on(state, other)) return Version{std::move(other)};
    return state.failure();
}

}  // namespace vedra::version
