// The DotSeparated grammar: list, parts of ASCII letters, digits and hyphens joined by single dots.
// Internal to grammar.cpp, which holds the four grammars in one translation unit, and to the
// fuzz harness, which runs each pass on its own.
#pragma once

#include "../dot_separated.hpp"
#include "../lexical.hpp"

namespace vedra::version::grammar {

template <class State>
bool parse_on(State& state, DotSeparated& out) {
    const ListSpan parts = list(state);
    if (!end_of_input(state)) return false;
    out.parts = TextList::of_joined(parts.text(state.text()), parts.parts);
    return true;
}

}  // namespace vedra::version::grammar
