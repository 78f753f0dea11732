// The fixed texts of the module's Python surface (verbatim.def): a constant for each, for the
// bindings' C++ code, and the table of all of them by name, for the C interface, through which the
// layer that cffi loads reads them.
#pragma once

#include <string_view>

namespace vedra::verbatim {

#define VEDRA_TEXT(name, text) inline constexpr const char* name = text;
#include "surface/verbatim.def"
#undef VEDRA_TEXT

struct NamedText {
    std::string_view name;
    const char* text;
};

inline constexpr NamedText named_texts[] = {
#define VEDRA_TEXT(name, text) {#name, name},
#include "surface/verbatim.def"
#undef VEDRA_TEXT
};

// The text called `name`, or null when there is none.
[[nodiscard]] constexpr const char* text_named(std::string_view name) noexcept {
    for (const NamedText& entry : named_texts) {
        if (entry.name == name) return entry.text;
    }
    return nullptr;
}

}  // namespace vedra::verbatim
