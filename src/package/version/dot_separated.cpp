#include "dot_separated.hpp"

namespace vedra::version {

void write_text(std::string& out, const DotSeparated& v) { write_joined(out, v.parts); }

void write_debug(std::string& out, const DotSeparated& v) {
    out += "DotSeparated { parts: ";
    write_list(out, v.parts);
    out += " }";
}

bool parse_dot_separated_on(ParseState& state, DotSeparated& out) {
    const ListSpan parts = list(state);
    if (!end_of_input(state)) return false;
    out.parts = TextList::split(parts.text(state.text()), '.');
    return true;
}

Parsed<DotSeparated> parse_dot_separated(std::string_view text) {
    ParseState state(text);
    DotSeparated value;
    if (parse_dot_separated_on(state, value)) return value;
    return state.failure();
}

}  // namespace vedra::version
