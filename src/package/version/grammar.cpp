#include "grammar.hpp"

#include <cstddef>
#include <optional>
#include <utility>

#include "lexical.hpp"

namespace vedra::version {

namespace {

// Each grammar reads the value of its type from a state of either kind (parse_state.hpp), through
// the end-of-input test. `out` is a default value on entry and holds the parsed value on success.

// SemVer: [v] integer "." integer "." integer ["-" list] ["+" list]
template <class State>
bool parse_on(State& state, SemVer& out) {
    token(state, 'v');  // optional prefix
    const auto major = integer(state);
    if (!major || !token(state, '.')) return false;
    const auto minor = integer(state);
    if (!minor || !token(state, '.')) return false;
    const auto patch = integer(state);
    if (!patch) return false;

    std::optional<ListSpan> rc;
    if (token(state, '-')) rc = list(state);
    std::optional<ListSpan> meta;
    if (token(state, '+')) meta = list(state);
    if (!end_of_input(state)) return false;

    // Only an accepted text allocates: the lists are cut out of the text at the very end.
    out.major = *major;
    out.minor = *minor;
    out.patch = *patch;
    if (rc) out.rc = TextList::split(rc->text(state.text()), '.');
    if (meta) out.meta = TextList::split(meta->text(state.text()), '.');
    return true;
}

// DotSeparated: list
template <class State>
bool parse_on(State& state, DotSeparated& out) {
    const ListSpan parts = list(state);
    if (!end_of_input(state)) return false;
    out.parts = TextList::split(parts.text(state.text()), '.');
    return true;
}

// Other: identifier-start identifier-continue*
template <class State>
bool parse_on(State& state, Other& out) {
    const std::size_t start = state.cursor();
    if (!identifier_start(state)) return false;
    while (identifier_continue(state)) {
    }
    if (!end_of_input(state)) return false;
    out.value.assign(state.text().substr(start, state.cursor() - start));
    return true;
}

// Version: the three alternatives in order on one state. Only the cursor goes back between them,
// so a recording state gathers what each of them expected at the furthest position.
template <class State>
bool parse_on(State& state, Version& out) {
    if (SemVer semver; parse_on(state, semver)) {
        out.value = std::move(semver);
        return true;
    }
    state.set_cursor(0);
    if (DotSeparated dotted; parse_on(state, dotted)) {
        out.value = std::move(dotted);
        return true;
    }
    state.set_cursor(0);
    if (Other other; parse_on(state, other)) {
        out.value = std::move(other);
        return true;
    }
    return false;
}

}  // namespace

template <class T>
Parsed<T> parse(std::string_view text) {
    return parse_in_two_passes<T>(text, [](auto& state, T& out) { return parse_on(state, out); });
}

template <class T>
bool accepted_by_quick_pass(std::string_view text) {
    T value;
    QuickState state(text);
    return parse_on(state, value);
}

template <class T>
bool accepted_by_recording_pass(std::string_view text) {
    T value;
    ParseState state(text);
    return parse_on(state, value);
}

#define VEDRA_GRAMMAR_ENTRY_POINTS(T)                           \
    template Parsed<T> parse(std::string_view);                 \
    template bool accepted_by_quick_pass<T>(std::string_view);  \
    template bool accepted_by_recording_pass<T>(std::string_view);
VEDRA_GRAMMAR_ENTRY_POINTS(SemVer)
VEDRA_GRAMMAR_ENTRY_POINTS(DotSeparated)
VEDRA_GRAMMAR_ENTRY_POINTS(Other)
VEDRA_GRAMMAR_ENTRY_POINTS(Version)
#undef VEDRA_GRAMMAR_ENTRY_POINTS

}  // namespace vedra::version
