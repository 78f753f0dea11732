// The class `Version`: exactly one of a SemVer, a DotSeparated or an Other, fixed at construction.
#include <optional>
#include <string_view>
#include <utility>

#include "package/version/grammar.hpp"
#include "python/classes.hpp"
#include "python/constructor.hpp"
#include "python/internal_fault.hpp"
#include "python/slots.hpp"

namespace vedra::python {

namespace {

using version::Version;
using VersionInstance = Instance<Version>;

// A copy of the value of an instance of the class that holds `T`, as a Version.
template <class T>
std::optional<Version> copy_as_version(PyObject* argument) {
    std::optional<T> value = copy_value<T>(argument);
    if (!value) return std::nullopt;
    return Version{std::move(*value)};
}

// Version(text) decides the kind by the grammar; an instance of any of the classes is copied.
std::optional<Version> from_argument(PyTypeObject* type, PyObject* argument) {
    if (PyUnicode_Check(argument)) {
        const std::optional<std::string_view> text = utf8_of(argument);
        if (!text) return std::nullopt;
        version::Parsed<Version> parsed = version::parse_version(*text);
        if (!parsed.ok()) {
            raise_parse_failure(version::Kind::version, *text, parsed.failure());
            return std::nullopt;
        }
        return std::move(parsed).value();
    }
    PyTypeObject* semver_type = semver_class();
    PyTypeObject* dot_separated_type = dot_separated_class();
    PyTypeObject* other_type = other_class();
    if (semver_type == nullptr || dot_separated_type == nullptr || other_type == nullptr) {
        return std::nullopt;
    }
    if (PyObject_TypeCheck(argument, semver_type)) {
        return copy_as_version<version::SemVer>(argument);
    }
    if (PyObject_TypeCheck(argument, dot_separated_type)) {
        return copy_as_version<version::DotSeparated>(argument);
    }
    if (PyObject_TypeCheck(argument, other_type)) return copy_as_version<version::Other>(argument);
    if (PyObject_TypeCheck(argument, type)) return copy_value<Version>(argument);
    raise_cannot_construct("Version", argument);
    return std::nullopt;
}

PyObject* version_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
    return guarded([&]() -> PyObject* {
        // Any keyword is refused first, before the positional arguments are counted.
        if (kwargs != nullptr && PyDict_GET_SIZE(kwargs) > 0) {
            Py_ssize_t position = 0;
            PyObject* key = nullptr;
            PyObject* value = nullptr;
            if (PyDict_Next(kwargs, &position, &key, &value)) {
                PyErr_Format(PyExc_TypeError,
                             "Version.__new__() got an unexpected keyword argument '%S'", key);
                return nullptr;
            }
        }
        if (PyTuple_GET_SIZE(args) != 1) {
            PyErr_SetString(PyExc_ValueError, "Version() requires arguments");
            return nullptr;
        }
        std::optional<Version> value = from_argument(type, PyTuple_GET_ITEM(args, 0));
        if (!value) return nullptr;
        return new_instance(type, std::move(*value));
    });
}

PyType_Slot slots[] = {
    // Version(text), or Version(obj) for an instance of any of the four classes.
    {Py_tp_new, reinterpret_cast<void*>(&version_new)},
    // Destroys the value and frees the object.
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_slot<Version>)},
    // Version::SemVer { ... }, Version::DotSeparated { ... } or Version::Other { ... }
    {Py_tp_repr, reinterpret_cast<void*>(&repr_slot<Version>)},
    // The held value's text.
    {Py_tp_str, reinterpret_cast<void*>(&str_slot<Version>)},
    // The kind (SemVer < DotSeparated < Other), then the held values.
    {Py_tp_richcompare, reinterpret_cast<void*>(&richcompare_slot<Version>)},
    // The text signature, then the class documentation.
    {Py_tp_doc, const_cast<char*>("Version(*args)\n--\n\nPython wrapper around a [`Version`]")},
    {0, nullptr},
};

PyType_Spec type_spec = {
    "builtins.Version", static_cast<int>(sizeof(VersionInstance)), 0, class_flags, slots,
};

constinit PyObject* cell = nullptr;

}  // namespace

PyTypeObject* version_class() noexcept { return create_class_once(cell, type_spec); }

}  // namespace vedra::python
