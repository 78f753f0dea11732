// Unsigned integers as text: plain decimal, no sign, no leading zeros, no grouping.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace vedra {

inline void append_decimal(std::string& out, std::uint64_t number) {
    char digits[20];  // 18446744073709551615
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, result.ptr);
}

}  // namespace vedra
