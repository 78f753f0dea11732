// DotSeparated: a list of texts, written with dots between them (1.2.3.4, 2024.05, r1.beta-2).
// Order: the lists element by element as byte strings, a proper prefix being less.
#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "lexical.hpp"
#include "parsed.hpp"
#include "text.hpp"

namespace vedra::version {

struct DotSeparated {
    TextList parts;

    friend bool operator==(const DotSeparated&, const DotSeparated&) = default;
    friend std::strong_ordering operator<=>(const DotSeparated&, const DotSeparated&) = default;
};

void write_text(std::string& out, const DotSeparated& v);   // 1.2.3
void write_debug(std::string& out, const DotSeparated& v);  // DotSeparated { parts: [...] }

[[nodiscard]] Parsed<DotSeparated> parse_dot_separated(std::string_view text);
// The grammar run on a caller's state (a ParseState or a QuickState), through the end-of-input
// test. `out` is a default value on entry and holds the parsed value on success.
template <class State>
[[nodiscard]] bool parse_dot_separated_on(State& state, DotSeparated& out);

}  // namespace vedra::version
