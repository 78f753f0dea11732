// Lays a report out as text. One walk over the line writes the source row and measures the
// columns before the label's start, which both rows below draw as blanks; only the few columns
// from the label's start on are drawn one by one.
#include "diagnostics/layout.hpp"

#include <algorithm>

#include "diagnostics/style.hpp"
#include "unicode/properties.hpp"
#include "unicode/utf8.hpp"

namespace vedra::diagnostics {

namespace {

constexpr unsigned tab_width = 4;

// A character of the line as the report shows it.
struct Character {
    std::size_t length;  // in bytes
    unsigned width;      // in columns, as shown: a picture takes one
    bool white_space;
    Picture picture;     // what is shown in its place, if it is not shown as it is
};

// The character that begins at byte `at` of `line` and stands at character index `k` there, when
// the character at fault begins at byte `fault`.
Character character_at(std::string_view line, std::size_t at, std::size_t k, std::size_t fault) noexcept {
    const auto byte = static_cast<unsigned char>(line[at]);
    if (byte < 0x80) {
        if (byte == '\t') return {1, tab_width - static_cast<unsigned>(k % tab_width), true, {}};
        const bool white_space = byte == ' ' || (byte >= '\n' && byte <= '\r');
        return {1, 1, white_space, control_picture(byte)};
    }
    const unicode::Decoded d = unicode::decode_at(line, at);
    const unicode::DisplayProperties p = unicode::display_properties(d.code_point);
    if (p.white_space) return {d.length, 1, true, {}};
    const Picture picture = picture_in_line(line, at, d.code_point, d.length, fault);
    return {d.length, picture.empty() ? p.width : 1, false, picture};
}

// Printable ASCII other than the space: shown as it is, one column wide. Most lines are made of
// nothing else, so the source row takes such characters in runs.
constexpr bool is_graphic_ascii(unsigned char byte) noexcept { return byte > ' ' && byte < 0x7F; }

// Widths of the columns of a line from a given character on; a column past the end of the line
// is one wide.
class ColumnWidths {
public:
    ColumnWidths(std::string_view line, std::size_t at, std::size_t column, std::size_t fault) noexcept
        : line_(line), at_(at), column_(column), fault_(fault) {}

    unsigned next() noexcept {
        const std::size_t k = column_++;
        if (at_ >= line_.size()) return 1;
        const Character c = character_at(line_, at_, k, fault_);
        at_ += c.length;
        return c.width;
    }

private:
    std::string_view line_;
    std::size_t at_;
    std::size_t column_;
    std::size_t fault_;
};

// Where the label's span begins, as the rows under the line need it.
struct LabelStart {
    std::size_t blank_width;  // total width of the columns before it
    std::size_t byte;         // its character's first byte in the line; the line's size past its end
};

// The source row: the line up to its last character that is not white space, a tab as the spaces
// of its width, other white space as one space, a character that has a picture (model.hpp) as its
// picture, one column wide, every other character as it is; characters inside
// the label's span in the label's colour, the others in the unmarked colour. White space is owed
// until a shown character follows it, so trailing white space is never written.
class SourceRow {
public:
    SourceRow(PaintedText& text, std::string_view line, std::size_t fault) noexcept
        : text_(text), line_(line), fault_(fault) {}

