/*
 * Copies a call made with a tuple and a dict into one flat run of values, positional ones first,
 * with the keyword names in a tuple beside it. The views that arguments() hands out point into
 * those tuples, so the snapshot must outlive them. Looking up a keyword and checking for unknown
 * ones both walk the name tuple.
 */
#include "python/arguments.hpp"

#include <algorithm>

namespace vedra::python {

std::optional<CallSnapshot> CallSnapshot::of(PyObject* args, PyObject* kwargs) noexcept {
    CallSnapshot snapshot;
    snapshot.positional_ = PyTuple_GET_SIZE(args);
    if (kwargs == nullptr || PyDict_GET_SIZE(kwargs) == 0) {
        // The argument tuple itself serves as the stack, and names_ stays empty, which arguments()
        // reads as a call without keywords.
        snapshot.stack_ = CallerRef::steal(Py_NewRef(args));
        return snapshot;
    }
    // Walking a dict and building tuples run no Python code: the mapping cannot change meanwhile.
    const Py_ssize_t count = PyDict_GET_SIZE(kwargs);
    snapshot.stack_ = CallerRef::steal(PyTuple_New(snapshot.positional_ + count));
    snapshot.names_ = CallerRef::steal(PyTuple_New(count));
    if (!snapshot.stack_ || !snapshot.names_) return std::nullopt;
    for (Py_ssize_t i = 0; i < snapshot.positional_; ++i) {
        PyTuple_SET_ITEM(snapshot.stack_.get(), i, Py_NewRef(PyTuple_GET_ITEM(args, i)));
    }
    // The dict's own cursor, which may skip numbers, so the places in the tuples are counted
    // separately in i.
    Py_ssize_t position = 0;
    Py_ssize_t i = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(kwargs, &position, &key, &value)) {
        if (!PyUnicode_Check(key)) {
            PyErr_SetString(PyExc_TypeError, "keywords must be strings");
            return std::nullopt;
        }
        PyTuple_SET_ITEM(snapshot.names_.get(), i, Py_NewRef(key));
        // With two positional arguments, keyword 0 lands in place 2 and keyword 1 in place 3.
        PyTuple_SET_ITEM(snapshot.stack_.get(), snapshot.positional_ + i, Py_NewRef(value));
        ++i;
    }
    return snapshot;
}

Arguments CallSnapshot::arguments() const noexcept {
    PyObject* const* stack = PySequence_Fast_ITEMS(stack_.get());
    Arguments arguments{
        std::span<PyObject* const>(stack, static_cast<std::size_t>(positional_)), Keywords()};
    if (names_) arguments.keywords = Keywords::of_names(names_.get(), stack + positional_);
    return arguments;
}

// Needs a name tuple, since PyTuple_GET_SIZE does not check for null. The result is borrowed, and
// null means absent, with no Python error set.
PyObject* Keywords::lookup(const InternedName& name) const noexcept {
    const Py_ssize_t count = PyTuple_GET_SIZE(names_);
    for (Py_ssize_t i = 0; i < count; ++i) {
        if (name.matches(PyTuple_GET_ITEM(names_, i))) return values_[i];
    }
    return nullptr;
}

bool Keywords::only_known(std::span<InternedName> names, const char* class_name) const noexcept {
    const Py_ssize_t count = PyTuple_GET_SIZE(names_);
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* key = PyTuple_GET_ITEM(names_, i);
        const bool known = std::any_of(names.begin(), names.end(),
                                       [&](const InternedName& name) { return name.matches(key); });
        if (!known) {
            PyErr_Format(PyExc_ValueError, "'%U' is an invalid keyword argument for %s()", key,
                         class_name);
            return false;
        }
    }
    return true;
}

}  // namespace vedra::python
