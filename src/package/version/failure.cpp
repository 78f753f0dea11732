/*
 * Gives labels their wording, compares expected lists, and turns the pending failure of a parse
 * into its final record by decoding the character at the failed position.
 */
#include "failure.hpp"

#include <algorithm>

#include "fault.hpp"
#include "unicode/utf8.hpp"

namespace vedra::version {

std::string_view label_text(Label label) noexcept {
    switch (label) {
        case Label::digit: return "digit";
        case Label::integer: return "integer";
        case Label::integer_in_range: return "integer no larger than 4294967295";
        case Label::alphanumeric_or_hyphen: return "alphanumeric or '-'";
        case Label::dot_separated_list: return "dot-separated list";
        case Label::identifier: return "identifier";
    }
    // Reached only by a value that is no enumerator.
    return "";
}

void ExpectedItem::unknown_token() { fault("a character token that no grammar tests for"); }

// Order counts: equal items added in a different order compare unequal.
bool operator==(const ExpectedList& a, const ExpectedList& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

ParseFailure make_failure(std::string_view text, const PendingFailure& pending) {
    ParseFailure failure{pending.position, pending.position, pending.expected, std::nullopt};
    // In "1.x.3" a failure at 2 gives end 3 and found 'x'; at position 5 nothing is decoded.
    if (pending.position < text.size()) {
        const unicode::Decoded d = unicode::decode_at(text, pending.position);
        failure.end = pending.position + d.length;
        failure.found = d.code_point;
    }
    return failure;
}

}  // namespace vedra::version
