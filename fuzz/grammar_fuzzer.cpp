// Fuzz harness for one grammar and the reports of its failed parses. The build compiles it once
// per grammar, with VEDRA_FUZZ_GRAMMAR naming the value type (SemVer, DotSeparated, Other or
// Version), so that a fuzzing campaign spends its time evenly on the four.
//
// For any UTF-8 input:
// - the quick pass and the recording pass accept exactly the same texts, with the same value;
// - an accepted text contains no white space, and its value prints as a text that parses back to
//   an equal value with the same debug form (DotSeparated and Other print the text itself), and
//   it compares with a few fixed values as a strong order that agrees with equality;
// - a refused text gives one failure record that lies inside the text, before any white space,
//   and renders as a report, plain and in colour, that names the failing column, shows only the
//   first line and grows in proportion to it; the coloured one is the plain one with colour
//   sequences added;
// - a report shows no character that a terminal would not show as itself or that would change
//   how its neighbours show (a control but the line feed and a found tab, a format character but
//   a joiner between two identifier characters, an unassigned code point, a line or paragraph
//   separator), and its mark stands under a character that takes a column, or past the line;
// - Version agrees with its three alternatives: it takes the first that accepts the text, and
//   when all refuse, its failure lies where the furthest of theirs lies and expects what they
//   expected there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "diagnostics/model.hpp"
#include "diagnostics/report.hpp"
#include "package/version/grammar.hpp"
#include "package/version/grammar/version.hpp"
#include "unicode/properties.hpp"
#include "unicode/utf8.hpp"

#ifndef VEDRA_FUZZ_GRAMMAR
#error "VEDRA_FUZZ_GRAMMAR names the value type whose grammar this harness runs"
#endif

namespace {

using namespace vedra;
using namespace vedra::version;

void require(bool condition) {
    if (!condition) std::abort();
}

// A parse as the module makes it: the quick pass, and the recording pass for a refused text.
template <class T>
struct Parsed {
    bool ok = false;
    T value{};
    ParseFailure failure{};
};

template <class T>
Parsed<T> parse(std::string_view text) {
    Parsed<T> parsed;
    parsed.ok = parse_into(text, parsed.value);
    if (!parsed.ok) parsed.failure = failure_of<T>(text);
    return parsed;
}

template <class T>
bool accepted_by_quick_pass(std::string_view text) {
    T value;
    return parse_into(text, value);
}

// The recording pass alone, whatever the text (`failure_of` runs it only on refused texts).
template <class T>
bool recording_pass(std::string_view text, T& out) {
    RecordingState state(text);
    return grammar::parse_on(state, out);
}

// Number of characters in the first `bytes` bytes of a UTF-8 text.
std::size_t characters_in(std::string_view text, std::size_t bytes) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes; ++i) count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return count;
}

bool contains_white_space(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unicode::Decoded d = unicode::decode_at(text, i);
        if (unicode::is_white_space(d.code_point)) return true;
        i += d.length;
    }
    return false;
}

// The byte offset just past the first line break (LF, VT, FF, CR, CR LF, NEL, LS, PS), or the
// length of the text when it has none.
std::size_t end_of_first_line(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unicode::Decoded d = unicode::decode_at(text, i);
        i += d.length;
        switch (d.code_point) {
            case U'\r':
                return i < text.size() && text[i] == '\n' ? i + 1 : i;
            case U'\n': case U'\v': case U'\f': case U'\u0085': case U'\u2028': case U'\u2029':
                return i;
            default:
                break;
        }
    }
    return text.size();
}

// The text without its colour sequences (ESC [ ... m).
std::string without_colour(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\x1b') {
            out += text[i];
            continue;
        }
        i = text.find('m', i);
        require(i != std::string_view::npos);
    }
    return out;
}

bool same_record(const ParseFailure& a, const ParseFailure& b) {
    return a.start == b.start && a.end == b.end && a.expected == b.expected && a.found == b.found;
}

void check_record(std::string_view text, const ParseFailure& failure) {
    require(failure.start <= failure.end && failure.end <= text.size());
    if (failure.start == text.size()) {
        require(failure.end == failure.start && !failure.found);
    } else {
        // The record starts on a character and spans exactly that character.
        require((static_cast<unsigned char>(text[failure.start]) & 0xC0) != 0x80);
        const unicode::Decoded d = unicode::decode_at(text, failure.start);
        require(failure.found == d.code_point && failure.end == failure.start + d.length);
    }
    require(!failure.expected.empty() && failure.expected.size() <= 6);
    for (std::size_t i = 0; i < failure.expected.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) require(!(failure.expected[i] == failure.expected[j]));
    // The grammars step over no white space, so no test ever looks past any.
    require(!contains_white_space(text.substr(0, failure.start)));
}

