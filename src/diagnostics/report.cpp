// The data model of parse-error reports: source lines, label messages, label colours, and the step
// from a failed parse to the error value that the constructors raise.
#include "diagnostics/report.hpp"

#include <algorithm>
#include <exception>

#include "diagnostics/backtrace.hpp"
#include "diagnostics/style.hpp"
#include "fault.hpp"
#include "unicode/utf8.hpp"

namespace vedra::diagnostics {

namespace {

// U+000A to U+000D, U+0085, U+2028 and U+2029.
constexpr bool is_line_break(char32_t c) noexcept {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// A Unicode scalar value: what may be written as UTF-8.
constexpr bool is_scalar(char32_t c) noexcept {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

void append_char(std::string& out, char32_t c) {
    unicode::append_utf8(out, is_scalar(c) ? c : unicode::replacement_character);
}

void append_item(std::string& out, const version::ExpectedItem& item) {
    switch (item.kind()) {
        case version::ExpectedItem::Kind::token:
            out += '\'';
            append_char(out, item.token());
            out += '\'';
            return;
        case version::ExpectedItem::Kind::label:
            out += version::label_text(item.label());
            return;
        case version::ExpectedItem::Kind::end_of_input:
            out += "end of input";
            return;
    }
    out += "something else";
}

// Why `text` is not well-formed UTF-8, or nothing when it is.
std::optional<std::string> utf8_fault(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unicode::Decoded d = unicode::decode_at(text, i);
        if (d.code_point == unicode::replacement_character && d.length == 1) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            bool truncated = lead >= 0xC2 && lead <= 0xF4 && text.size() - i < needed;
            for (std::size_t k = i + 1; truncated && k < text.size(); ++k)
                truncated = (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
            std::string why = truncated ? "incomplete UTF-8 sequence at the end, from byte offset "
                                        : "invalid UTF-8 sequence at byte offset ";
            why += std::to_string(i);
            return why;
        }
        i += d.length;
    }
    return std::nullopt;
}

void trim_trailing_white_space(std::string_view& s) noexcept {
    while (!s.empty() && (s.back() == ' ' || (s.back() >= '\t' && s.back() <= '\r')))
        s.remove_suffix(1);
}

}  // namespace

SourceLines split_lines(std::string_view text) {
    SourceLines out;
    out.text = text;
    out.byte_length = text.size();

    std::size_t chars = 0;
    SourceLine line{0, 0, 0, 0};
    for (std::size_t i = 0; i < text.size();) {
        const unicode::Decoded d = unicode::decode_at(text, i);
        i += d.length;
        ++chars;
        if (!is_line_break(d.code_point)) continue;
        if (d.code_point == U'\r' && i < text.size() && text[i] == '\n') {
            ++i;
            ++chars;
        }
        line.char_length = chars - line.char_start;
        line.byte_length = i - line.byte_start;
        out.lines.push_back(line);
        line = SourceLine{chars, 0, i, 0};
    }
    if (line.byte_start < text.size() || out.lines.empty()) {
        line.char_length = chars - line.char_start;
        line.byte_length = text.size() - line.byte_start;
        out.lines.push_back(line);
    }
    out.char_length = chars;
    return out;
}

std::size_t line_of_char(const SourceLines& lines, std::size_t char_pos) noexcept {
    if (lines.lines.empty()) return 0;
    // The last line whose first character is at or before `char_pos`.
    const auto after = std::upper_bound(
        lines.lines.begin() + 1, lines.lines.end(), char_pos,
        [](std::size_t pos, const SourceLine& line) { return pos < line.char_start; });
    return static_cast<std::size_t>(after - lines.lines.begin()) - 1;
}

std::size_t char_position(const SourceLines& lines, std::size_t byte_offset,
                          bool round_up) noexcept {
    if (byte_offset >= lines.text.size() || lines.lines.empty()) return lines.char_length;
    // Find the line that holds the offset, then count the characters before it on that line.
    const auto after = std::upper_bound(
        lines.lines.begin() + 1, lines.lines.end(), byte_offset,
        [](std::size_t offset, const SourceLine& line) { return offset < line.byte_start; });
    const SourceLine& line = *(after - 1);
    std::size_t chars = line.char_start;
    for (std::size_t i = line.byte_start; i < byte_offset;) {
        const std::size_t next = i + unicode::decode_at(lines.text, i).length;
        if (next <= byte_offset || round_up) ++chars;
        i = next;
    }
    return chars;
}

std::uint8_t LabelColourCycle::next() noexcept {
    s0_ = static_cast<std::uint16_t>(s0_ + 24262u);
    s1_ = static_cast<std::uint16_t>(s1_ - 10334u);
    s2_ = static_cast<std::uint16_t>(s2_ + 20606u);
    const auto g = [](std::uint16_t s) {
        return static_cast<float>(s) / 65535.0f * 0.5f + 0.5f;
    };
    float sum = g(s2_) * 5.0f + g(s1_) * 30.0f;
    sum += g(s0_) * 180.0f;
    const unsigned truncated = std::min(static_cast<unsigned>(sum), 255u);
    return static_cast<std::uint8_t>(truncated + 16u);
}

void append_failure_message(std::string& out, const version::ParseFailure& failure) {
    out += "found ";
    if (failure.found) {
        out += '\'';
        append_char(out, *failure.found);
        out += '\'';
    } else {
        out += "end of input";
    }
    out += " expected ";
    const std::size_t n = failure.expected.size();
    if (n == 0) {
        out += "something else";
        return;
    }
    // One item alone; more as "a, b, or c" (the comma before "or" stands also for two items).
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) out += ", ";
        if (n > 1 && i + 1 == n) out += "or ";
        append_item(out, failure.expected[i]);
    }
}

