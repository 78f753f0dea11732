#include "mod.hpp"

#include <optional>

#include "fault.hpp"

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
std::optional<Version> try_alternatives(State& state) {
    if (SemVer semver; parse_semver_on(state, semver)) return Version{std::move(semver)};
    state.set_cursor(0);
    if (DotSeparated dotted; parse_dot_separated_on(state, dotted)) return Version{std::move(dotted)};
    state.set_cursor(0);
    if (Other other; parse_other_on(state, other)) return Version{std::move(other)};
    return std::nullopt;
}

}  // namespace

Parsed<Version> parse_version(std::string_view text) {
    QuickState quick(text);
    if (std::optional<Version> value = try_alternatives(quick)) return std::move(*value);
    ParseState state(text);
    if (try_alternatives(state)) fault("the recording pass accepted what the quick pass refused");
    return state.failure();
}

}  // namespace vedra::version
