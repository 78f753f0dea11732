// The arguments of a constructor call, as the constructor rules see them, and the keyword mapping.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <optional>
#include <span>

#include "python/once.hpp"
#include "python/owned.hpp"

namespace vedra::python {

// The positional arguments, and the keyword mapping when it has entries. A mapping without
// entries counts as no keywords, whichever way the call reached the class; a mapping with entries
// has only `str` keys.
struct Arguments {
    std::span<PyObject* const> positional;
    PyObject* keywords = nullptr;  // a dict with at least one entry, or null
};

// The arguments of a call through the type's `__new__`. Empty, with TypeError "keywords must be
// strings", when a key of the mapping is not a `str`: checked before anything reads the mapping.
[[nodiscard]] std::optional<Arguments> arguments_of(PyObject* args, PyObject* kwargs) noexcept;

// Looks `name` up in the keyword mapping. False on an error; otherwise `found` holds the value,
// or nothing when the keyword is absent.
[[nodiscard]] bool lookup_keyword(PyObject* keywords, InternedName& name, OwnedRef& found) noexcept;

// Walks the mapping's keys in order: the first that is none of `names` raises ValueError
// "'<key>' is an invalid keyword argument for <class_name>()".
[[nodiscard]] bool only_known_keywords(PyObject* keywords, std::span<InternedName> names,
                                       const char* class_name) noexcept;

// The first key of the mapping, borrowed; the mapping has at least one.
[[nodiscard]] PyObject* first_keyword(PyObject* keywords) noexcept;

}  // namespace vedra::python
