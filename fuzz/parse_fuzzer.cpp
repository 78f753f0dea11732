// Fuzz harness for the grammars and the reports of failed parses.
//
// For any UTF-8 input: each grammar either gives a value whose text form parses back to an equal
// value, or a failure record that lies inside the text and renders as a report, plain and in colour.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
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

void check_failure(Kind kind, std::string_view text, const ParseFailure& failure) {
    require(failure.start <= failure.end && failure.end <= text.size());
    require(!failure.expected.empty());
    require(failure.found.has_value() == (failure.start < text.size()));
    const diagnostics::SourceLines lines = diagnostics::split_lines(text);
    const std::span<const ParseFailure> failures(&failure, 1);
    const diagnostics::ErrorReport report =
        diagnostics::build_error_report(text, failures, source_name(kind), lines);
    for (bool colour : {false, true}) {
        const std::string rendered = diagnostics::render_report(report, lines, colour);
        require(rendered.starts_with(colour ? "\x1b[31mError:" : "Error: "));
        require(rendered.ends_with("\n"));
        require(unicode::is_valid_utf8(rendered));
    }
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
