// Version: exactly one of SemVer, DotSeparated or Other. Given text, the first of the three
// grammars, in that order, that accepts the whole text decides the kind.
// Order: the kind first (SemVer < DotSeparated < Other), then the held values.
#pragma once

#include <compare>
#include <string>
#include <type_traits>
#include <variant>

#include "dot_separated.hpp"
#include "other.hpp"
#include "semver.hpp"

namespace vedra::version {

enum class Kind : unsigned char { semver, dot_separated, other, version };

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

    // Equality and order as the variant's own: by kind in the order of the alternatives, then by
    // the values. Not the variant's own operators: libc++ runs them through a table of functions,
    // and an indirect call at every comparison slows a sort.
    friend bool operator==(const Version& a, const Version& b) noexcept {
        const std::size_t kind = a.value.index();
        if (kind != b.value.index()) return false;
        return same_kind(kind, a, b, [](const auto& x, const auto& y) { return x == y; }, true);
    }
    friend std::strong_ordering operator<=>(const Version& a, const Version& b) noexcept {
        const std::size_t kind = a.value.index();
        const std::size_t other = b.value.index();
        // A valueless variant (index npos) orders before every value, as the variant has it.
        if (kind != other) return kind + 1 <=> other + 1;
        return same_kind(kind, a, b, [](const auto& x, const auto& y) { return x <=> y; },
                         std::strong_ordering::equal);
    }

private:
    // `compare` of the two values, both of `kind`; `valueless` when neither holds one. SemVer, the
    // kind most values hold, is compared in place; the others in a call of their own, so that
    // comparing two SemVers saves no registers for them.
    template <class Compare, class Result>
    [[gnu::always_inline]] static Result same_kind(std::size_t kind, const Version& a,
                                                   const Version& b, Compare compare,
                                                   Result valueless) {
        if (kind == 0) return compare(*std::get_if<0>(&a.value), *std::get_if<0>(&b.value));
        return other_kinds(kind, a, b, compare, valueless);
    }
    template <class Compare, class Result>
    [[gnu::noinline]] static Result other_kinds(std::size_t kind, const Version& a, const Version& b,
                                                Compare compare, Result valueless) {
        static_assert(std::variant_size_v<decltype(value)> == 3);
        switch (kind) {
            case 1: return compare(*std::get_if<1>(&a.value), *std::get_if<1>(&b.value));
            case 2: return compare(*std::get_if<2>(&a.value), *std::get_if<2>(&b.value));
            default: return valueless;
        }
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
