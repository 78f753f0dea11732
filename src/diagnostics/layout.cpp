// Lays a report out as text, e.g. for SemVer("1.2"):
//
//   Error: 
//      ╭─[ vedra::package::version::semver::SemVer:1:4 ]
//      │
//    1 │ 1.2
//      │    │ 
//      │    ╰─ found end of input expected digit, or '.'
//   ───╯
//
// Each label gets its source line, a mark row under it and a message row. The two rows are
// drawn column by column, a column as wide as the character of the line above it.
#include <algorithm>
#include <string>

#include "diagnostics/report.hpp"
#include "diagnostics/style.hpp"
#include "unicode/properties.hpp"
#include "unicode/utf8.hpp"

namespace vedra::diagnostics {

namespace {

// Appends text, painted when colour is on and the element has a colour.
class Writer {
public:
    Writer(std::string& out, bool colour) : out_(out), colour_(colour) {}

    void raw(std::string_view s) { out_ += s; }
    void raw(char c) { out_ += c; }
    void spaces(std::size_t n) { out_.append(n, ' '); }

    void painted(std::optional<Colour> colour, std::string_view element) {
        if (colour_ && colour)
            paint(out_, *colour, element);
        else
            out_ += element;
    }

    // A glyph of a mark or message row: a blank is never painted.
    void glyph(std::optional<Colour> colour, std::string_view g) {
        if (g == " ")
            out_ += ' ';
        else
            painted(colour, g);
    }

private:
    std::string& out_;
    bool colour_;
};

// The bytes of one line of the text, clamped to the text.
std::string_view line_bytes(const SourceLines& lines, const SourceLine& line) noexcept {
    const std::size_t start = std::min(line.byte_start, lines.text.size());
    return lines.text.substr(start, std::min(line.byte_length, lines.text.size() - start));
}

// Display width of the character `c` at character index `k` of its line.
unsigned char_width(char32_t c, std::size_t k, unsigned tab_width) noexcept {
    if (c == U'\t') return tab_width - static_cast<unsigned>(k % tab_width);
    if (unicode::is_white_space(c)) return 1;
    return unicode::terminal_width(c);
}

// Walks the columns of a line from column 0: each column is one character of the line, and
// every column past its end has width 1.
class ColumnWidths {
public:
    ColumnWidths(std::string_view line, unsigned tab_width) : line_(line), tab_width_(tab_width) {}

    unsigned next() noexcept {
        const std::size_t k = index_++;
        if (at_ >= line_.size()) return 1;
        const unicode::Decoded d = unicode::decode_at(line_, at_);
        at_ += d.length;
        return char_width(d.code_point, k, tab_width_);
    }

private:
    std::string_view line_;
    unsigned tab_width_;
    std::size_t at_ = 0;
    std::size_t index_ = 0;
};

std::size_t decimal_width(std::size_t n) noexcept {
    std::size_t width = 1;
    while (n >= 10) {
        n /= 10;
        ++width;
    }
    return width;
}

// A label's span on the line that holds its start, in characters relative to that line.
struct Placement {
    std::size_t line_index;
    std::size_t start;   // s
    std::size_t end;     // e, never less than s
    std::size_t anchor;  // a
};

Placement place(const SourceLines& lines, const ReportLabel& label) noexcept {
    const std::size_t start = std::min(label.start, lines.char_length);
    const std::size_t end = std::clamp(label.end, start, lines.char_length);
    Placement p{};
    p.line_index = line_of_char(lines, start);
    const SourceLine& line = lines.lines[p.line_index];
    const std::size_t first = std::min(line.char_start, start);
    p.start = start - first;
    // A span that runs on past its line is drawn up to the end of the line.
    p.end = std::max(p.start, std::min(end - first, line.char_length));
    p.anchor = p.start + (p.end - p.start) / 2;
    return p;
}

class Layout {
public:
    Layout(const ErrorReport& report, const SourceLines& lines, bool colour, std::string& out)
        : report_(report),
          lines_(lines),
          glyphs_(glyphs_for(report.settings.box_drawing)),
          tab_width_(std::max(1u, report.settings.tab_width)),
          colour_(colour && report.settings.colour),
          w_(out, colour_) {}

    void write(std::string& out) {
        const std::size_t location = std::min(report_.location_start, lines_.char_length);
        const std::size_t location_line = line_of_char(lines_, location);

        number_width_ = decimal_width(location_line + 1);
        for (const ReportLabel& label : report_.labels)
            number_width_ =
                std::max(number_width_, decimal_width(place(lines_, label).line_index + 1));

        out.reserve(estimate());

        // Headline.
        w_.painted(headline_colour, "Error:");
        w_.raw(" \n");

        // Reference line.
        w_.spaces(number_width_ + 2);
        w_.painted(frame_colour, glyphs_.top_left);
        w_.painted(frame_colour, glyphs_.horizontal);
        w_.painted(frame_colour, glyphs_.open_bracket);
        w_.raw(' ');
        w_.raw(report_.source_name);
        w_.raw(':');
        w_.raw(std::to_string(location_line + 1));
        w_.raw(':');
        w_.raw(std::to_string(
            location - std::min(location, lines_.lines[location_line].char_start) + 1));
        w_.raw(' ');
        w_.painted(frame_colour, glyphs_.close_bracket);
        w_.raw('\n');

        // Margin line.
        w_.spaces(number_width_ + 2);
        w_.painted(frame_colour, glyphs_.vertical);
        w_.raw('\n');

        for (const ReportLabel& label : report_.labels) write_label(label);

        // Closing line.
        std::string closing;
        closing.reserve((number_width_ + 3) * glyphs_.horizontal.size());
        for (std::size_t i = 0; i < number_width_ + 2; ++i) closing += glyphs_.horizontal;
        closing += glyphs_.closing;
        w_.painted(frame_colour, closing);
        w_.raw('\n');
    }

private:
    std::optional<Colour> label_colour(const ReportLabel& label) const noexcept {
        if (!label.colour) return std::nullopt;
        return Colour{Colour::Kind::palette, *label.colour};
    }

