// The arguments of a constructor call, as the constructor rules see them, and the keywords.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <optional>
#include <span>

#include "python/once.hpp"
#include "python/owned.hpp"

namespace vedra::python {

// The keywords of a call, when it has any: a mapping (a call through `__new__`), or names with
// their values (a vectorcall). Both have only `str` keys, each once, in the caller's order.
class Keywords {
public:
    Keywords() noexcept = default;  // no keywords
    // A dict with at least one entry, all of its keys `str`.
    [[nodiscard]] static Keywords of_mapping(PyObject* mapping) noexcept {
        Keywords keywords;
        keywords.mapping_ = mapping;
        return keywords;
    }
    // A tuple of at least one name, and the value of each.
    [[nodiscard]] static Keywords of_names(PyObject* names, PyObject* const* values) noexcept {
        Keywords keywords;
        keywords.names_ = names;
        keywords.values_ = values;
        return keywords;
    }

    explicit operator bool() const noexcept { return mapping_ != nullptr || names_ != nullptr; }

    // Looks `name` up. False on an error; otherwise `found` holds the value, or nothing when the
    // keyword is absent.
    [[nodiscard]] bool lookup(InternedName& name, OwnedRef& found) const noexcept;

    // Walks the keys in order: the first that is none of `names` raises ValueError
    // "'<key>' is an invalid keyword argument for <class_name>()".
    [[nodiscard]] bool only_known(std::span<InternedName> names,
                                  const char* class_name) const noexcept;

    // The first key, borrowed.
    [[nodiscard]] PyObject* first() const noexcept;

private:
    PyObject* mapping_ = nullptr;
    PyObject* names_ = nullptr;
    PyObject* const* values_ = nullptr;
};

// The positional arguments, and the keywords. A keyword mapping without entries counts as no
// keywords, whichever way the call reached the class.
struct Arguments {
    std::span<PyObject* const> positional;
    Keywords keywords;
};

// The arguments of a call through the type's `__new__`. Empty, with TypeError "keywords must be
// strings", when a key of the mapping is not a `str`: checked before anything reads the mapping.
[[nodiscard]] std::optional<Arguments> arguments_of(PyObject* args, PyObject* kwargs) noexcept;

// The arguments of a vectorcall. The interpreter has refused keys that are not `str` already
// (with the same TypeError), when it turned a mapping into names.
[[nodiscard]] inline Arguments arguments_of(PyObject* const* args, std::size_t nargsf,
                                            PyObject* kwnames) noexcept {
    const auto count = static_cast<std::size_t>(PyVectorcall_NARGS(nargsf));
    Arguments arguments{std::span<PyObject* const>(args, count), Keywords()};
    if (kwnames != nullptr && PyTuple_GET_SIZE(kwnames) > 0) {
        arguments.keywords = Keywords::of_names(kwnames, args + count);
    }
    return arguments;
}

}  // namespace vedra::python
