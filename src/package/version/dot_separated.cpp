#include "dot_separated.hpp"

#include "grammar.hpp"
#include "lexical.hpp"

namespace vedra::version {

void write_text(std::string& out, const DotSeparated& v) { write_joined(out, v.parts); }

void write_debug(std::string& out, const DotSeparated& v) {
    out += "DotSeparated { parts: ";
    write_list(out, v.parts);
    out += " }";
}

template <class State>
bool parse_dot_separated_on(State& state, DotSeparated& out) {
    const ListSpan parts = list(state);
    if (!end_of_input(state)) return false;
    out.parts = TextList::split(parts.text(state.text()), '.');
    return true;
}

template bool parse_dot_separated_on(ParseState&, DotSeparated&);
template bool parse_dot_separated_on(QuickState&, DotSeparated&);

Parsed<DotSeparated> parse_dot_separated(std::string_view text) {
    return parse_in_two_passes<DotSeparated>(
        text, [](auto& state, DotSeparated& out) { return parse_dot_separated_on(state, out); });
}

}  // namespace vedra::version