    // Writes the characters from the current one up to character index `stop` (or the end of the
    // line) as region `region` (0 before the span, 1 inside it, 2 after it) and returns the
    // total width of their columns.
    std::size_t write(std::size_t stop, std::size_t region) {
        region_ = region;
        // The line's bytes through a pointer of the function's own, which the loops below keep in
        // a register: read through the member, each byte would load the pointer again.
        const char* const bytes = line_.data();
        const std::size_t size = line_.size();
        const auto byte_at = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
        std::size_t width = 0;
        while (at_ < size && k_ < stop) {
            const std::size_t most = std::min(size - at_, stop - k_);  // characters left, at most
            std::size_t n = 0;
            if (is_graphic_ascii(byte_at(at_))) {
                pay_owed();
                do ++n;
                while (n < most && is_graphic_ascii(byte_at(at_ + n)));
                width += n;
            } else if (byte_at(at_) == ' ' || byte_at(at_) == '\t') {
                write_run();
                std::size_t spaces = 0;
                do spaces += byte_at(at_ + n) == ' ' ? 1 : tab_width - (k_ + n) % tab_width;
                while (++n < most && (byte_at(at_ + n) == ' ' || byte_at(at_ + n) == '\t'));
                owe(spaces, at_ + n);
                width += spaces;
            } else {
                const Character c = character_at(line_, at_, k_, fault_);
                if (c.white_space) {
                    write_run();
                    owe(c.width, at_ + c.length);
                } else {
                    pay_owed();
                    if (!c.picture.empty()) {
                        write_run();
                        text_.painted(colours_[region_], c.picture.text());
                        run_ = at_ + c.length;
                    }
                }
                at_ += c.length;
                ++k_;
                width += c.width;
                continue;
            }
            at_ += n;
            k_ += n;
        }
        write_run();
        return width;
    }

    [[nodiscard]] std::size_t byte() const noexcept { return at_; }
    [[nodiscard]] std::size_t characters() const noexcept { return k_; }

private:
    // The shown characters not written yet.
    void write_run() {
        if (at_ == run_) return;
        text_.painted(colours_[region_], line_.substr(run_, at_ - run_));
        run_ = at_;
    }

    // White space that ends before byte `next`: written only if a shown character follows.
    void owe(std::size_t spaces, std::size_t next) noexcept {
        owed_[region_] += spaces;
        owing_ = true;
        run_ = next;
    }

    // A shown character follows: the white space before it is written after all.
    void pay_owed() {
        if (!owing_) return;
        for (std::size_t r = 0; r < 3; ++r) text_.painted_spaces(colours_[r], owed_[r]);
        owed_[0] = owed_[1] = owed_[2] = 0;
        owing_ = false;
    }

    // The colour of each region.
    static constexpr Colour colours_[3] = {unmarked_source_colour, label_colour,
                                           unmarked_source_colour};

    PaintedText& text_;
    std::string_view line_;
    std::size_t fault_;
    std::size_t region_ = 0;
    std::size_t at_ = 0;          // the current character's first byte
    std::size_t k_ = 0;           // its character index
    std::size_t run_ = 0;         // first byte of the shown characters not written yet
    std::size_t owed_[3] = {};    // spaces not written yet, by region
    bool owing_ = false;
};

LabelStart write_source_row(PaintedText& text, const ErrorReport& report) {
    const ReportLabel& label = report.label;
    SourceRow row(text, report.line, report.fault);
    LabelStart start{row.write(label.start, 0), 0};
    // Columns past the end of the line are one wide.
    start.blank_width += label.start - std::min(label.start, row.characters());
    start.byte = row.byte();
    row.write(label.end, 1);
    row.write(static_cast<std::size_t>(-1), 2);
    return start;
}

// A glyph of the mark or message row, in the label's colour; a blank is never painted.
void write_glyph(PaintedText& text, std::string_view glyph) {
    if (glyph == " ")
        text.plain(glyph);
    else
        text.painted(label_colour, glyph);
}

// What one column of a row draws: its first glyph, then its tail glyph over the rest of its width.
struct ColumnGlyphs {
    std::string_view first;
    std::string_view tail;
};

inline constexpr ColumnGlyphs blank_column{" ", " "};

// A mark or message row: its margin, " ", then "  │" painted as one, then " "; blanks under the
// columns before the span; then the columns from the span's start to two past its end as
// `glyphs_of(column)` draws them. A column of no width draws nothing.
template <class GlyphsOf>
void write_row(PaintedText& text, const ErrorReport& report, const LabelStart& start,
               GlyphsOf glyphs_of) {
    text.plain(" ");
    text.painted(row_margin_colour, "  ");
    text.painted(row_margin_colour, glyphs.vertical);
    text.plain(" ");
    text.plain_spaces(start.blank_width);

    const ReportLabel& label = report.label;
    ColumnWidths widths(report.line, start.byte, label.start, report.fault);
    for (std::size_t c = label.start; c < label.end + 2; ++c) {
        const unsigned width = widths.next();
        if (width == 0) continue;
        const ColumnGlyphs column = glyphs_of(c);
        write_glyph(text, column.first);
        for (unsigned i = 1; i < width; ++i) write_glyph(text, column.tail);
    }
}

// Enough room for the whole text, so that it is written without moving: a tab widens to at most
// four spaces, a control character to a picture of three bytes, a character of two bytes (a C1
// control, a format character, an unassigned code point, a combining mark at fault) to a picture of
// three, and any other character to no more columns than it has bytes; a glyph takes three bytes;
// a report holds at most sixteen painted runs.
std::size_t size_bound(const ErrorReport& report, bool colour) {
    const std::string_view line = report.line;
    // Bytes widen by 3 (a tab), 2 (another C0 control, DEL) or 1 (the first of two), summed in
    // blocks that a byte-wide sum holds, so that the compiler can count many bytes at once.
    std::size_t widened = 0;
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t stop = std::min(line.size(), i + 64);
        unsigned char block = 0;
        for (; i < stop; ++i) {
            const auto byte = static_cast<unsigned char>(line[i]);
            const bool control = byte < 0x20 || byte == 0x7F;
            const bool one_more = byte == '\t' || (byte >= 0xC2 && byte < 0xE0);
            block = static_cast<unsigned char>(block + 2 * control + one_more);
        }
        widened += block;
    }
    const std::size_t shown = line.size() + widened;
    const std::size_t marked = 4 * (report.label.end - report.label.start + 2);
    return 200 + report.source_name.size() + shown + 2 * (shown + 3 * marked) +
           report.label.message.size() + (colour ? 16 * 16 : 0);
}

}  // namespace