// The characters of a UTF-8 text.
std::vector<char32_t> code_points(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const unicode::Decoded d = unicode::decode_at(text, i);
        out.push_back(d.code_point);
        i += d.length;
    }
    return out;
}

bool is_joiner(char32_t c) { return c == 0x200C || c == 0x200D; }

bool is_identifier_character(char32_t c) { return unicode::is_xid_continue(c) && !is_joiner(c); }

// Whether a report may hold `c` as it is, at index `i` of its characters `shown`.
bool may_stand_in_a_report(const std::vector<char32_t>& shown, std::size_t i, char32_t found) {
    const char32_t c = shown[i];
    if (c == '\n') return true;
    if (c == '\t') return found == '\t';
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029) return false;
    if (is_joiner(c))
        return i > 0 && i + 1 < shown.size() && is_identifier_character(shown[i - 1]) &&
               is_identifier_character(shown[i + 1]);
    return !unicode::is_format_or_unassigned(c);
}

// The report's rows, split at its line feeds.
std::vector<std::string_view> rows_of(std::string_view report) {
    std::vector<std::string_view> rows;
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = report.find('\n', at);
        rows.push_back(report.substr(at, end - at));
        at = end + 1;
    }
    return rows;
}

// Nothing in the report hides or reorders what the reader sees, and the mark is drawn under a
// character that has a column of its own, or past the end of the shown line.
void check_shown_faithfully(std::string_view plain, const ParseFailure& failure) {
    const std::vector<char32_t> shown = code_points(plain);
    const char32_t found = failure.found.value_or(0);
    for (std::size_t i = 0; i < shown.size(); ++i) require(may_stand_in_a_report(shown, i, found));

    const std::vector<std::string_view> rows = rows_of(plain);
    const std::string_view margin = " 1 │ ";
    require(rows[3].starts_with(margin) && rows[4].starts_with("   │ ") && rows[5].starts_with("   │ "));
    // The columns where the shown line's characters begin, and its width.
    std::vector<std::size_t> starts;
    std::size_t width = 0;
    for (const char32_t c : code_points(rows[3].substr(margin.size()))) {
        const unsigned w = unicode::display_properties(c).width;
        if (w > 0) starts.push_back(width);
        width += w;
    }
    // The mark row: blanks, then the mark, each glyph one column wide.
    const std::vector<char32_t> marks = code_points(rows[4].substr(margin.size()));
    std::size_t column = 0;
    while (column < marks.size() && marks[column] == ' ') ++column;
    require(column < marks.size());
    require(marks[column] == (failure.start == failure.end ? U'│' : U'┬'));
    require(column >= width || std::find(starts.begin(), starts.end(), column) != starts.end());
    const std::vector<char32_t> bend = code_points(rows[5].substr(margin.size()));
    require(column < bend.size() && bend[column] == U'╰');
}

template <class T>
void check_report(std::string_view text, const ParseFailure& failure) {
    const Kind kind = kind_of<T>();
    // The report itself, as asked: whatever the environment says of colour and call stacks.
    const std::string plain = diagnostics::parse_failure_report(kind, text, failure, false);
    const std::string coloured = diagnostics::parse_failure_report(kind, text, failure, true);
    require(unicode::is_valid_utf8(plain) && unicode::is_valid_utf8(coloured));

    const std::string head = "Error: \n   ╭─[ " + std::string(diagnostics::source_name(kind)) +
                             ":1:" + std::to_string(characters_in(text, failure.start) + 1) +
                             " ]\n   │\n";
    require(plain.starts_with(head) && plain.ends_with("\n───╯\n"));
    require(coloured.starts_with("\x1b[31mError:\x1b[0m \n"));
    // Seven lines, one more when the found character is a line feed written raw in the message.
    std::size_t line_feeds = 0;
    for (const char c : plain) line_feeds += c == '\n';
    require(line_feeds == (failure.found == U'\n' ? 8u : 7u));

    // The report shows the first line only: its size follows that line's length (a tab is drawn
    // as up to four spaces, and each row under it as up to two glyphs of three bytes per column).
    const std::size_t first_line = end_of_first_line(text);
    require(plain.size() <= 512 + 16 * first_line);
    // Colour only adds sequences, and stays cheap: one pair per run of one colour. The text's own
    // escape characters are shown as pictures, so the only escapes in a report are its colours.
    require(plain.find('\x1b') == std::string::npos);
    require(without_colour(coloured) == plain);
    require(coloured.size() <= plain.size() + 256);
    check_shown_faithfully(plain, failure);

    // Nothing after the first line break takes part: cut there, the text fails the same way.
    if (first_line < text.size()) {
        const std::string_view line = text.substr(0, first_line);
        const Parsed<T> cut = parse<T>(line);
        require(!cut.ok && same_record(cut.failure, failure));
        require(diagnostics::parse_failure_report(kind, line, cut.failure, false) == plain);
    }
}

