// SemVer: three unsigned 32-bit numbers, an optional pre-release list and an optional build list.
//
// Text:  [v] major "." minor "." patch ["-" list] ["+" list]
// Order: major, minor, patch as numbers, then the pre-release list (absent is greater than present);
//        the build list takes no part in equality or ordering.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "lexical.hpp"
#include "parsed.hpp"
#include "text.hpp"

namespace vedra::version {

struct SemVer {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;
    OptionalTextList rc;    // pre-release identifiers
    OptionalTextList meta;  // build-metadata identifiers

    friend bool operator==(const SemVer& a, const SemVer& b) noexcept;
    friend std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) noexcept;
};

void write_text(std::string& out, const SemVer& v);   // 1.0.0-alpha.1+build
void write_debug(std::string& out, const SemVer& v);  // SemVer { major: 1, ... }

[[nodiscard]] Parsed<SemVer> parse_semver(std::string_view text);
// The grammar run on a caller's state (a ParseState or a QuickState), through the end-of-input
// test. `out` is a default value on entry and holds the parsed value on success.
template <class State>
[[nodiscard]] bool parse_semver_on(State& state, SemVer& out);

}  // namespace vedra::version
