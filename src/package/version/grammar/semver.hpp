// The SemVer grammar: [v] integer "." integer "." integer ["-" list] ["+" list]
// Internal to grammar.cpp, which holds the four grammars in one translation unit, and to the
// fuzz harness, which runs each pass on its own.
#pragma once

#include "../lexical.hpp"
#include "../semver.hpp"

namespace vedra::version::grammar {

// Reads a SemVer into `out`, a default value on entry. On success `out` holds the value; on
// failure it holds some of the numbers read so far, and never a list.
template <class State>
bool parse_on(State& state, SemVer& out) {
    token(state, 'v');  // optional prefix
    if (!integer(state, out.major) || !token(state, '.')) return false;
    if (!integer(state, out.minor) || !token(state, '.')) return false;
    if (!integer(state, out.patch)) return false;

    ListSpan rc;
    const bool has_rc = token(state, '-');
    if (has_rc) rc = list(state);
    ListSpan meta;
    const bool has_meta = token(state, '+');
    if (has_meta) meta = list(state);
    if (!end_of_input(state)) return false;

    // Only an accepted text allocates: the lists are cut out of the text at the very end.
    if (has_rc) out.rc = TextList::of_joined(rc.text(state.text()), rc.parts);
    if (has_meta) out.meta = TextList::of_joined(meta.text(state.text()), meta.parts);
    return true;
}

}  // namespace vedra::version::grammar
