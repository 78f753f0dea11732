// Version: exactly one of SemVer, DotSeparated or Other. Given text, the first of the three
// grammars, in that order, that accepts the whole text decides the kind.
// Order: the kind first (SemVer < DotSeparated < Other), then the held values.
#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "dot_separated.hpp"
#include "other.hpp"
#include "semver.hpp"

namespace vedra::version {

enum class Kind : unsigned char { semver, dot_separated, other, version };

// The name that reports give the text of each kind.
[[nodiscard]] std::string_view source_name(Kind kind) noexcept;

struct Version;

// The kind of each value type, for code that is generic over them.
template <class T>
[[nodiscard]] constexpr Kind kind_of() noexcept {
    if constexpr (std::is_same_v<T, SemVer>) {
        return Kind::semver;
    } else if constexpr (std::is_same_v<T, DotSeparated>) {
        return Kind::dot_separated;
    } else if constexpr (std::is_same_v<T, Other>) {
        return Kind::other;
    } else {
        static_assert(std::is_same_v<T, Version>, "a version value type");
        return Kind::version;
    }
}

struct Version {
    std::variant<SemVer, DotSeparated, Other> value;

    [[nodiscard]] Kind kind() const noexcept { return static_cast<Kind>(value.index()); }

    friend bool operator==(const Version&, const Version&) = default;
    friend std::strong_ordering operator<=>(const Version& a, const Version& b) noexcept {
        return a.value <=> b.value;
    }
};

void write_text(std::string& out, const Version& v);   // the held value's text
void write_debug(std::string& out, const Version& v);  // Version:: + the held value's debug form

// Convenience forms of write_text and write_debug.
template <class T>
[[nodiscard]] std::string text_form(const T& v) {
    std::string out;
    write_text(out, v);
    return out;
}
template <class T>
[[nodiscard]] std::string debug_form(const T& v) {
    std::string out;
    write_debug(out, v);
    return out;
}

}  // namespace vedra::version
