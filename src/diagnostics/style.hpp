// Glyphs and colours of the report, and the process-wide decision whether reports carry colour.
#pragma once

#include <cstdint>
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

inline constexpr Glyphs box_glyphs{"╭", "─", "│", "┬", "╰", "╯", "[", "]"};
inline constexpr Glyphs ascii_glyphs{",", "-", "|", "^", "`", "'", "[", "]"};

// The glyph table that a report's settings choose.
[[nodiscard]] const Glyphs& glyphs_for(bool box_drawing) noexcept;

// A colour: a 256-colour palette index, or the basic red of the headline.
struct Colour {
    enum class Kind : std::uint8_t { red, palette } kind;
    std::uint8_t index;
};

inline constexpr Colour headline_colour{Colour::Kind::red, 0};
inline constexpr Colour frame_colour{Colour::Kind::palette, 246};   // reference, margin, closing
inline constexpr Colour row_margin_colour{Colour::Kind::palette, 240};  // margins of the two rows
inline constexpr Colour unmarked_source_colour{Colour::Kind::palette, 249};

// Appends `element` wrapped in the colour's escape sequences (ESC[...m element ESC[0m).
void paint(std::string& out, Colour colour, std::string_view element);

// The inputs of the colour decision, as read from the environment and standard error.
struct ColourEnvironment {
    std::optional<std::string> clicolor;
    std::optional<std::string> clicolor_force;
    std::optional<std::string> no_color;
    std::optional<std::string> term;
    bool stderr_is_terminal = false;

    [[nodiscard]] static ColourEnvironment read();
};

[[nodiscard]] bool decide_colour(const ColourEnvironment& env) noexcept;

// Decided at the first call in the process and kept for its life.
[[nodiscard]] bool reports_use_colour();

}  // namespace vedra::diagnostics
