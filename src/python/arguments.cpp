#include "python/arguments.hpp"

#include <algorithm>

namespace vedra::python {

std::optional<Arguments> arguments_of(PyObject* args, PyObject* kwargs) noexcept {
    Arguments arguments;
    arguments.positional = std::span<PyObject* const>(
        PySequence_Fast_ITEMS(args), static_cast<std::size_t>(PyTuple_GET_SIZE(args)));
    if (kwargs != nullptr && PyDict_GET_SIZE(kwargs) > 0) {
        if (!PyArg_ValidateKeywordArguments(kwargs)) return std::nullopt;
        arguments.keywords = Keywords::of_mapping(kwargs);
    }
    return arguments;
}

bool Keywords::lookup(InternedName& name, OwnedRef& found) const noexcept {
    PyObject* key = name.object();
    if (key == nullptr) return false;
    if (names_ != nullptr) {
        // The values belong to the caller for the whole call: borrowed is enough.
        const Py_ssize_t count = PyTuple_GET_SIZE(names_);
        for (Py_ssize_t i = 0; i < count; ++i) {
            if (name.matches(PyTuple_GET_ITEM(names_, i))) {
                found = OwnedRef::borrow(values_[i]);
                return true;
            }
        }
        found.reset();
        return true;
    }
    // Keep a reference of our own: converting the value may run code that changes the mapping.
    found = OwnedRef::borrow(PyDict_GetItemWithError(mapping_, key));
    return found || !PyErr_Occurred();
}

namespace {

[[nodiscard]] bool known(PyObject* key, std::span<InternedName> names) noexcept {
    return std::any_of(names.begin(), names.end(),
                       [&](const InternedName& name) { return name.matches(key); });
}

void refuse_unknown(PyObject* key, const char* class_name) noexcept {
    PyErr_Format(PyExc_ValueError, "'%U' is an invalid keyword argument for %s()", key, class_name);
}

}  // namespace

bool Keywords::only_known(std::span<InternedName> names, const char* class_name) const noexcept {
    if (names_ != nullptr) {
        const Py_ssize_t count = PyTuple_GET_SIZE(names_);
        for (Py_ssize_t i = 0; i < count; ++i) {
            PyObject* key = PyTuple_GET_ITEM(names_, i);
            if (!known(key, names)) {
                refuse_unknown(key, class_name);
                return false;
            }
        }
        return true;
    }
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(mapping_, &position, &key, &value)) {
        if (!known(key, names)) {
            refuse_unknown(key, class_name);
            return false;
        }
    }
    return true;
}

PyObject* Keywords::first() const noexcept {
    if (names_ != nullptr) return PyTuple_GET_ITEM(names_, 0);
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    return PyDict_Next(mapping_, &position, &key, &value) ? key : nullptr;
}

}  // namespace vedra::python