std::string render_report(const ErrorReport& report, bool colour) {
    const ReportLabel& label = report.label;
    std::string out;
    PaintedText text(out, colour, size_bound(report, colour));

    // Headline.
    text.painted(headline_colour, "Error:");
    text.plain(" \n");

    // Reference line; the line number is always 1, so its margin is three columns wide.
    text.plain("   ");
    text.painted(frame_colour, glyphs.top_left);
    text.painted(frame_colour, glyphs.horizontal);
    text.painted(frame_colour, glyphs.open_bracket);
    text.plain(" ");
    text.plain(report.source_name);
    text.plain(":1:");
    text.plain_decimal(label.start + 1);
    text.plain(" ");
    text.painted(frame_colour, glyphs.close_bracket);
    text.plain("\n");

    // Margin line.
    text.plain("   ");
    text.painted(frame_colour, glyphs.vertical);
    text.plain("\n");

    // Source line.
    text.plain(" ");
    text.painted(frame_colour, "1 ");
    text.painted(frame_colour, glyphs.vertical);
    text.plain(" ");
    const LabelStart start = write_source_row(text, report);
    text.plain("\n");

    // Mark row: the mark under the anchor, the underline under the rest of the span.
    const std::size_t anchor = label.start + (label.end - label.start) / 2;
    write_row(text, report, start, [&](std::size_t c) -> ColumnGlyphs {
        if (c == anchor)
            return label.start == label.end ? ColumnGlyphs{glyphs.vertical, " "}
                                            : ColumnGlyphs{glyphs.mark, glyphs.horizontal};
        if (c < label.end) return {glyphs.horizontal, glyphs.horizontal};
        return blank_column;
    });
    text.plain("\n");

    // Message row: the bend under the anchor and a bar from there on, then the message.
    write_row(text, report, start, [&](std::size_t c) -> ColumnGlyphs {
        if (c < anchor) return blank_column;
        if (c == anchor) return {glyphs.bend, glyphs.horizontal};
        return {glyphs.horizontal, glyphs.horizontal};
    });
    text.plain(" ");
    text.plain(label.message);
    text.plain("\n");

    // Closing line.
    for (int i = 0; i < 3; ++i) text.painted(frame_colour, glyphs.horizontal);
    text.painted(frame_colour, glyphs.closing);
    text.plain("\n");
    text.finish();
    return out;
}

}  // namespace vedra::diagnostics
