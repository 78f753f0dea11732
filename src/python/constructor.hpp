// The constructor of the four classes: one set of rules, read from each class's traits.
//
// SemVer, DotSeparated, Other (classes with a keyword form):
//   keywords and positional arguments  TypeError "Constructor expects *args or **kwargs, but not
//                                      both"
//   keywords alone                     the keyword form: each field's keyword in the class's
//                                      order, converted as it is read; then the first key that
//                                      is not a field raises ValueError "'<key>' is an invalid
//                                      keyword argument for <Class>()"; no grammar is applied
//   no argument                        ValueError "<Class>() requires arguments"
//   one argument                       the single-argument form
//   two or more                        InternalFault "not yet implemented"
// Version (no keyword form):
//   any keyword                        TypeError "Version.__new__() got an unexpected keyword
//                                      argument '<first key>'", whatever the argument count
//   not exactly one argument           ValueError "Version() requires arguments"
//   one argument                       the single-argument form
// The single-argument form tries, in this order: a `str` (or subclass), parsed by the class's
// grammar (a refused text raises its report); an instance of the class, copied; for a kind, a
// `Version` holding that kind, whose value is copied (another kind raises TypeError "Expected
// <Class>; found <debug form>"), and for Version, an instance of any of the three kinds; anything
// else raises TypeError "Cannot construct <Class> from type '<type name>'".
//
// Before all of these, a keyword mapping without entries counts as none, and one with a key that
// is not a `str` raises TypeError "keywords must be strings": raised by the interpreter itself when
// it turns a mapping into the names of a vectorcall, and by `new_slot` (below, `CallSnapshot`).
//
// A call of the class reaches these rules through its vectorcall entry (`vectorcall_slot`), which
// takes the arguments as the interpreter holds them; `Class.__new__(Class, ...)` and
// `type.__call__(Class, ...)` reach them through `new_slot`, with a tuple and a mapping, which it
// turns into the same shape once, a snapshot of the call (`CallSnapshot`). So the rules read one
// shape of keywords, fixed for the whole call whatever the conversions' Python code does.
//
// Functions here return null (or an empty optional) with a Python error set on a refusal; they
// may also throw (an internal fault, an allocation failure), which `guarded` turns into a Python
// error.
#pragma once

#include "python/capi.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include "package/version/grammar.hpp"
#include "python/class_traits.hpp"
#include "python/classes.hpp"
#include "python/conversions.hpp"
#include "python/errors.hpp"
#include "python/instance.hpp"
#include "python/owned.hpp"
#include "python/slot_boundary.hpp"
#include "surface/verbatim.hpp"

namespace vedra::python {

// --- the arguments of a call, as the rules read them ---------------------------------------------

// A keyword's name, and the same name as an interned `str`, made with the class (class_object.hpp).
class KeywordName {
public:
    explicit constexpr KeywordName(const char* text) noexcept : text_(text) {}
    KeywordName(const KeywordName&) = delete;
    KeywordName& operator=(const KeywordName&) = delete;

    // Makes the `str` unless it is made already; false with a Python error set.
    [[nodiscard]] bool intern() noexcept {
        if (object_ == nullptr) object_ = PyUnicode_InternFromString(text_);
        return object_ != nullptr;
    }
    // True if `key`, a `str`, is this name: the same interned object, or the same text.
    [[nodiscard]] bool matches(PyObject* key) const noexcept {
        // Names written in a call are interned, so the identity test usually decides; two
        // interned `str` of the same text are one object, so for one it decides alone.
        if (key == object_) return true;
        if (PyUnicode_CheckExact(key) && PyUnicode_CHECK_INTERNED(key)) return false;
        return PyUnicode_CompareWithASCIIString(key, text_) == 0;
    }

private:
    const char* text_;
    PyObject* object_ = nullptr;
};

// The keywords of a call, when it has any: names with their values, as a vectorcall passes them.
// Every name is a `str`, each once, in the caller's order; names and values belong to the caller
// for the whole call and never change during it.
class Keywords {
public:
    Keywords() noexcept = default;  // no keywords
    // At least one name, and the value of each.
    [[nodiscard]] static Keywords of_names(std::span<PyObject* const> names,
                                           PyObject* const* values) noexcept {
        Keywords keywords;
        keywords.names_ = names;
        keywords.values_ = values;
        return keywords;
    }

    explicit operator bool() const noexcept { return !names_.empty(); }

    // The value of keyword `name` (borrowed), or null when the keyword is absent.
    [[nodiscard]] PyObject* lookup(const KeywordName& name) const noexcept;

    // Walks the names in order: the first that is none of `names` raises ValueError
    // "'<key>' is an invalid keyword argument for <class_name>()".
    [[nodiscard]] bool only_known(std::span<const KeywordName> names,
                                  const char* class_name) const noexcept;

