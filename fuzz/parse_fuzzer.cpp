// Fuzz harness for the grammars and the reports of failed parses.
//
// For any UTF-8 input: each grammar either gives a value whose text form parses back to an equal
// value, or a failure record that lies inside the text and renders as a report, plain and in colour,
// the coloured one being the plain one with colour sequences added.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "diagnostics/report.hpp"
#include "package/version/grammar.hpp"
#include "unicode/utf8.hpp"

namespace {

using namespace vedra;
using namespace vedra::version;

void require(bool condition) {
    if (!condition) std::abort();
}

// The text without its colour sequences (ESC [ ... m).
std::string without_colour(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\x1b') {
            out += text[i];
            continue;
        }
        i = text.find('m', i);
        require(i != std::string_view::npos);
    }
    return out;
}

void check_failure(Kind kind, std::string_view text, const ParseFailure& failure) {
    require(failure.start <= failure.end && failure.end <= text.size());
    require(!failure.expected.empty());
    require(failure.found.has_value() == (failure.start < text.size()));
    const std::string plain = diagnostics::parse_failure_error(kind, text, failure, false);
    const std::string coloured = diagnostics::parse_failure_error(kind, text, failure, true);
    require(plain.starts_with("Error: \n"));
    require(coloured.starts_with("\x1b[31mError:\x1b[0m \n"));
    require(unicode::is_valid_utf8(plain) && unicode::is_valid_utf8(coloured));
    // Colour only adds sequences, and stays cheap: one pair per run of one colour. (A text with an
    // escape character of its own cannot be told apart from the sequences.)
    if (text.find('\x1b') == std::string_view::npos) require(without_colour(coloured) == plain);
    require(coloured.size() <= plain.size() + 256);
}

template <class T, class Parse>
void round_trip(Kind kind, std::string_view text, Parse parse) {
    Parsed<T> parsed = parse(text);
    if (!parsed.ok()) {
        check_failure(kind, text, parsed.failure());
        return;
    }
    const std::string printed = text_form(parsed.value());
    Parsed<T> again = parse(printed);
    require(again.ok());
    require(again.value() == parsed.value());
    require(debug_form(again.value()) == debug_form(parsed.value()));
    require((again.value() <=> parsed.value()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!unicode::is_valid_utf8(text)) return -1;  // the module only ever parses UTF-8
    round_trip<SemVer>(Kind::semver, text, parse_semver);
    round_trip<DotSeparated>(Kind::dot_separated, text, parse_dot_separated);
    round_trip<Other>(Kind::other, text, parse_other);
    round_trip<Version>(Kind::version, text, parse_version);

    // What the Version grammar accepts, its own grammar for that kind accepts too, with the same value.
    Parsed<Version> version = parse_version(text);
    if (version.ok()) {
        std::visit(
            [&](const auto& held) {
                using Held = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<Held, SemVer>) {
                    auto alone = parse_semver(text);
                    require(alone.ok() && alone.value() == held);
                } else if constexpr (std::is_same_v<Held, DotSeparated>) {
                    auto alone = parse_dot_separated(text);
                    require(alone.ok() && alone.value() == held);
                } else {
                    auto alone = parse_other(text);
                    require(alone.ok() && alone.value() == held);
                }
            },
            version.value().value);
    }
    return 0;
}
