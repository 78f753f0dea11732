// What a report shows: the first line of the text, the span of the failure on it in characters,
// and the label message.
#include "diagnostics/model.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fault.hpp"
#include "package/version/text.hpp"
#include "unicode/properties.hpp"
#include "unicode/utf8.hpp"

namespace vedra::diagnostics {

namespace {

constexpr char32_t zero_width_non_joiner = 0x200C;
constexpr char32_t zero_width_joiner = 0x200D;

// Where the first line of `text` ends: the first byte of its first line break, and the first byte
// after that break (a carriage return and a line feed make one break); the size of the text twice
// when there is none. The breaks are U+000A to U+000D, U+0085, U+2028 and U+2029. Their bytes are
// matched directly: U+0085 is C2 85, U+2028 and U+2029 are E2 80 A8 and E2 80 A9, and neither C2
// nor E2 is ever the continuation of another character.
struct LineEnd {
    std::size_t line;
    std::size_t with_break;
};

constexpr std::uint64_t low_bits = 0x0101010101010101u;   // one in each byte of a word
constexpr std::uint64_t high_bits = 0x8080808080808080u;  // bit 7 of each byte

// Eight bytes of `text` from `at`, in either order: every test below treats them alike.
std::uint64_t word_at(std::string_view text, std::size_t at) noexcept {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word;
}

LineEnd first_line_end(std::string_view text) noexcept {
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    std::size_t at = 0;
    // Skip eight bytes at a time while none is below 0E, C2 or E2 (the two bytes that | 20 makes
    // E2). The tests may find a byte that is none of these, never miss one that is.
    for (; at + 8 <= text.size(); at += 8) {
        const std::uint64_t word = word_at(text, at);
        const std::uint64_t below_0e = (word - 0x0E * low_bits) & ~word;
        const std::uint64_t folded = (word | 0x20 * low_bits) ^ (0xE2 * low_bits);
        const std::uint64_t lead = (folded - low_bits) & ~folded;
        if ((below_0e | lead) & high_bits) break;
    }
    for (; at < text.size(); ++at) {
        const unsigned b = byte(at);
        if (b - 0x0Au < 4) return {at, at + 1 + (b == '\r' && byte(at + 1) == '\n')};
        if (b == 0xC2 && byte(at + 1) == 0x85) return {at, at + 2};
        if (b == 0xE2 && byte(at + 1) == 0x80 && (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9))
            return {at, at + 3};
    }
    return {text.size(), text.size()};
}

// The number of characters of the well-formed UTF-8 text `text` that begin in the bytes
// [from, to): the bytes there that do not continue a character (10xxxxxx), eight at a time.
std::size_t characters_between(std::string_view text, std::size_t from, std::size_t to) noexcept {
    to = std::min(to, text.size());
    std::size_t count = 0;
    for (; from + 8 <= to; from += 8) {
        const std::uint64_t word = word_at(text, from);
        // One in each byte that continues a character (bit 7 set, bit 6 clear), summed by the
        // multiplication into the top byte.
        const std::uint64_t continuing = (word & ~(word << 1) & high_bits) >> 7;
        count += 8 - static_cast<std::size_t>((continuing * low_bits) >> 56);
    }
    for (; from < to; ++from) count += (static_cast<unsigned char>(text[from]) & 0xC0) != 0x80;
    return count;
}

// A character that takes no column of its own and is no white space.
bool takes_no_column(char32_t c) noexcept {
    const unicode::DisplayProperties p = unicode::display_properties(c);
    return p.width == 0 && !p.white_space;
}

// Whether the character that ends just before byte `at` of `line` and the one that begins at byte
// `next` are both identifier characters other than the joiners themselves, each shown as it is
// (the character at fault is not, when it takes no column).
bool between_identifier_characters(std::string_view line, std::size_t at, std::size_t next,
                                   std::size_t fault) noexcept {
    const auto identifier = [&](std::size_t from) {
        const char32_t c = unicode::decode_at(line, from).code_point;
        return unicode::is_xid_continue(c) && c != zero_width_non_joiner && c != zero_width_joiner &&
               !(from == fault && takes_no_column(c));
    };
    if (at == 0 || next >= line.size()) return false;
    std::size_t before = at - 1;  // the first byte of the character before
    while (before > 0 && at - before < 4 && (static_cast<unsigned char>(line[before]) & 0xC0) == 0x80)
        --before;
    return identifier(before) && identifier(next);
}

// A line break that a found character would start a new line with, unless it is the line feed.
constexpr bool breaks_a_line(char32_t c) noexcept {
    return (c >= U'\v' && c <= U'\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The found character between single quotes. A control character is written as its picture; a line
// break other than the line feed, a format character, an unassigned code point and a character that
// takes no column are written as escapes (\r, \u{202e}), so that the message names what the line
// shows as a picture; every other character, a tab or a line feed included, as it is.
void append_found(std::string& out, char32_t c) {
    out += '\'';
    if (c == U'\r') {
        out += "\\r";
    } else if (breaks_a_line(c) || unicode::is_format_or_unassigned(c)) {
        version::write_code_point_escape(out, c);
    } else if (const Picture picture = control_picture(c); !picture.empty()) {
        out += picture.text();
    } else if (takes_no_column(c)) {
        version::write_code_point_escape(out, c);
    } else {
        unicode::append_utf8(out, c);
    }
    out += '\'';
}

void append_item(std::string& out, const version::ExpectedItem& item) {
    switch (item.kind()) {
        case version::ExpectedItem::Kind::token:
            out += '\'';
            unicode::append_utf8(out, item.token());
            out += '\'';
            return;
        case version::ExpectedItem::Kind::label:
            out += version::label_text(item.label());
            return;
        case version::ExpectedItem::Kind::end_of_input:
            out += "end of input";
            return;
    }
}

// "found 'x' expected integer", "found end of input expected digit, or '.'".
std::string failure_message(const version::ParseFailure& failure) {
    std::string out;
    out.reserve(96);
    out += "found ";
    if (failure.found)
        append_found(out, *failure.found);
    else
        out += "end of input";
    out += " expected ";
    const std::size_t n = failure.expected.size();
    if (n == 0) {
        out += "something else";
        return out;
    }
    // One item alone; more as "a, b, or c" (the comma before "or" stands also for two items).
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) out += ", ";
        if (n > 1 && i + 1 == n) out += "or ";
        append_item(out, failure.expected[i]);
    }
    return out;
}

}  // namespace

Picture picture_in_line(std::string_view line, std::size_t at, char32_t c, std::size_t length,
                        std::size_t fault) noexcept {
    if (c < 0xA0) return control_picture(c);
    if (unicode::is_format_or_unassigned(c)) {
        const bool joiner = c == zero_width_non_joiner || c == zero_width_joiner;
        if (joiner && at != fault && between_identifier_characters(line, at, at + length, fault))
            return {};
        return replacement_picture;
    }
    if (at == fault && takes_no_column(c)) return replacement_picture;
    return {};
}

std::string_view source_name(version::Kind kind) noexcept {
    switch (kind) {
        case version::Kind::semver: return "vedra::package::version::semver::SemVer";
        case version::Kind::dot_separated: return "vedra::package::version::dot_separated::DotSeparated";
        case version::Kind::other: return "vedra::package::version::other::Other";
        case version::Kind::version: return "vedra::package::version::Version";
    }
    return "";
}

ErrorReport build_error_report(version::Kind kind, std::string_view text,
                               const version::ParseFailure& failure) {
    // The end of the text belongs to the last line, which is the first when nothing follows the
    // first break.
    const LineEnd line_end = first_line_end(text);
    if (failure.start > text.size() ||
        (failure.start >= line_end.with_break && line_end.with_break < text.size()))
        fault("a parse failure lies past the first line of its text");

    // The span in characters; its end is drawn no further than the first line's break.
    const std::size_t start = characters_between(text, 0, failure.start);
    const std::size_t end =
        failure.end <= failure.start
            ? start
            : start + characters_between(text, failure.start,
                                         std::min(failure.end, line_end.with_break));

    ErrorReport report;
    report.source_name = source_name(kind);
    report.line = text.substr(0, line_end.line);
    report.label.start = start;
    report.label.end = std::max(start, end);
    report.label.message = failure_message(failure);
    if (failure.end > failure.start) report.fault = failure.start;
    return report;
}

}  // namespace vedra::diagnostics
