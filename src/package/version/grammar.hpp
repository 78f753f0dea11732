// The four grammars: version text to a value, or the record of why the text was refused.
//
//   SemVer        [v] integer "." integer "." integer ["-" list] ["+" list]
//   DotSeparated  list, parts of ASCII letters, digits and hyphens joined by single dots
//   Other         one Unicode identifier
//   Version       the first of SemVer, DotSeparated and Other that accepts the whole text
//
// Each grammar reads the whole text: what it accepts is followed by the end of the input.
#pragma once

#include <string_view>
#include <type_traits>

#include "parsed.hpp"
#include "version.hpp"

namespace vedra::version {

[[nodiscard]] Parsed<SemVer> parse_semver(std::string_view text);
[[nodiscard]] Parsed<DotSeparated> parse_dot_separated(std::string_view text);
[[nodiscard]] Parsed<Other> parse_other(std::string_view text);
[[nodiscard]] Parsed<Version> parse_version(std::string_view text);

// The grammar of each value type, for code that is generic over them: parse<SemVer>(text) is
// parse_semver(text).
template <class T>
[[nodiscard]] Parsed<T> parse(std::string_view text) {
    if constexpr (std::is_same_v<T, SemVer>) {
        return parse_semver(text);
    } else if constexpr (std::is_same_v<T, DotSeparated>) {
        return parse_dot_separated(text);
    } else if constexpr (std::is_same_v<T, Other>) {
        return parse_other(text);
    } else {
        static_assert(std::is_same_v<T, Version>, "a version value type");
        return parse_version(text);
    }
}

}  // namespace vedra::version
