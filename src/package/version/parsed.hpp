// The outcome of a grammar entry point: a value, or the record of the failure.
#pragma once

#include <utility>
#include <variant>

#include "failure.hpp"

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

}  // namespace vedra::version
