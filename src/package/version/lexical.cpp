/*
 * Reads a version text rule by rule over a shared cursor, while one pending failure gathers what
 * was expected at the furthest failed position. The token, end-of-input and identifier tests look
 * at the cursor and either accept or record an expected item. `integer` and `list` run inside a
 * `LabelledRule`, which sets the outer pending failure aside, lets the body gather its own and
 * merges the two at the end, so a finishing call must come before each return. After a failed
 * parse, `failure` builds the result from what is still pending.
 */
#include "lexical.hpp"

#include <utility>

#include "fault.hpp"
#include "unicode/properties.hpp"
#include "unicode/utf8.hpp"

namespace vedra::version {

// With a failure pending at 5, a record at 3 changes nothing, one at 5 adds its item to the list,
// and one at 6 starts a new list.
void ParseState::record(std::size_t position, ExpectedItem item) {
    if (!pending_ || position > pending_->position) {
        pending_.emplace();
        pending_->position = position;
        pending_->expected.add(item);
    } else if (position == pending_->position) {
        pending_->expected.add(item);
    }
}

ParseFailure ParseState::failure() const {
    if (!pending_) fault("a failed parse has no pending failure");
    return make_failure(text_, *pending_);
}

LabelledRule::LabelledRule(ParseState& state, Label label) noexcept
    : state_(state), held_(std::move(state.pending_)), start_(state.cursor_), label_(label) {
    // A moved-from optional still counts as holding a value, so without the reset the body would
    // add to a leftover failure.
    state_.pending_.reset();
}

namespace {

// Combines a labelled rule's own failure into the current one. At the same position the longer
// list comes first (the current one on a tie), then the other's items that are not present yet.
void combine(std::optional<PendingFailure>& current, std::optional<PendingFailure> body) {
    if (!body) return;
    if (!current || body->position > current->position) {
        current = std::move(body);
    } else if (body->position == current->position) {
        // If the current list is [a, b] and the body's is [b, c, d], the result is [b, c, d, a].
        if (body->expected.size() > current->expected.size()) {
            body->expected.add_all(current->expected);
            current->expected = body->expected;
        } else {
            current->expected.add_all(body->expected);
        }
    }
}

}  // namespace

void LabelledRule::finish() {
    // The body's failure has to be taken out before the held one goes back into the same place.
    std::optional<PendingFailure> body = std::move(state_.pending_);
    state_.pending_ = std::move(held_);
    // A failure at the start means that nothing of the rule was read, so its label says more than
    // the single tests. An integer tried on "x" reports the integer label, while on "12x" the
    // digit expected after the 2 is kept.
    if (body && body->position == start_) {
        body->expected = ExpectedList();
        body->expected.add(ExpectedItem::of_label(label_));
    }
    combine(state_.pending_, std::move(body));
}

// Putting the held failure back overwrites what the body recorded. That matters for a number out
// of range, where the digit expected at the end of the run lies further on and would otherwise
// hide the range label.
void LabelledRule::finish_failed_at_start(Label label) {
    std::optional<PendingFailure> body;
    body.emplace();
    body->position = start_;
    body->expected.add(ExpectedItem::of_label(label));
    state_.pending_ = std::move(held_);
    combine(state_.pending_, std::move(body));
}

bool token(ParseState& state, char c) {
    if (!state.at_end() && state.text()[state.cursor()] == c) {
        state.set_cursor(state.cursor() + 1);
        return true;
    }
    state.record(state.cursor(), ExpectedItem::of_token(static_cast<unsigned char>(c)));
    return false;
}

bool end_of_input(ParseState& state) {
    if (state.at_end()) return true;
    state.record(state.cursor(), ExpectedItem::end_of_input());
    return false;
}

namespace {

// Tests one whole UTF-8 character and moves by its length in bytes, so the cursor never stops
// inside an accepted character.
template <class Test>
bool identifier_test(ParseState& state, Test test) {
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

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr bool is_part_character(char c) noexcept {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

}  // namespace

bool identifier_start(ParseState& state) {
    return identifier_test(state, [](char32_t c) { return c == '_' || unicode::is_xid_start(c); });
}

bool identifier_continue(ParseState& state) {
    return identifier_test(state, [](char32_t c) { return unicode::is_xid_continue(c); });
}

std::optional<std::uint32_t> integer(ParseState& state) {
    LabelledRule rule(state, Label::integer);
    const std::string_view text = state.text();
    const std::size_t start = state.cursor();
    std::size_t at = start;
    std::uint64_t value = 0;
    bool too_large = false;
    while (at < text.size() && is_digit(text[at])) {
        // Adding up stops once the limit is passed, so the 64-bit value cannot wrap however long
        // the run is. 4294967296 sets the flag at its tenth digit, and the loop still walks over
        // the rest.
        if (!too_large) {
            value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
            too_large = value > 0xFFFFFFFFu;
        }
        ++at;
    }
    state.set_cursor(at);
    // Recorded on success too: if a dot is then missing after "12", the failure at that position
    // lists both a digit and the dot.
    state.record(at, ExpectedItem::of_label(Label::digit));  // the digit test that ends the run
    if (at == start) {
        rule.finish();
        return std::nullopt;
    }
    if (too_large) {
        state.set_cursor(start);
        rule.finish_failed_at_start(Label::integer_in_range);
        return std::nullopt;
    }
    rule.finish();
    return static_cast<std::uint32_t>(value);
}

// An empty run leaves the cursor where it was. The returned view points into the parsed text and
// copies nothing.
std::optional<std::string_view> part(ParseState& state) {
    const std::string_view text = state.text();
    const std::size_t start = state.cursor();
    std::size_t at = start;
    while (at < text.size() && is_part_character(text[at])) ++at;
    state.set_cursor(at);
    state.record(at, ExpectedItem::of_label(Label::alphanumeric_or_hyphen));
    if (at == start) return std::nullopt;
    return text.substr(start, at - start);
}

ListSpan list(ParseState& state) {
    LabelledRule rule(state, Label::dot_separated_list);
    ListSpan span{state.cursor(), state.cursor(), 0};
    if (part(state)) {
        span.parts = 1;
        span.end = state.cursor();
        // On "a.b." the third dot test has no third part behind it, so the span ends at 3 with two
        // parts and the cursor returns to 3. The part expected at 4 stays recorded and can still
        // explain a later failure.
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
