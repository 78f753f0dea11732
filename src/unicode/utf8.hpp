// UTF-8 decoding and encoding of single characters.
//
// Texts handed in from Python are always well-formed UTF-8. The decoder is nevertheless total: a
// malformed or truncated sequence decodes as U+FFFD with a length of one byte, so that no reader
// ever steps outside the text or stops inside a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vedra::unicode {

struct Decoded {
    char32_t code_point;
    std::uint8_t length;  // bytes taken, 1 to 4
};

inline constexpr char32_t replacement_character = 0xFFFD;

// Decodes the character that starts at byte `at`; `at` must be less than `text.size()`.
[[nodiscard]] inline Decoded decode_at(std::string_view text, std::size_t at) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t b0 = byte(at);
    if (b0 < 0x80) return {b0, 1};
    const std::size_t left = text.size() - at;
    const auto cont = [&](std::size_t i) { return (byte(at + i) & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (left >= 2 && cont(1)) return {char32_t((b0 & 0x1F) << 6 | (byte(at + 1) & 0x3F)), 2};
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left >= 3 && cont(1) && cont(2)) {
            const char32_t cp = char32_t((b0 & 0x0F) << 12 | (byte(at + 1) & 0x3F) << 6 |
                                         (byte(at + 2) & 0x3F));
            if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) return {cp, 3};
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left >= 4 && cont(1) && cont(2) && cont(3)) {
            const char32_t cp = char32_t((b0 & 0x07) << 18 | (byte(at + 1) & 0x3F) << 12 |
                                         (byte(at + 2) & 0x3F) << 6 | (byte(at + 3) & 0x3F));
            if (cp >= 0x10000 && cp <= 0x10FFFF) return {cp, 4};
        }
    }
    return {replacement_character, 1};
}

// Appends the UTF-8 encoding of `cp` (a Unicode scalar value) to `out`.
inline void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// True when `text` is well-formed UTF-8.
[[nodiscard]] inline bool is_valid_utf8(std::string_view text) noexcept {
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decode_at(text, i);
        if (d.code_point == replacement_character && d.length == 1) {
            // A real U+FFFD takes three bytes; a one-byte result is a decoding error.
            return false;
        }
        i += d.length;
    }
    return true;
}

}  // namespace vedra::unicode
