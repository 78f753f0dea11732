// The arguments of a constructor call, as the constructor rules see them, and the keywords.
#pragma once

#include "python/capi.hpp"

#include <cstddef>
#include <span>

namespace vedra::python {

// A keyword's name, and the same name as an interned `str`, made by the module's initialisation
// (threads.md).
class InternedName {
public:
    explicit constexpr InternedName(const char* text) noexcept : text_(text) {}
    InternedName(const InternedName&) = delete;
    InternedName& operator=(const InternedName&) = delete;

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
    [[nodiscard]] PyObject* lookup(const InternedName& name) const noexcept;

    // Walks the names in order: the first that is none of `names` raises ValueError
    // "'<key>' is an invalid keyword argument for <class_name>()".
    [[nodiscard]] bool only_known(std::span<const InternedName> names,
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

// A call through the type's `__new__` (a tuple and a mapping), turned into the shape of a
// vectorcall once, before anything reads it. The mapping belongs to the caller and may change
// while a keyword's value is converted (a conversion runs Python code, which can reach the mapping
// through the garbage collector); the snapshot holds its own references to the names and values
// as they were at the call, and every later step reads the snapshot only. The positional values
// are read from the tuple, which cannot change.
class CallSnapshot {
public:
    CallSnapshot() noexcept = default;
    CallSnapshot(const CallSnapshot&) = delete;
    CallSnapshot& operator=(const CallSnapshot&) = delete;
    ~CallSnapshot();

    // Takes the snapshot of the call. False, with TypeError "keywords must be strings", when a key
    // of the mapping is not a `str`: every key is checked before anything else reads it.
    [[nodiscard]] bool take(PyObject* args, PyObject* kwargs) noexcept;

    // The arguments, valid while the snapshot lives. A mapping without entries counts as no
    // keywords.
    [[nodiscard]] Arguments arguments() const noexcept;

private:
    // The names, then the value of each: up to eight keywords inline, more on the heap.
    [[nodiscard]] PyObject** items() noexcept { return heap_ != nullptr ? heap_ : inline_; }
    [[nodiscard]] PyObject* const* items() const noexcept {
        return heap_ != nullptr ? heap_ : inline_;
    }

    PyObject* args_ = nullptr;
    PyObject* inline_[16];
    PyObject** heap_ = nullptr;
    std::size_t capacity_ = 0;  // keywords in the mapping; their values start there
    std::size_t count_ = 0;     // keywords held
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

}  // namespace vedra::python
