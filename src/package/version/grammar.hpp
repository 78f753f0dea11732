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

#include "parsed.hpp"
#include "version.hpp"

namespace vedra::version {

// The grammar of value type `T` (SemVer, DotSeparated, Other or Version) run over `text`.
template <class T>
[[nodiscard]] Parsed<T> parse(std::string_view text);

// The four entry points by name.
[[nodiscard]] inline Parsed<SemVer> parse_semver(std::string_view text) {
    return parse<SemVer>(text);
}
[[nodiscard]] inline Parsed<DotSeparated> parse_dot_separated(std::string_view text) {
    return parse<DotSeparated>(text);
}
[[nodiscard]] inline Parsed<Other> parse_other(std::string_view text) {
    return parse<Other>(text);
}
[[nodiscard]] inline Parsed<Version> parse_version(std::string_view text) {
    return parse<Version>(text);
}

// The quick pass alone, reading straight into `out` (a default value on entry): true when the
// grammar accepts `text`, and `out` then holds its value; false otherwise, `out` then holding a
// value of no meaning. The caller that needs to know why asks `failure_of`.
template <class T>
[[nodiscard]] bool parse_into(std::string_view text, T& out);

// The recording pass alone, for a text that `parse_into` refused: the record of why.
template <class T>
[[nodiscard]] ParseFailure failure_of(std::string_view text);

// Each pass alone, for the fuzz harness: whether the grammar of `T` accepts `text` on the quick
// state that records nothing, and on the recording state. `parse` relies on the two agreeing.
template <class T>
[[nodiscard]] bool accepted_by_quick_pass(std::string_view text);
template <class T>
[[nodiscard]] bool accepted_by_recording_pass(std::string_view text);

}  // namespace vedra::version
