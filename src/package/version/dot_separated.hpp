// DotSeparated: a list of texts, written with dots between them (1.2.3.4, 2024.05, r1.beta-2).
// Order: the lists element by element as byte strings, a proper prefix being less.
#pragma once

#include <compare>
#include <string>

#include "text.hpp"

namespace vedra::version {

struct DotSeparated {
    TextList parts;

    friend bool operator==(const DotSeparated&, const DotSeparated&) = default;
    friend std::strong_ordering operator<=>(const DotSeparated&, const DotSeparated&) = default;
};

void write_text(std::string& out, const DotSeparated& v);   // 1.2.3
void write_debug(std::string& out, const DotSeparated& v);  // DotSeparated { parts: [...] }

}  // namespace vedra::version
