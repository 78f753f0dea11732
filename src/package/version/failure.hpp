// What a failed test expected, the furthest failure of a parse so far, and the failure record that
// a failed parse hands to the diagnostics. Every position is a byte offset into the UTF-8 text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vedra::version {

// Names for classes of characters and for rules, as the reader of a report sees them.
enum class Label : std::uint8_t {
    digit,                   // "digit"
    integer,                 // "integer"
    integer_in_range,        // "integer no larger than 4294967295"
    alphanumeric_or_hyphen,  // "alphanumeric or '-'"
    dot_separated_list,      // "dot-separated list"
    identifier,              // "identifier"
};

[[nodiscard]] std::string_view label_text(Label label) noexcept;

// One thing that would have been accepted: a character token, a label, or the end of the input.
class ExpectedItem {
public:
    enum class Kind : std::uint8_t { token, label, end_of_input };

    constexpr ExpectedItem() noexcept : ExpectedItem(Kind::end_of_input, 0, Label{}) {}

    [[nodiscard]] static constexpr ExpectedItem of_token(char32_t c) noexcept {
        return ExpectedItem(Kind::token, c, Label{});
    }
    [[nodiscard]] static constexpr ExpectedItem of_label(Label l) noexcept {
        return ExpectedItem(Kind::label, 0, l);
    }
    [[nodiscard]] static constexpr ExpectedItem end_of_input() noexcept {
        return ExpectedItem(Kind::end_of_input, 0, Label{});
    }

    [[nodiscard]] constexpr Kind kind() const noexcept { return kind_; }
    [[nodiscard]] constexpr char32_t token() const noexcept { return token_; }
    [[nodiscard]] constexpr Label label() const noexcept { return label_; }

    friend constexpr bool operator==(const ExpectedItem&, const ExpectedItem&) = default;

private:
    constexpr ExpectedItem(Kind k, char32_t t, Label l) noexcept : token_(t), kind_(k), label_(l) {}
    char32_t token_;
    Kind kind_;
    Label label_;
};

// An ordered list of distinct expected items, kept inline: the grammars can name at most eleven
// different items, so a parse never allocates for its failures.
class ExpectedList {
public:
    static constexpr std::size_t capacity = 12;

    // Appends `item` unless an equal item is already present.
    void add(ExpectedItem item);
    // Appends the items of `other` that are not present yet, in their order.
    void add_all(const ExpectedList& other);

    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    [[nodiscard]] const ExpectedItem& operator[](std::size_t i) const noexcept { return items_[i]; }
    [[nodiscard]] const ExpectedItem* begin() const noexcept { return items_.data(); }
    [[nodiscard]] const ExpectedItem* end() const noexcept { return items_.data() + size_; }

    friend bool operator==(const ExpectedList& a, const ExpectedList& b) noexcept;

private:
    std::array<ExpectedItem, capacity> items_{};
    std::uint8_t size_ = 0;
};

// The furthest failure recorded so far in one parse.
struct PendingFailure {
    std::size_t position;
    ExpectedList expected;  // never empty
};

// The record of a failed parse.
struct ParseFailure {
    std::size_t start;     // the furthest failed position
    std::size_t end;       // start plus the length of the character found there; start at the end
    ExpectedList expected; // at least one item, no two equal
    std::optional<char32_t> found;  // the character at start; empty at the end of the input
};

// Turns the pending failure of a failed parse over `text` into its record.
[[nodiscard]] ParseFailure make_failure(std::string_view text, const PendingFailure& pending);

}  // namespace vedra::version
