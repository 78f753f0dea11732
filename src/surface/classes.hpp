// The four classes of `vedra.package.version` as Python sees them, in one table that both bindings
// read: each class's name, the kind of value it holds, its docstring, and its fields. A field is a
// property and, in the keyword form, a keyword, both under its name; the fields' order is the order
// in which the keyword form reads them. The conversions a field takes follow from its type.
#pragma once

#include <span>

#include "package/version/version.hpp"
#include "surface/verbatim.hpp"

namespace vedra::surface {

// What a field holds, and so how a value of Python is converted into it.
enum class FieldType : unsigned char {
    number,              // an int from 0 to 4294967295, or an object with __index__
    text,                // a `str`
    text_list,           // a sequence of `str`, not a `str` itself
    optional_text_list,  // the same, or None for the absent list
};

// What the keyword form does when a field's keyword is absent.
enum class Absent : unsigned char {
    missing_required,  // TypeError "Missing required keyword argument '<name>'"
    invalid_input,     // ValueError "invalid input to argument '<name>'"
    left_empty,        // the field keeps its empty default (an absent list)
};

struct FieldDef {
    const char* name;
    FieldType type;
    Absent absent;
    const char* doc;  // the property's docstring
};

struct ClassDef {
    const char* name;
    version::Kind kind;  // the value an instance holds, and the grammar of a text argument
    const char* doc;     // the text signature, "--", an empty line, the documentation
    std::span<const FieldDef> fields;  // none: no properties and no keyword form (Version)
};

inline constexpr FieldDef semver_fields[] = {
    {"major", FieldType::number, Absent::missing_required, verbatim::major_doc},
    {"minor", FieldType::number, Absent::missing_required, verbatim::minor_doc},
    {"patch", FieldType::number, Absent::missing_required, verbatim::patch_doc},
    // Absent, or None: no pre-release list, no build list.
    {"rc", FieldType::optional_text_list, Absent::left_empty, verbatim::rc_doc},
    {"meta", FieldType::optional_text_list, Absent::left_empty, verbatim::meta_doc},
};
inline constexpr FieldDef dot_separated_fields[] = {
    {"parts", FieldType::text_list, Absent::invalid_input, verbatim::parts_doc},
};
inline constexpr FieldDef other_fields[] = {
    {"value", FieldType::text, Absent::invalid_input, verbatim::value_doc},
};

inline constexpr ClassDef version_class{"Version", version::Kind::version, verbatim::version_doc, {}};
inline constexpr ClassDef semver_class{"SemVer", version::Kind::semver, verbatim::semver_doc,
                                        semver_fields};
inline constexpr ClassDef dot_separated_class{"DotSeparated", version::Kind::dot_separated,
                                               verbatim::dot_separated_doc, dot_separated_fields};
inline constexpr ClassDef other_class{"Other", version::Kind::other, verbatim::other_doc,
                                       other_fields};

// In the order of `version::Kind`.
inline constexpr const ClassDef* classes[] = {&semver_class, &dot_separated_class, &other_class,
                                               &version_class};

}  // namespace vedra::surface
