#include "version.hpp"

#include <utility>

#include "grammar.hpp"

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

namespace {

// The three alternatives in order on one state: only the cursor goes back between them, so a
// recording state gathers what each of them expected at the furthest position.
template <class State>
bool parse_version_on(State& state, Version& out) {
    if (SemVer semver; parse_semver_on(state, semver)) {
        out.value = std::move(semver);
        return true;
    }
    state.set_cursor(0);
    if (DotSeparated dotted; parse_dot_separated_on(state, dotted)) {
        out.value = std::move(dotted);
        return true;
    }
    state.set_cursor(0);
    if (Other other; parse_other_on(state, other)) {
        out.value = std::move(other);
        return true;
    }
    return false;
}

}  // namespace

Parsed<Version> parse_version(std::string_view text) {
    return parse_in_two_passes<Version>(
        text, [](auto& state, Version& out) { return parse_version_on(state, out); });
}

}  // namespace vedra::version