    // The first name, borrowed.
    [[nodiscard]] PyObject* first() const noexcept { return names_.front(); }

private:
    std::span<PyObject* const> names_;
    PyObject* const* values_ = nullptr;
};

// The positional arguments, and the keywords. A keyword mapping without entries counts as no
// keywords, whichever way the call reached the class.
struct Arguments {
    std::span<PyObject* const> positional;
    Keywords keywords;
};

// The arguments of a vectorcall. The interpreter has refused keys that are not `str` already
// (with the same TypeError), when it turned a mapping into names.
[[nodiscard]] inline Arguments arguments_of(PyObject* const* args, std::size_t nargsf,
                                            PyObject* kwnames) noexcept {
    const auto count = static_cast<std::size_t>(PyVectorcall_NARGS(nargsf));
    Arguments arguments{std::span<PyObject* const>(args, count), Keywords()};
    if (kwnames != nullptr && PyTuple_GET_SIZE(kwnames) > 0) {
        arguments.keywords = Keywords::of_names(
            std::span<PyObject* const>(PySequence_Fast_ITEMS(kwnames),
                                       static_cast<std::size_t>(PyTuple_GET_SIZE(kwnames))),
            args + count);
    }
    return arguments;
}

// A call through the type's `__new__` (a tuple and a mapping), turned into the shape of a
// vectorcall once, before anything reads it: the positional values, then the keywords' values, in
// one tuple, and the keywords' names in another. The mapping belongs to the caller and may change
// while a keyword's value is converted (a conversion runs Python code, which can reach the mapping
// through the garbage collector); the tuples cannot change, and every later step reads them only.
class CallSnapshot {
public:
    // Takes the snapshot of the call. False, with TypeError "keywords must be strings", when a key
    // of the mapping is not a `str`: every key is checked before anything else reads it.
    [[nodiscard]] bool take(PyObject* args, PyObject* kwargs) noexcept;

    // The arguments, valid while the snapshot lives. A mapping without entries counts as no
    // keywords.
    [[nodiscard]] Arguments arguments() const noexcept {
        return arguments_of(PySequence_Fast_ITEMS(values_.get()), positional_, names_.get());
    }

private:
    OwnedRef values_;
    OwnedRef names_;  // null for a call without keywords
    std::size_t positional_ = 0;
};

// --- the rules -----------------------------------------------------------------------------------

// The construction from two or more positional values, which does not exist: an internal fault.
[[noreturn]] void construct_from_several();

// The refusals by the shape of the call.
void refuse_keywords_with_positional() noexcept;
void refuse_without_arguments(const char* class_name) noexcept;
void refuse_unexpected_keyword(const char* class_name, PyObject* key) noexcept;
// What the keyword form does for an absent keyword: true when the field stays empty, otherwise
// false with the error raised.
[[nodiscard]] bool keyword_absent(Absent absent, const char* name) noexcept;

// The keyword names of a class, one per field, in the order of its fields; interned when the class
// is made (class_object.hpp).
template <class Class>
constinit std::array<KeywordName, field_count<Class>> keyword_names =
    []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<KeywordName, sizeof...(I)>{
            KeywordName(std::get<I>(Class::fields).name)...};
    }(std::make_index_sequence<field_count<Class>>());

// Reads one keyword of the keyword form into its field of `value`.
template <auto Member>
[[nodiscard]] bool read_keyword(const Keywords& keywords, const Field<Member>& field,
                                const KeywordName& name, typename Field<Member>::Owner& value) {
    PyObject* found = keywords.lookup(name);
    if (found == nullptr) return keyword_absent(field.absent, field.name);
    auto converted = Conversion<typename Field<Member>::Type>::from_python(found);
    if (!converted) return false;
    value.*Member = std::move(*converted);
    return true;
}

template <class Class>
[[nodiscard]] std::optional<ValueOf<Class>> from_keywords(const Keywords& keywords) {
    ValueOf<Class> value{};
    auto& names = keyword_names<Class>;
    const bool read = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (read_keyword(keywords, std::get<I>(Class::fields), names[I], value) && ...);
    }(std::make_index_sequence<field_count<Class>>());
    if (!read || !keywords.only_known(names, class_name<Class>)) return std::nullopt;
    return value;
}

// A text argument: the instance is allocated first and the text parsed straight into its value;
// a refused text gives the instance up, then runs the recording pass for the report.
template <class Class>
[[nodiscard]] PyObject* from_text(PyTypeObject* type, PyObject* argument) {
    const std::optional<std::string_view> text = utf8_of(argument);
    if (!text) return nullptr;
    using Value = ValueOf<Class>;
    {
        NewInstance<Value> instance(type);
        if (!instance) return nullptr;
        if (version::parse_into(*text, instance.construct())) return instance.release();
    }
    raise_parse_failure(version::kind_of<Value>(), *text, version::failure_of<Value>(*text));
    return nullptr;
}

