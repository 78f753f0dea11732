// SemVer: three unsigned 32-bit numbers, an optional pre-release list and an optional build list.
// Order: major, minor, patch as numbers, then the pre-release list (absent is greater than present);
//        the build list takes no part in equality or ordering.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "text.hpp"

namespace vedra::version {

// The lists come first so that the numbers end the value, leaving four bytes of tail padding
// that an owner may use (the Python instance keeps its hold state there).
struct SemVer {
    OptionalTextList rc;    // pre-release identifiers
    OptionalTextList meta;  // build-metadata identifiers
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;

    friend bool operator==(const SemVer& a, const SemVer& b) noexcept;
    friend std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) noexcept;
};

void write_text(std::string& out, const SemVer& v);   // 1.0.0-alpha.1+build
void write_debug(std::string& out, const SemVer& v);  // SemVer { major: 1, ... }

}  // namespace vedra::version
