// The outcome of a grammar entry point: a value, or the record of the failure.
#pragma once

#include <string_view>
#include <utility>
#include <variant>

#include "failure.hpp"
#include "parse_state.hpp"

namespace vedra::version {

[[noreturn]] void passes_disagree();  // an internal fault

template <class T>
class Parsed {
public:
    Parsed(T value) : outcome_(std::in_place_index<0>, std::move(value)) {}                  // NOLINT
    Parsed(ParseFailure failure) : outcome_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT

    [[nodiscard]] bool ok() const noexcept { return outcome_.index() == 0; }
    [[nodiscard]] T& value() & { return std::get<0>(outcome_); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(outcome_)); }
    [[nodiscard]] const ParseFailure& failure() const { return std::get<1>(outcome_); }

private:
    std::variant<T, ParseFailure> outcome_;
};

// Runs `grammar(state, value)` over the whole text in a quick pass that records nothing; only a
// text that it refuses is run again on a recording state, to find out why. Both passes accept the
// same texts, since recording never steers a rule.
template <class T, class Grammar>
[[nodiscard]] Parsed<T> parse_in_two_passes(std::string_view text, Grammar grammar) {
    T value;
    if (QuickState quick(text); grammar(quick, value)) return value;
    ParseState state(text);
    if (grammar(state, value)) passes_disagree();
    return state.failure();
}

}  // namespace vedra::version
