// The two parse states that every grammar runs on, and the bracket of a labelled rule.
//
// Each test of a grammar looks at one character at the cursor. On success it moves the cursor past
// the character; on failure it records what it expected at the cursor and leaves the cursor alone.
// The labelled rules set the pending failure aside while their body runs and combine the body's own
// failure back in on the way out (`LabelledRule`).
//
// `RecordingState` records failures as described above. `QuickState` records nothing: since what a
// test records never changes what a rule accepts or where the cursor goes, a grammar run on it
// accepts exactly the same texts with the same values, only faster. Parsing therefore makes one
// quick pass, and a second, recording pass only for a text that the quick pass refused, to find
// out why.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "failure.hpp"

namespace vedra::version {

// The cursor over the text, shared by both states.
class Cursor {
public:
    explicit Cursor(std::string_view text) noexcept : text_(text) {}

    [[nodiscard]] std::string_view text() const noexcept { return text_; }
    [[nodiscard]] std::size_t cursor() const noexcept { return cursor_; }
    void set_cursor(std::size_t at) noexcept { cursor_ = at; }
    [[nodiscard]] bool at_end() const noexcept { return cursor_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t cursor_ = 0;
};

class RecordingState : public Cursor {
public:
    static constexpr bool records_failures = true;
    using Cursor::Cursor;

    // Records a failed test at `position` that expected `item`: a further position replaces the
    // pending failure, an equal one adds the item, a nearer one is ignored.
    void record(std::size_t position, ExpectedItem item) noexcept {
        if (!pending_ || position > pending_->position) {
            pending_.emplace();
            pending_->position = position;
            pending_->expected.add(item);
        } else if (position == pending_->position) {
            pending_->expected.add(item);
        }
    }

    [[nodiscard]] const std::optional<PendingFailure>& pending() const noexcept { return pending_; }

    // The record of the failed parse: built from the pending failure, which a failed parse always has.
    [[nodiscard]] ParseFailure failure() const;

private:
    template <class State>
    friend class LabelledRule;
    std::optional<PendingFailure> pending_;
};

class QuickState : public Cursor {
public:
    static constexpr bool records_failures = false;
    using Cursor::Cursor;
    void record(std::size_t, ExpectedItem) noexcept {}
};

// Bracket of a labelled rule. Construct on entry, call one of the finishing members on every way out.
template <class State>
class LabelledRule {
public:
    LabelledRule(State&, Label) noexcept {}
    void finish() noexcept {}
    void finish_failed_at_start(Label) noexcept {}
};

template <>
class LabelledRule<RecordingState> {
public:
    LabelledRule(RecordingState& state, Label label) noexcept
        : state_(state), held_(state.pending_), start_(state.cursor()), label_(label) {
        state_.pending_.reset();
    }
    LabelledRule(const LabelledRule&) = delete;
    LabelledRule& operator=(const LabelledRule&) = delete;

    // Puts the held-aside failure back and combines the body's own failure with it. A body
    // failure at the rule's start reads as the rule's label.
    void finish() noexcept;
    // The same, but whatever the body recorded is discarded: the rule's own failure is at its
    // start and reads `label`.
    void finish_failed_at_start(Label label) noexcept;

private:
    RecordingState& state_;
    std::optional<PendingFailure> held_;
    std::size_t start_;
    Label label_;
};

}  // namespace vedra::version