// Texts whose values, where the grammar accepts them, every accepted value is compared with.
constexpr std::string_view reference_texts[] = {
    "",       "0",          "1",         "1.2",          "1.2.3",   "v1.2.3", "1.2.3-",
    "1.2.3-1", "1.2.3-01", "1.2.3-rc.1", "1.2.3-rc.1+b", "1.2.3+b", "4294967295.0.0",
    "a",      "A",          "-",         "1.a",          "_",       "a_b",    "\u00e4",
};

// The order is a strong order that agrees with equality, seen from either side.
template <class T>
void check_order(const T& value) {
    static const std::vector<T> references = [] {
        std::vector<T> values;
        for (const std::string_view text : reference_texts)
            if (Parsed<T> parsed = parse<T>(text); parsed.ok) values.push_back(std::move(parsed.value));
        return values;
    }();
    for (const T& reference : references) {
        const std::strong_ordering forward = value <=> reference;
        require((forward == 0) == (value == reference));
        require(forward == (0 <=> (reference <=> value)));
    }
}

template <class T>
void check_value(std::string_view text, const T& value) {
    require(!contains_white_space(text));
    const std::string printed = text_form(value);
    if constexpr (std::is_same_v<T, DotSeparated> || std::is_same_v<T, Other>) require(printed == text);
    const Parsed<T> again = parse<T>(printed);
    require(again.ok);
    require(again.value == value && (again.value <=> value) == 0);
    require(debug_form(again.value) == debug_form(value));
    require(text_form(again.value) == printed);
    check_order(value);
}

// Version takes the first alternative that accepts the text, with the value that one gives.
template <class Held>
void check_chosen(std::string_view text, const Held& held) {
    const Parsed<Held> alone = parse<Held>(text);
    require(alone.ok && alone.value == held && debug_form(alone.value) == debug_form(held));
    if constexpr (!std::is_same_v<Held, SemVer>) require(!accepted_by_quick_pass<SemVer>(text));
    if constexpr (std::is_same_v<Held, Other>) require(!accepted_by_quick_pass<DotSeparated>(text));
}

// When all three alternatives refuse, Version fails at the furthest of their failures, expecting
// the items that the alternatives failing there expected, each once.
[[maybe_unused]] void check_refused_by_all(std::string_view text, const ParseFailure& failure) {
    const Parsed<SemVer> semver = parse<SemVer>(text);
    const Parsed<DotSeparated> dotted = parse<DotSeparated>(text);
    const Parsed<Other> other = parse<Other>(text);
    require(!semver.ok && !dotted.ok && !other.ok);
    const ParseFailure* alternatives[] = {&semver.failure, &dotted.failure, &other.failure};
    std::size_t furthest = 0;
    for (const ParseFailure* alternative : alternatives)
        furthest = std::max(furthest, alternative->start);
    require(failure.start == furthest);
    ExpectedList gathered;
    for (const ParseFailure* alternative : alternatives)
        if (alternative->start == furthest) gathered.add_all(alternative->expected);
    require(gathered.size() == failure.expected.size());
    for (const ExpectedItem& item : gathered) {
        bool listed = false;
        for (const ExpectedItem& expected : failure.expected) listed = listed || expected == item;
        require(listed);
    }
}

template <class T>
void check(std::string_view text) {
    // A text that the quick pass refuses, the recording pass refuses too: `failure_of` makes it an
    // internal fault otherwise, which ends the run.
    const Parsed<T> parsed = parse<T>(text);
    if (!parsed.ok) {
        check_record(text, parsed.failure);
        check_report<T>(text, parsed.failure);
        if constexpr (std::is_same_v<T, Version>) check_refused_by_all(text, parsed.failure);
        return;
    }
    // One that it accepts, the recording pass accepts too, with the same value.
    T recorded;
    require(recording_pass(text, recorded));
    require(recorded == parsed.value && debug_form(recorded) == debug_form(parsed.value));

    check_value(text, parsed.value);
    if constexpr (std::is_same_v<T, Version>) {
        std::visit(
            [&](const auto& held) {
                check_value(text, held);
                check_chosen(text, held);
            },
            parsed.value.value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!unicode::is_valid_utf8(text)) return -1;  // the module only ever parses UTF-8
    check<VEDRA_FUZZ_GRAMMAR>(text);
    return 0;
}
