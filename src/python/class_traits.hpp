// What a class of `vedra.package.version` is made of: a traits type per class (in the class's own
// file: version.cpp, semver.cpp, dot_separated.cpp, other.cpp), which the generic constructor
// (constructor.hpp), properties (properties.hpp) and class object (class_object.hpp) read. A traits
// type holds:
//
//   text     a `ClassText`: the value an instance holds (it decides the grammar of a text
//            argument), "builtins." and the class name, and the class docstring (verbatim.hpp)
//   fields   a tuple of `Field`s: the properties, and the keywords of the keyword form in the
//            order they are read; a class without fields (Version) has no keyword form
#pragma once

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>

namespace vedra::python {

// The class's own words: the value an instance holds, its full type name and its docstring.
template <class V>
struct ClassText {
    using Value = V;
    const char* type_name;
    const char* doc;
};

// The value an instance of the class holds.
template <class Class>
using ValueOf = typename decltype(Class::text)::Value;

// What the keyword form does when a field's keyword is absent.
enum class Absent : unsigned char {
    missing_required,  // TypeError "Missing required keyword argument '<name>'"
    invalid_input,     // ValueError "invalid input to argument '<name>'"
    left_empty,        // the field keeps its empty default
};

template <class MemberPointer>
struct MemberOf;
template <class Owner_, class Type_>
struct MemberOf<Type_ Owner_::*> {
    using Owner = Owner_;
    using Type = Type_;
};

// A field of the value, seen from Python as a property and, in the keyword form, as a keyword,
// both under `name`; `doc` is the property's docstring (verbatim.hpp). Its conversions are those
// of its type (conversions.hpp).
template <auto Member>
struct Field {
    using Owner = typename MemberOf<decltype(Member)>::Owner;
    using Type = typename MemberOf<decltype(Member)>::Type;
    static constexpr auto member = Member;

    const char* name;
    Absent absent;
    const char* doc;
};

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
