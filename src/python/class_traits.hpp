// What a class of `vedra.package.version` is made of: a traits type per class (in the class's own
// file: version.cpp, semver.cpp, dot_separated.cpp, other.cpp), which the generic constructor
// (constructor.hpp), properties (properties.hpp) and class object (class_object.hpp) read. Each
// binds the class's entry in the surface table (surface/classes.hpp), which the layer for cffi
// reads too, to the value type that an instance holds. A traits type holds:
//
//   text     a `ClassText`: the value an instance holds (it decides the grammar of a text
//            argument), "builtins." and the class name, and the class docstring
//   fields   a tuple of `Field`s, one per field of the table's entry, each bound to its member of
//            the value: the properties, and the keywords of the keyword form in the order they
//            are read; a class without fields (Version) has no keyword form
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "package/version/text.hpp"
#include "surface/classes.hpp"

namespace vedra::python {

using surface::Absent;

// The class's own words: the value an instance holds, its full type name and its docstring.
template <class V>
struct ClassText {
    using Value = V;
    const char* type_name;
    const char* doc;

    // `full_name` is "builtins." and the class name of the table's entry `definition`, whose
    // instances hold a `V`; anything else does not compile.
    consteval ClassText(const char* full_name, const surface::ClassDef& definition)
        : type_name(full_name), doc(definition.doc) {
        const std::string_view name(full_name);
        if (!name.starts_with("builtins.") || name.substr(9) != definition.name)
            throw "the type name is not \"builtins.\" and the class name";
        if (definition.kind != version::kind_of<V>()) throw "the class's instances hold another kind";
    }
};

// The value an instance of the class holds.
template <class Class>
using ValueOf = typename decltype(Class::text)::Value;

template <class MemberPointer>
struct MemberOf;
template <class Owner_, class Type_>
struct MemberOf<Type_ Owner_::*> {
    using Owner = Owner_;
    using Type = Type_;
};

// The field type of the table that a member of each type is.
template <class T>
inline constexpr surface::FieldType field_type_of = surface::FieldType::number;
template <>
inline constexpr surface::FieldType field_type_of<std::string> = surface::FieldType::text;
template <>
inline constexpr surface::FieldType field_type_of<version::TextList> = surface::FieldType::text_list;
template <>
inline constexpr surface::FieldType field_type_of<version::OptionalTextList> =
    surface::FieldType::optional_text_list;

// A field of the table bound to its member of the value: seen from Python as a property and, in
// the keyword form, as a keyword, both under `name`; `doc` is the property's docstring. Its
// conversions are those of its type (conversions.hpp).
template <auto Member>
struct Field {
    using Owner = typename MemberOf<decltype(Member)>::Owner;
    using Type = typename MemberOf<decltype(Member)>::Type;
    static constexpr auto member = Member;
    static_assert(field_type_of<Type> != surface::FieldType::number || std::is_same_v<Type, std::uint32_t>);

    const char* name;
    Absent absent;
    const char* doc;

    // A member whose type is not the field's does not compile.
    consteval explicit Field(const surface::FieldDef& definition)
        : name(definition.name), absent(definition.absent), doc(definition.doc) {
        if (definition.type != field_type_of<Type>) throw "the member's type is not the field's";
    }
};

template <const surface::ClassDef& Entry, auto... Members, std::size_t... I>
consteval auto bind_fields_in_order(std::index_sequence<I...>) {
    return std::tuple<Field<Members>...>{Field<Members>(Entry.fields[I])...};
}

// The fields of the table's entry `Entry`, bound in order to `Members`, one for each.
template <const surface::ClassDef& Entry, auto... Members>
consteval auto bind_fields() {
    if (Entry.fields.size() != sizeof...(Members)) throw "a member for each field, in order";
    return bind_fields_in_order<Entry, Members...>(std::index_sequence_for<decltype(Members)...>());
}

// The class name: the type name without "builtins.".
template <class Class>
inline constexpr const char* class_name =
    Class::text.type_name + std::char_traits<char>::length("builtins.");

template <class Class>
inline constexpr std::size_t field_count =
    std::tuple_size_v<std::remove_cv_t<decltype(Class::fields)>>;

template <class Class>
inline constexpr bool has_keyword_form = field_count<Class> > 0;

template <class Class, std::size_t I>
using FieldAt = std::tuple_element_t<I, std::remove_cv_t<decltype(Class::fields)>>;

}  // namespace vedra::python
