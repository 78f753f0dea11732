#include "other.hpp"

#include "grammar.hpp"
#include "lexical.hpp"
#include "text.hpp"

namespace vedra::version {

void write_text(std::string& out, const Other& v) { out += v.value; }

void write_debug(std::string& out, const Other& v) {
    out += "Other { value: ";
    write_quoted(out, v.value);
    out += " }";
}

template <class State>
bool parse_other_on(State& state, Other& out) {
    const std::size_t start = state.cursor();
    if (!identifier_start(state)) return false;
    while (identifier_continue(state)) {
    }
    if (!end_of_input(state)) return false;
    out.value.assign(state.text().substr(start, state.cursor() - start));
    return true;
}

template bool parse_other_on(ParseState&, Other&);
template bool parse_other_on(QuickState&, Other&);

Parsed<Other> parse_other(std::string_view text) {
    return parse_in_two_passes<Other>(
        text, [](auto& state, Other& out) { return parse_other_on(state, out); });
}

}  // namespace vedra::version
