// Texts that Python code already sees and may match on.
// They are exact on purpose, odd wording included: change none of them.
#pragma once

namespace vedra::python::verbatim {

// The text-list conversion refusing a `str` (a text is never split into characters).
inline constexpr const char* str_is_not_a_list = "Can't extract `str` to `Vec`";
// The target named when the text conversion refuses an object: "'int' object cannot be
// converted to 'PyString'".
inline constexpr const char* text_target = "PyString";

// A refused shared hold (a read) and a refused exclusive hold (a write).
inline constexpr const char* read_refused = "Already mutably borrowed";
inline constexpr const char* write_refused = "Already borrowed";

// A second `init_tracing`.
inline constexpr const char* trace_dispatcher_already_set =
    "a global default trace dispatcher has already been set";

// The class docstrings: the text signature, a line "--", an empty line and the documentation.
inline constexpr const char* version_doc =
    "Version(*args)\n--\n\nPython wrapper around a [`Version`]";
inline constexpr const char* semver_doc =
    "SemVer(*args, **kwargs)\n--\n\nPython wrapper type for [`SemVer`]";
inline constexpr const char* dot_separated_doc =
    "DotSeparated(*args, **kwargs)\n--\n\nPython wrapper around [`DotSeparated`]";
inline constexpr const char* other_doc =
    "Other(*args, **kwargs)\n--\n\nPython wrapper around the [`Other`] version type";

}  // namespace vedra::python::verbatim
