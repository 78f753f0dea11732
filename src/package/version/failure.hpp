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

// How many labels there are: one more than the last.
inline constexpr std::size_t label_count = static_cast<std::size_t>(Label::identifier) + 1;

[[nodiscard]] std::string_view label_text(Label label) noexcept;

// One thing that would have been accepted: a character token ("v", ".", "-" or "+"), a label,
// or the end of the input. Kept in one byte, so that recording a failure copies next to nothing.
class ExpectedItem {
public:
    enum class Kind : std::uint8_t { token, label, end_of_input };

    // The character tokens that the grammars test for.
    static constexpr std::string_view tokens = "v.-+";

    constexpr ExpectedItem() noexcept : code_(end_of_input_code) {}

    // `c` must be one of `tokens`; any other character is an internal fault.
    [[nodiscard]] static constexpr ExpectedItem of_token(char32_t c) {
        switch (c) {
            case 'v': return ExpectedItem(0);
            case '.': return ExpectedItem(1);
            case '-': return ExpectedItem(2);
            case '+': return ExpectedItem(3);
            default: unknown_token();
        }
    }
    [[nodiscard]] static constexpr ExpectedItem of_label(Label l) noexcept {
        return ExpectedItem(static_cast<std::uint8_t>(first_label_code + static_cast<std::uint8_t>(l)));
    }
    [[nodiscard]] static constexpr ExpectedItem end_of_input() noexcept {
        return ExpectedItem(end_of_input_code);
    }

    [[nodiscard]] constexpr Kind kind() const noexcept {
        if (code_ < first_label_code) return Kind::token;
        return code_ == end_of_input_code ? Kind::end_of_input : Kind::label;
    }
    // Only for a token.
    [[nodiscard]] constexpr char32_t token() const noexcept {
        return static_cast<unsigned char>(tokens[code_]);
    }
    // Only for a label.
    [[nodiscard]] constexpr Label label() const noexcept {
        return static_cast<Label>(code_ - first_label_code);
    }
    // A small number that tells the items apart: below `code_count`.
    [[nodiscard]] constexpr std::uint8_t code() const noexcept { return code_; }

    // Codes: the tokens first, then the labels, then the end of the input.
    static constexpr std::size_t code_count = tokens.size() + label_count + 1;

    friend constexpr bool operator==(const ExpectedItem&, const ExpectedItem&) = default;

private:
    static constexpr std::uint8_t first_label_code = tokens.size();
    static constexpr std::uint8_t end_of_input_code = first_label_code + label_count;
    static_assert(end_of_input_code + 1 == code_count);

    explicit constexpr ExpectedItem(std::uint8_t code) noexcept : code_(code) {}
    [[noreturn]] static void unknown_token();
    std::uint8_t code_;
};

// An ordered list of distinct expected items, kept inline: the grammars can name only
// `ExpectedItem::code_count` different items, so a parse never allocates for its failures.
class ExpectedList {
public:
    static constexpr std::size_t capacity = ExpectedItem::code_count;

    // Appends `item` unless an equal item is already present.
    void add(ExpectedItem item) noexcept {
        const auto bit = static_cast<std::uint16_t>(1u << item.code());
        if (present_ & bit) return;
        present_ |= bit;
        items_[size_++] = item;
    }
    // Appends the items of `other` that are not present yet, in their order.
    void add_all(const ExpectedList& other) noexcept {
        for (const ExpectedItem& item : other) add(item);
    }

    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    [[nodiscard]] const ExpectedItem& operator[](std::size_t i) const noexcept { return items_[i]; }
    [[nodiscard]] const ExpectedItem* begin() const noexcept { return items_.data(); }
    [[nodiscard]] const ExpectedItem* end() const noexcept { return items_.data() + size_; }

    friend bool operator==(const ExpectedList& a, const ExpectedList& b) noexcept;

private:
    std::array<ExpectedItem, capacity> items_{};
    std::uint8_t size_ = 0;
    std::uint16_t present_ = 0;  // one bit per item code
    static_assert(capacity <= 16, "one bit of `present_` per item code");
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
