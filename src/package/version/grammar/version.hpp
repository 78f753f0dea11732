// The Version grammar: the first of SemVer, DotSeparated and Other that accepts the whole text.
// Internal to grammar.cpp, which holds the four grammars in one translation unit, and to the
// fuzz harness, which runs each pass on its own.
#pragma once

#include "../version.hpp"
#include "dot_separated.hpp"
#include "other.hpp"
#include "semver.hpp"

namespace vedra::version::grammar {

// The three alternatives in order on one state, each read straight into `out`. Only the cursor
// goes back between them, so a recording state gathers what each of them expected at the
// furthest position. Like every grammar, it reads into a value as default constructed: the SemVer
// that a new Version holds is read into where it is.
template <class State>
bool parse_on(State& state, Version& out) {
    SemVer* semver = std::get_if<SemVer>(&out.value);
    if (parse_on(state, semver != nullptr ? *semver : out.value.emplace<SemVer>())) return true;
    state.set_cursor(0);
    if (parse_on(state, out.value.emplace<DotSeparated>())) return true;
    state.set_cursor(0);
    return parse_on(state, out.value.emplace<Other>());
}

}  // namespace vedra::version::grammar
