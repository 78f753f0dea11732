// Other: one free-form text; as version text, a single Unicode identifier.
// Order: the texts as byte strings.
#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace vedra::version {

struct Other {
    std::string value;

    friend bool operator==(const Other&, const Other&) = default;
    friend std::strong_ordering operator<=>(const Other& a, const Other& b) noexcept {
        return std::string_view(a.value) <=> std::string_view(b.value);
    }
};

void write_text(std::string& out, const Other& v);   // the value itself
void write_debug(std::string& out, const Other& v);  // Other { value: "..." }

}  // namespace vedra::version
