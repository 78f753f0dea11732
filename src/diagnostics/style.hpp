// How a report looks: its glyphs, its colours, how coloured text is written, and the process-wide
// decision whether reports carry colour at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decimal.hpp"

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
// The label's: the marked characters, the mark, the underline and the message (magenta).
inline constexpr Colour label_colour{Colour::Kind::palette, 201};

[[nodiscard]] constexpr Colour palette_colour(std::uint8_t index) noexcept {
    return {Colour::Kind::palette, index};
}

// Appends text to a string, some of it painted: ESC[<code>m, the text, ESC[0m. Painted pieces of
// one colour that follow each other with nothing unpainted between them share one pair of
// sequences, so a long run of source characters costs one pair, not one per character. Without
// colour every piece is appended as it is.
class PaintedText {
public:
    PaintedText(std::string& out, bool colour) noexcept : out_(out), colour_(colour) {}
    PaintedText(const PaintedText&) = delete;
    PaintedText& operator=(const PaintedText&) = delete;

    void plain(std::string_view piece) {
        if (piece.empty()) return;
        if (open_) close();
        out_ += piece;
    }
    void plain_decimal(std::size_t number) {
        if (open_) close();
        append_decimal(out_, number);
    }
    void plain_spaces(std::size_t count) {
        if (count == 0) return;
        if (open_) close();
        out_.append(count, ' ');
    }
    void painted(Colour colour, std::string_view piece) {
        if (piece.empty()) return;
        if (colour_ && open_ != colour) open(colour);
        out_ += piece;
    }
    void painted_spaces(Colour colour, std::size_t count) {
        if (count == 0) return;
        if (colour_ && open_ != colour) open(colour);
        out_.append(count, ' ');
    }

    // Closes the last painted run; call once, after the last piece.
    void finish() {
        if (open_) close();
    }

private:
    void open(Colour colour);  // closes the open run first
    void close();

    std::string& out_;
    bool colour_;
    std::optional<Colour> open_;  // the colour of the run being written, if one is open
};

// Whether reports carry colour: decided at the first call in the process, from the environment
// (CLICOLOR, CLICOLOR_FORCE, NO_COLOR, TERM) and whether standard error is a terminal, and kept
// for the life of the process.
[[nodiscard]] bool reports_use_colour();

}  // namespace vedra::diagnostics
