#include "python/arguments.hpp"

#include <algorithm>

namespace vedra::python {

std::optional<Arguments> arguments_of(PyObject* args, PyObject* kwargs) noexcept {
    Arguments arguments;
    arguments.positional = std::span<PyObject* const>(
        PySequence_Fast_ITEMS(args), static_cast<std::size_t>(PyTuple_GET_SIZE(args)));
    if (kwargs != nullptr && PyDict_GET_SIZE(kwargs) > 0) {
        if (!PyArg_ValidateKeywordArguments(kwargs)) return std::nullopt;
        arguments.keywords = kwargs;
    }
    return arguments;
}

bool lookup_keyword(PyObject* keywords, InternedName& name, OwnedRef& found) noexcept {
    PyObject* key = name.object();
    if (key == nullptr) return false;
    // Keep a reference of our own: converting the value may run code that changes the mapping.
    found = OwnedRef::borrow(PyDict_GetItemWithError(keywords, key));
    return found || !PyErr_Occurred();
}

bool only_known_keywords(PyObject* keywords, std::span<InternedName> names,
                         const char* class_name) noexcept {
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(keywords, &position, &key, &value)) {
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

PyObject* first_keyword(PyObject* keywords) noexcept {
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    return PyDict_Next(keywords, &position, &key, &value) ? key : nullptr;
}

}  // namespace vedra::python
