// The character tests and the rules that every grammar is made of, on either parse state
// (parse_state.hpp): the token, end-of-input and identifier tests, and the integer, part and list
// rules. The two labelled rules, `integer` and `list`, report a failure at their start under their
// own label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "failure.hpp"
#include "parse_state.hpp"
#include "unicode/properties.hpp"
#include "unicode/utf8.hpp"

namespace vedra::version {

namespace detail {

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr bool is_part_character(char c) noexcept {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

template <class State, class Test>
bool identifier_test(State& state, Test test) {
    if (!state.at_end()) {
        const unicode::Decoded d = unicode::decode_at(state.text(), state.cursor());
        if (test(d.code_point)) {
            state.set_cursor(state.cursor() + d.length);
            return true;
        }
    }
    state.record(state.cursor(), ExpectedItem::of_label(Label::identifier));
    return false;
}

}  // namespace detail

// Token test: accepts exactly the character `c`, one of "v", ".", "-" and "+".
template <class State>
bool token(State& state, char c) {
    if (!state.at_end() && state.text()[state.cursor()] == c) {
        state.set_cursor(state.cursor() + 1);
        return true;
    }
    if constexpr (State::records_failures)
        state.record(state.cursor(), ExpectedItem::of_token(static_cast<unsigned char>(c)));
    return false;
}

// End-of-input test.
template <class State>
bool end_of_input(State& state) {
    if (state.at_end()) return true;
    state.record(state.cursor(), ExpectedItem::end_of_input());
    return false;
}

// Identifier-start test: the low line or an XID_Start character.
template <class State>
bool identifier_start(State& state) {
    return detail::identifier_test(state,
                                   [](char32_t c) { return c == '_' || unicode::is_xid_start(c); });
}

// Identifier-continue test: an XID_Continue character.
template <class State>
bool identifier_continue(State& state) {
    return detail::identifier_test(state, [](char32_t c) { return unicode::is_xid_continue(c); });
}

// Integer rule: one or more ASCII digits read as an unsigned 32-bit number, leading zeros allowed.
// A run whose value exceeds 4294967295 fails at its start with the label
// "integer no larger than 4294967295", so a number is never silently changed.
// The number is stored through `out` on success: returned in an optional, it went through memory
// as two stores and a wider load, which the processor cannot forward.
template <class State>
[[nodiscard]] bool integer(State& state, std::uint32_t& out) {
    LabelledRule<State> rule(state, Label::integer);
    const std::string_view text = state.text();
    const std::size_t start = state.cursor();
    std::size_t at = start;
    std::uint64_t value = 0;
    bool too_large = false;
    while (at < text.size() && detail::is_digit(text[at])) {
        if (!too_large) {
            value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
            too_large = value > 0xFFFFFFFFu;
        }
        ++at;
    }
    state.set_cursor(at);
    state.record(at, ExpectedItem::of_label(Label::digit));  // the digit test that ends the run
    if (at == start) {
        rule.finish();
        return false;
    }
    if (too_large) {
        state.set_cursor(start);
        rule.finish_failed_at_start(Label::integer_in_range);
        return false;
    }
    rule.finish();
    out = static_cast<std::uint32_t>(value);
    return true;
}

// Part rule: one or more of 0-9, a-z, A-Z and '-'. Gives the bytes of the part.
template <class State>
[[nodiscard]] std::optional<std::string_view> part(State& state) {
    const std::string_view text = state.text();
    const std::size_t start = state.cursor();
    std::size_t at = start;
    while (at < text.size() && detail::is_part_character(text[at])) ++at;
    state.set_cursor(at);
    state.record(at, ExpectedItem::of_label(Label::alphanumeric_or_hyphen));
    if (at == start) return std::nullopt;
    return text.substr(start, at - start);
}

// List rule: parts separated by single dots; never fails. A dot that no part follows is left unread.
struct ListSpan {
    std::size_t begin = 0;  // byte offset of the first part
    std::size_t end = 0;    // byte offset just after the last part
    std::size_t parts = 0;  // number of parts, zero for an empty list
    [[nodiscard]] std::string_view text(std::string_view whole) const noexcept {
        return whole.substr(begin, end - begin);
    }
};

template <class State>
ListSpan list(State& state) {
    LabelledRule<State> rule(state, Label::dot_separated_list);
    ListSpan span{state.cursor(), state.cursor(), 0};
    if (part(state)) {
        span.parts = 1;
        span.end = state.cursor();
        while (token(state, '.')) {
            if (!part(state)) {
                state.set_cursor(span.end);  // back onto the dot that no part follows
                break;
            }
            ++span.parts;
            span.end = state.cursor();
        }
    }
    rule.finish();
    return span;
}

}  // namespace vedra::version
