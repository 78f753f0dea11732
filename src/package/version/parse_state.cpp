#include "parse_state.hpp"

#include <utility>

#include "fault.hpp"

namespace vedra::version {

ParseFailure RecordingState::failure() const {
    if (!pending_) fault("a failed parse has no pending failure");
    return make_failure(text(), *pending_);
}

namespace {

// Combines a labelled rule's own failure into the current one. At the same position the longer
// list comes first (the current one on a tie), then the other's items that are not present yet.
void combine(std::optional<PendingFailure>& current, const std::optional<PendingFailure>& body) noexcept {
    if (!body) return;
    if (!current || body->position > current->position) {
        current = body;
    } else if (body->position == current->position) {
        if (body->expected.size() > current->expected.size()) {
            ExpectedList merged = body->expected;
            merged.add_all(current->expected);
            current->expected = merged;
        } else {
            current->expected.add_all(body->expected);
        }
    }
}

}  // namespace

void LabelledRule<RecordingState>::finish() noexcept {
    std::optional<PendingFailure> body = std::exchange(state_.pending_, held_);
    if (body && body->position == start_) {
        body->expected = ExpectedList();
        body->expected.add(ExpectedItem::of_label(label_));
    }
    combine(state_.pending_, body);
}

void LabelledRule<RecordingState>::finish_failed_at_start(Label label) noexcept {
    std::optional<PendingFailure> body;
    body.emplace();
    body->position = start_;
    body->expected.add(ExpectedItem::of_label(label));
    state_.pending_ = held_;
    combine(state_.pending_, body);
}

}  // namespace vedra::version