// An instance of the class: a copy of its value, made in the new instance under the hold.
template <class T>
[[nodiscard]] PyObject* from_instance(PyTypeObject* type, PyObject* argument) {
    NewInstance<T> instance(type);
    if (!instance) return nullptr;
    const std::optional<bool> copied = read_value<T>(argument, [&](const T& value) {
        instance.construct(value);
        return true;
    });
    if (!copied) return nullptr;
    return instance.release();
}

// A `T` out of `argument`, a Version: a copy of the value it holds when that is a `T`.
template <class T>
[[nodiscard]] std::optional<T> from_version(PyObject* argument, const char* class_name) {
    // Under the hold only the copy or the debug form is made; the error is raised after it.
    using Taken = std::variant<T, std::string>;
    std::optional<Taken> taken =
        read_value<version::Version>(argument, [](const version::Version& held) {
            if (const T* value = std::get_if<T>(&held.value)) return Taken(*value);
            return Taken(version::debug_form(held));
        });
    if (!taken) return std::nullopt;
    if (T* value = std::get_if<T>(&*taken)) return std::move(*value);
    const OwnedRef found = new_str(std::get<std::string>(*taken));
    if (!found) return std::nullopt;
    vedra_format(PyExc_TypeError, verbatim::expected_kind, class_name, found.get());
    return std::nullopt;
}

// The single-argument form for an argument that is neither text nor an instance of the class.
template <class T>
[[nodiscard]] std::optional<T> from_other_object(PyObject* argument, const char* class_name) {
    if (PyObject_TypeCheck(argument, classes.version)) return from_version<T>(argument, class_name);
    raise_cannot_construct(class_name, argument);
    return std::nullopt;
}
// Version: an instance of any of the three kinds.
template <>
[[nodiscard]] std::optional<version::Version> from_other_object(PyObject* argument,
                                                                const char* class_name);

// A new instance of `type` holding `value`, if there is one.
template <class T>
[[nodiscard]] PyObject* instance_of(PyTypeObject* type, std::optional<T>&& value) noexcept {
    if (!value) return nullptr;
    return new_instance(type, std::move(*value));
}

template <class Class>
[[nodiscard]] PyObject* from_one(PyTypeObject* type, PyObject* argument) {
    using Value = ValueOf<Class>;
    if (PyUnicode_Check(argument)) return from_text<Class>(type, argument);
    if (PyObject_TypeCheck(argument, type)) return from_instance<Value>(type, argument);
    return instance_of(type, from_other_object<Value>(argument, class_name<Class>));
}

// A new instance for a call of `type` with `arguments`, by the rules at the top of this file.
template <class Class>
[[nodiscard]] PyObject* construct(PyTypeObject* type, const Arguments& arguments) {
    const std::size_t count = arguments.positional.size();
    if constexpr (has_keyword_form<Class>) {
        if (arguments.keywords) {
            if (count > 0) {
                refuse_keywords_with_positional();
                return nullptr;
            }
            return instance_of(type, from_keywords<Class>(arguments.keywords));
        }
        if (count == 1) return from_one<Class>(type, arguments.positional[0]);
        if (count == 0) {
            refuse_without_arguments(class_name<Class>);
            return nullptr;
        }
        construct_from_several();
    } else {
        if (arguments.keywords) {
            refuse_unexpected_keyword(class_name<Class>, arguments.keywords.first());
            return nullptr;
        }
        if (count != 1) {
            refuse_without_arguments(class_name<Class>);
            return nullptr;
        }
        return from_one<Class>(type, arguments.positional[0]);
    }
}

// The `__new__` slot of the class of `Class`.
template <class Class>
PyObject* new_slot(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
    return guarded([&]() -> PyObject* {
        CallSnapshot call;
        if (!call.take(args, kwargs)) return nullptr;
        return construct<Class>(type, call.arguments());
    });
}

// The vectorcall entry of the class of `Class`: a call of the class, without an argument tuple
// or a keyword mapping. `callable` is the class.
template <class Class>
PyObject* vectorcall_slot(PyObject* callable, PyObject* const* args, std::size_t nargsf,
                          PyObject* kwnames) noexcept {
    return guarded([&]() -> PyObject* {
        auto* type = reinterpret_cast<PyTypeObject*>(callable);
        // The usual call, Class(text), straight to the grammar.
        if (kwnames == nullptr && PyVectorcall_NARGS(nargsf) == 1 && PyUnicode_Check(args[0])) {
            return from_text<Class>(type, args[0]);
        }
        return construct<Class>(type, arguments_of(args, nargsf, kwnames));
    });
}

}  // namespace vedra::python
