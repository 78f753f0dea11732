// The parse state and the character tests and rules that every grammar is made of.
//
// Each test looks at one character at the cursor. On success it moves the cursor past the
// character; on failure it records what it expected at the cursor and leaves the cursor alone.
// The two labelled rules, `integer` and `list`, set the pending failure aside while their body
// runs and combine the body's own failure back in on the way out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "failure.hpp"

namespace vedra::version {

class ParseState {
public:
    explicit ParseState(std::string_view text) noexcept : text_(text) {}

    [[nodiscard]] std::string_view text() const noexcept { return text_; }
    [[nodiscard]] std::size_t cursor() const noexcept { return cursor_; }
    void set_cursor(std::size_t at) noexcept { cursor_ = at; }
    [[nodiscard]] bool at_end() const noexcept { return cursor_ == text_.size(); }

    // Records a failed test at `position` that expected `item`: a further position replaces the
    // pending failure, an equal one adds the item, a nearer one is ignored.
    void record(std::size_t position, ExpectedItem item);

    [[nodiscard]] const std::optional<PendingFailure>& pending() const noexcept { return pending_; }

    // The record of the failed parse: built from the pending failure, which a failed parse always has.
    [[nodiscard]] ParseFailure failure() const;

private:
    friend class LabelledRule;
    std::string_view text_;
    std::size_t cursor_ = 0;
    std::optional<PendingFailure> pending_;
};

// Bracket of a labelled rule. Construct on entry, call `finish` on every way out.
class LabelledRule {
public:
    LabelledRule(ParseState& state, Label label) noexcept;
    LabelledRule(const LabelledRule&) = delete;
    LabelledRule& operator=(const LabelledRule&) = delete;

    // Puts the held-aside failure back and combines the body's own failure with it. A body
    // failure at the rule's start reads as the rule's label.
    void finish();
    // The same, but whatever the body recorded is discarded: the rule's own failure is at its
    // start and reads `label`.
    void finish_failed_at_start(Label label);

    [[nodiscard]] std::size_t start() const noexcept { return start_; }

private:
    ParseState& state_;
    std::optional<PendingFailure> held_;
    std::size_t start_;
    Label label_;
};

// Token test: accepts exactly the ASCII character `c`.
bool token(ParseState& state, char c);
// End-of-input test.
bool end_of_input(ParseState& state);
// Identifier-start test (the low line or XID_Start) and identifier-continue test (XID_Continue).
bool identifier_start(ParseState& state);
bool identifier_continue(ParseState& state);

// Integer rule: one or more ASCII digits read as an unsigned 32-bit number, leading zeros allowed.
// A run whose value exceeds 4294967295 fails at its start with the label
// "integer no larger than 4294967295", so a number is never silently changed.
[[nodiscard]] std::optional<std::uint32_t> integer(ParseState& state);

// Part rule: one or more of 0-9, a-z, A-Z and '-'. Gives the bytes of the part.
[[nodiscard]] std::optional<std::string_view> part(ParseState& state);

// List rule: parts separated by single dots; never fails. A dot that no part follows is left unread.
struct ListSpan {
    std::size_t begin = 0;  // byte offset of the first part
    std::size_t end = 0;    // byte offset just after the last part
    std::size_t parts = 0;  // number of parts, zero for an empty list
    [[nodiscard]] std::string_view text(std::string_view whole) const noexcept {
        return whole.substr(begin, end - begin);
    }
};
ListSpan list(ParseState& state);

}  // namespace vedra::version
