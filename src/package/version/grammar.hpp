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

#include "failure.hpp"
#include "version.hpp"

namespace vedra::version {

// The quick pass, reading straight into `out` (a default value on entry): true when the grammar
// of `T` (SemVer, DotSeparated, Other or Version) accepts `text`, and `out` then holds its value;
// false otherwise, `out` then holding a value of no meaning. The caller that needs to know why
// asks `failure_of`.
template <class T>
[[nodiscard]] bool parse_into(std::string_view text, T& out);

// The recording pass, for a text that `parse_into` refused: the record of why. The two passes
// accept the same texts; should the recording pass accept this one, that is an internal fault.
template <class T>
[[nodiscard]] ParseFailure failure_of(std::string_view text);

}  // namespace vedra::version
