// The value conversions between Python objects and the field types of the version values, one
// per field type. `Conversion<T>::from_python(object)` gives a `T` or an empty optional with a
// Python error set, and may run Python code (`__index__`, `__len__`, iteration); `to_python(value)`
// gives a new object, or null with a Python error set, and runs no Python code of its own.
//
//   std::uint32_t     int, through PyLong_AsLong, within 0 to 4294967295
//   std::string       str (or a subclass), its UTF-8 text
//   TextList          a sequence of str, but not a str itself
//   OptionalTextList  None for the absent list, else as TextList
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "package/version/text.hpp"
#include "python/owned.hpp"

namespace vedra::python {

// The UTF-8 text of a `str`, without a copy; valid while the object lives.
[[nodiscard]] inline std::optional<std::string_view> utf8_of(PyObject* text) noexcept {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text, &size);
    if (data == nullptr) return std::nullopt;
    return std::string_view(data, static_cast<std::size_t>(size));
}

// A new `str` from UTF-8 text.
[[nodiscard]] inline OwnedRef new_str(std::string_view text) noexcept {
    return OwnedRef::steal(
        PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

template <class T>
struct Conversion;

template <>
struct Conversion<std::uint32_t> {
    [[nodiscard]] static std::optional<std::uint32_t> from_python(PyObject* object) noexcept;
    [[nodiscard]] static OwnedRef to_python(std::uint32_t number) noexcept {
        return OwnedRef::steal(PyLong_FromUnsignedLong(number));
    }
};

template <>
struct Conversion<std::string> {
    [[nodiscard]] static std::optional<std::string> from_python(PyObject* object);
    [[nodiscard]] static OwnedRef to_python(std::string_view text) noexcept {
        return new_str(text);
    }
};

template <>
struct Conversion<version::TextList> {
    [[nodiscard]] static std::optional<version::TextList> from_python(PyObject* object);
    [[nodiscard]] static OwnedRef to_python(const version::TextList& list) noexcept;
};

template <>
struct Conversion<version::OptionalTextList> {
    [[nodiscard]] static std::optional<version::OptionalTextList> from_python(PyObject* object);
    [[nodiscard]] static OwnedRef to_python(const version::OptionalTextList& list) noexcept;
};

}  // namespace vedra::python