std::string failure_message(const version::ParseFailure& failure) {
    std::string out;
    out.reserve(64);
    append_failure_message(out, failure);
    return out;
}

ErrorReport build_error_report(std::string_view text,
                               std::span<const version::ParseFailure> failures,
                               std::string_view source_name, const SourceLines& lines) {
    (void)text;  // the lines already hold the text
    ErrorReport report;
    report.source_name = source_name;
    report.labels.reserve(failures.size());

    LabelColourCycle colours;
    for (const version::ParseFailure& failure : failures) {
        ReportLabel label;
        label.source_name = source_name;
        label.start = char_position(lines, failure.start);
        label.end = std::max(label.start, char_position(lines, failure.end, true));
        label.message = failure_message(failure);
        const std::uint8_t colour = colours.next();
        if (report.settings.colour) label.colour = colour;
        report.labels.push_back(std::move(label));
    }
    if (!report.labels.empty()) {
        report.location_start = report.labels.front().start;
        report.location_end = report.labels.front().end;
    }
    return report;
}

std::string ParseError::message() const {
    if (!backtrace_) return report_;
    std::string_view listing = *backtrace_;
    trim_trailing_white_space(listing);

    constexpr std::string_view header = "Stack backtrace:";
    std::string out;
    out.reserve(report_.size() + header.size() + listing.size() + 4);
    out += report_;
    out += "\n\n";
    if (listing.starts_with("stack backtrace:")) {
        out += 'S';
        out += listing.substr(1);
    } else {
        out += header;
        out += '\n';
        out += listing;
    }
    return out;
}

ParseError parse_failure_error(version::Kind kind, std::string_view text,
                               std::span<const version::ParseFailure> failures) {
    if (failures.empty()) fault("a failed parse handed over no failure record");

    const SourceLines lines = split_lines(text);
    std::string rendered;
    try {
        const ErrorReport report =
            build_error_report(text, failures, version::source_name(kind), lines);
        rendered = render_report(report, lines, reports_use_colour());
        if (std::optional<std::string> why = utf8_fault(rendered)) {
            rendered = "Invalid UTF-8 string: ";
            rendered += *why;
        }
    } catch (const std::exception& e) {
        rendered = "Failed to write error to string: ";
        rendered += e.what();
    }
    return ParseError(std::move(rendered), capture_backtrace());
}

}  // namespace vedra::diagnostics
