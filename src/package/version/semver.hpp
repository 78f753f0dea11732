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

    // Inline: sorting compares values millions of times, mostly deciding on the numbers alone.
    friend bool operator==(const SemVer& a, const SemVer& b) noexcept {
        if (a.major != b.major || a.minor != b.minor || a.patch != b.patch) return false;
        return pre_releases_equal(a.rc, b.rc);
    }
    friend std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) noexcept {
        if (a.major != b.major) return a.major <=> b.major;
        if (a.minor != b.minor) return a.minor <=> b.minor;
        if (a.patch != b.patch) return a.patch <=> b.patch;
        return compare_pre_releases(a.rc, b.rc);
    }

private:
    // The pre-release lists of two versions with the same numbers.
    [[nodiscard]] static bool pre_releases_equal(const OptionalTextList& a,
                                                 const OptionalTextList& b) noexcept {
        if (!a || !b) return a.has_value() == b.has_value();
        return *a == *b;
    }
    [[nodiscard]] static std::strong_ordering compare_pre_releases(
        const OptionalTextList& a, const OptionalTextList& b) noexcept {
        // A version without a pre-release part is greater than the same numbers with one.
        if (!a || !b) return b.has_value() <=> a.has_value();
        return *a <=> *b;
    }
};

void write_text(std::string& out, const SemVer& v);   // 1.0.0-alpha.1+build
void write_debug(std::string& out, const SemVer& v);  // SemVer { major: 1, ... }

}  // namespace vedra::version