    // Roughly the size of the text: a glyph takes three bytes, and a painted element some
    // fifteen more for its colour sequences. A tab or a wide character may make it grow once.
    std::size_t estimate() const noexcept {
        const std::size_t paint = colour_ ? 15 : 0;
        std::size_t size = 64 + report_.source_name.size() + 6 * number_width_ + 8 * paint;
        for (const ReportLabel& label : report_.labels) {
            const Placement p = place(lines_, label);
            const std::size_t line = line_bytes(lines_, lines_.lines[p.line_index]).size();
            size += 16 + label.message.size() + line * (1 + paint) + 2 * (p.end + 2) * (3 + paint);
        }
        return size;
    }

    // The margin of the mark and message rows: " ", then "  │" painted as one, then " ".
    void write_row_margin() {
        std::string margin(number_width_ + 1, ' ');
        margin += glyphs_.vertical;
        w_.raw(' ');
        w_.painted(row_margin_colour, margin);
        w_.raw(' ');
    }

    void write_label(const ReportLabel& label) {
        const Placement p = place(lines_, label);
        const SourceLine& line = lines_.lines[p.line_index];
        const std::string_view bytes = line_bytes(lines_, line);
        const std::optional<Colour> colour = label_colour(label);

        // Source line: " 1 │ " and the line without its trailing white space.
        std::string number = std::to_string(p.line_index + 1);
        std::string gutter(number_width_ - number.size(), ' ');
        gutter += number;
        gutter += ' ';
        gutter += glyphs_.vertical;
        w_.raw(' ');
        w_.painted(frame_colour, gutter);
        w_.raw(' ');
        write_source(bytes, p, colour);
        w_.raw('\n');

        // Mark row.
        const std::size_t columns = p.end + 2;
        const bool empty = p.start == p.end;
        write_row_margin();
        ColumnWidths marks(bytes, tab_width_);
        for (std::size_t c = 0; c < columns; ++c) {
            std::string_view first = " ", tail = " ";
            if (c == p.anchor) {
                first = empty ? glyphs_.vertical : glyphs_.mark;
                tail = empty ? " " : glyphs_.horizontal;
            } else if (c >= p.start && c < p.end) {
                first = tail = glyphs_.horizontal;
            }
            write_column(marks.next(), first, tail, colour);
        }
        w_.raw('\n');

        // Message row.
        write_row_margin();
        ColumnWidths bends(bytes, tab_width_);
        for (std::size_t c = 0; c < columns; ++c) {
            std::string_view first = " ", tail = " ";
            if (c == p.anchor) {
                first = glyphs_.bend;
                tail = glyphs_.horizontal;
            } else if (c > p.anchor) {
                first = tail = glyphs_.horizontal;
            }
            write_column(bends.next(), first, tail, colour);
        }
        w_.raw(' ');
        w_.raw(label.message);
        w_.raw('\n');
    }

    void write_column(unsigned width, std::string_view first, std::string_view tail,
                      std::optional<Colour> colour) {
        if (width == 0) return;
        w_.glyph(colour, first);
        for (unsigned i = 1; i < width; ++i) w_.glyph(colour, tail);
    }

    // The line up to its last character that is not white space: a tab as the spaces of its
    // width, other white space as one space, every other character as it is.
    void write_source(std::string_view bytes, const Placement& p, std::optional<Colour> colour) {
        std::size_t shown_bytes = 0;
        for (std::size_t i = 0; i < bytes.size();) {
            const unicode::Decoded d = unicode::decode_at(bytes, i);
            i += d.length;
            if (!unicode::is_white_space(d.code_point)) shown_bytes = i;
        }
        std::size_t k = 0;
        for (std::size_t i = 0; i < shown_bytes; ++k) {
            const unicode::Decoded d = unicode::decode_at(bytes, i);
            const std::optional<Colour> c =
                (k >= p.start && k < p.end) ? colour : std::optional<Colour>(unmarked_source_colour);
            if (d.code_point == U'\t') {
                const unsigned width = char_width(d.code_point, k, tab_width_);
                for (unsigned n = 0; n < width; ++n) w_.painted(c, " ");
            } else if (unicode::is_white_space(d.code_point)) {
                w_.painted(c, " ");
            } else {
                w_.painted(c, bytes.substr(i, d.length));
            }
            i += d.length;
        }
    }

    const ErrorReport& report_;
    const SourceLines& lines_;
    const Glyphs& glyphs_;
    unsigned tab_width_;
    bool colour_;
    Writer w_;
    std::size_t number_width_ = 1;
};

}  // namespace

std::string render_report(const ErrorReport& report, const SourceLines& lines, bool colour) {
    std::string out;
    if (lines.lines.empty()) {
        // Lines made by split_lines always hold one line at least; keep a bare report sound too.
        SourceLines fallback = split_lines(lines.text);
        Layout(report, fallback, colour, out).write(out);
        return out;
    }
    Layout(report, lines, colour, out).write(out);
    return out;
}

}  // namespace vedra::diagnostics
