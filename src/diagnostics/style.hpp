// How a report looks: its glyphs, its colours, how coloured text is written, and the process-wide
// decision whether reports carry colour at all.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace vedra::diagnostics {

// Every glyph the layout draws, in one table.
struct Glyphs {
    std::string_view top_left;       // reference line corner
    std::string_view horizontal;     // bars and underlines
    std::string_view vertical;       // margins, and the mark of an empty span
    std::string_view mark;           // under the anchor of a non-empty span
    std::string_view bend;           // leads to the label message
    std::string_view closing;        // closing corner
    std::string_view open_bracket;   // around the source reference
    std::string_view close_bracket;
};

inline constexpr Glyphs glyphs{"╭", "─", "│", "┬", "╰", "╯", "[", "]"};

// A colour: a 256-colour palette index, or the basic red of the headline.
struct Colour {
    enum class Kind : std::uint8_t { red, palette } kind;
    std::uint8_t index;

    friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour headline_colour{Colour::Kind::red, 0};
inline constexpr Colour frame_colour{Colour::Kind::palette, 246};   // reference, margin, closing
inline constexpr Colour row_margin_colour{Colour::Kind::palette, 240};  // margins of the two rows
inline constexpr Colour unmarked_source_colour{Colour::Kind::palette, 249};
// The label's (magenta): the marked characters, the mark, the underline, and the bend and bar
// that lead to the message; the message itself is not painted.
inline constexpr Colour label_colour{Colour::Kind::palette, 201};

// Appends text to a string, some of it painted: ESC[<code>m, the text, ESC[0m. Painted pieces of
// one colour that follow each other with nothing unpainted between them share one pair of
// sequences, so a long run of source characters costs one pair, not one per character. Without
// colour every piece is appended as it is.
//
// A report is written in hundreds of short pieces, so each piece is copied straight into room made
// ahead in the string: the capacity is reserved once for the bound its writer gives, and the room
// is filled in steps of at most `step` bytes, so that memory is touched only as the text reaches
// it. `finish` cuts the string to what was written.
class PaintedText {
public:
    static constexpr std::size_t step = 64 * 1024;

    PaintedText(std::string& out, bool colour, std::size_t bound) : out_(out), colour_(colour) {
        const std::size_t used = out_.size();
        out_.reserve(used + bound);
        out_.resize(used + std::min(bound, step));
        next_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }
    PaintedText(const PaintedText&) = delete;
    PaintedText& operator=(const PaintedText&) = delete;

    void plain(std::string_view piece) {
        if (piece.empty()) return;
        if (open_) close();
        put(piece);
    }
    void plain_decimal(std::size_t number) {
        if (open_) close();
        put_decimal(number);
    }
    void plain_spaces(std::size_t count) {
        if (count == 0) return;
        if (open_) close();
        put_spaces(count);
    }
    void painted(Colour colour, std::string_view piece) {
        if (piece.empty()) return;
        if (colour_ && open_ != colour) open(colour);
        put(piece);
    }
    void painted_spaces(Colour colour, std::size_t count) {
        if (count == 0) return;
        if (colour_ && open_ != colour) open(colour);
        put_spaces(count);
    }

    // Closes the last painted run and cuts the string to the text; call once, after the last piece.
    void finish() {
        if (open_) close();
        out_.resize(static_cast<std::size_t>(next_ - out_.data()));
    }

private:
    void open(Colour colour);  // closes the open run first
    void close();

    void put(std::string_view piece) {
        if (static_cast<std::size_t>(end_ - next_) < piece.size()) grow(piece.size());
        std::memcpy(next_, piece.data(), piece.size());
        next_ += piece.size();
    }
    void put_spaces(std::size_t count) {
        if (static_cast<std::size_t>(end_ - next_) < count) grow(count);
        std::memset(next_, ' ', count);
        next_ += count;
    }
    void put_decimal(std::uint64_t number) {
        char digits[20];  // 18446744073709551615
        const auto result = std::to_chars(digits, digits + sizeof digits, number);
        put(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    }
    void grow(std::size_t needed);  // room for `needed` more bytes after the text

    std::string& out_;
    char* next_;  // where the next piece goes in `out_`
    char* end_;   // the end of `out_`: next_ to end_ is room
    bool colour_;
    std::optional<Colour> open_;  // the colour of the run being written, if one is open
};

// Whether reports carry colour: decided at the first call in the process, from the environment
// (CLICOLOR, CLICOLOR_FORCE, NO_COLOR, TERM) and whether standard error is a terminal, and kept
// for the life of the process. `parse_failure_error` (report.hpp) asks it for every message.
[[nodiscard]] bool reports_use_colour();

}  // namespace vedra::diagnostics
