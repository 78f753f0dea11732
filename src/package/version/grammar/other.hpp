// The Other grammar: identifier-start identifier-continue*, one Unicode identifier.
// Internal to grammar.cpp, which holds the four grammars in one translation unit, and to the
// fuzz harness, which runs each pass on its own.
#pragma once

#include <cstddef>

#include "../lexical.hpp"
#include "../other.hpp"

namespace vedra::version::grammar {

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

}  // namespace vedra::version::grammar
