#include "other.hpp"

#include "text.hpp"

namespace vedra::version {

void write_text(std::string& out, const Other& v) { out += v.value; }

void write_debug(std::string& out, const Other& v) {
    out += "Other { value: ";
    write_quoted(out, v.value);
    out += " }";
}

bool parse_other_on(ParseState& state, Other& out) {
    const std::size_t start = state.cursor();
    if (!identifier_start(state)) return false;
    while (identifier_continue(state)) {
    }
    if (!end_of_input(state)) return false;
    out.value.assign(state.text().substr(start, state.cursor() - start));
    return true;
}

Parsed<Other> parse_other(std::string_view text) {
    ParseState state(text);
    Other value;
    if (parse_other_on(state, value)) return value;
    return state.failure();
}

}  // namespace vedra::version
