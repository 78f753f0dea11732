#include "python/conversions.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "python/errors.hpp"
#include "python/verbatim.hpp"

namespace vedra::python {

namespace {

// The text conversion without the copy: the UTF-8 text of a `str`, valid while it lives.
std::optional<std::string_view> text_of(PyObject* object) noexcept {
    if (!PyUnicode_Check(object)) {
        raise_not_convertible(object, verbatim::text_target);
        return std::nullopt;
    }
    return utf8_of(object);
}

// The most entries that a length reported by a sequence reserves ahead: the length only sizes the
// result, and an object may claim any length it likes.
constexpr Py_ssize_t reserve_limit = 1024;

// After a failed `len()`: an ordinary error (an Exception) is dropped, since the length only sizes
// the result; anything else, such as KeyboardInterrupt or SystemExit, must reach the caller.
[[nodiscard]] bool drop_ordinary_error() noexcept {
    if (!PyErr_ExceptionMatches(PyExc_Exception)) return false;
    PyErr_Clear();
    return true;
}

}  // namespace

std::optional<std::uint32_t> Conversion<std::uint32_t>::from_python(PyObject* object) noexcept {
    const long number = PyLong_AsLong(object);
    if (number == -1 && PyErr_Occurred()) return std::nullopt;
    if (number < 0 ||
        static_cast<unsigned long>(number) > std::numeric_limits<std::uint32_t>::max()) {
        PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(number);
}

std::optional<std::string> Conversion<std::string>::from_python(PyObject* object) {
    const std::optional<std::string_view> text = text_of(object);
    if (!text) return std::nullopt;
    return std::string(*text);
}

std::optional<version::TextList> Conversion<version::TextList>::from_python(PyObject* object) {
    if (PyUnicode_Check(object)) {
        PyErr_SetString(PyExc_TypeError, verbatim::str_is_not_a_list);
        return std::nullopt;
    }
    if (!PySequence_Check(object)) {
        raise_not_convertible(object, "Sequence");
        return std::nullopt;
    }

    version::TextList::Builder builder;
    const Py_ssize_t length = PySequence_Size(object);
    if (length >= 0) {
        builder.reserve(static_cast<std::size_t>(std::min(length, reserve_limit)), 0);
    } else if (PyErr_Occurred() && !drop_ordinary_error()) {
        return std::nullopt;
    }

    const OwnedRef iterator = OwnedRef::steal(PyObject_GetIter(object));
    if (!iterator) return std::nullopt;
    while (true) {
        const OwnedRef item = OwnedRef::steal(PyIter_Next(iterator.get()));
        if (!item) {
            if (PyErr_Occurred()) return std::nullopt;
            break;
        }
        const std::optional<std::string_view> text = text_of(item.get());
        if (!text) return std::nullopt;
        builder.push(*text);
    }
    return builder.finish();
}

OwnedRef Conversion<version::TextList>::to_python(const version::TextList& list) noexcept {
    OwnedRef result = OwnedRef::steal(PyList_New(static_cast<Py_ssize_t>(list.size())));
    if (!result) return {};
    Py_ssize_t index = 0;
    for (const std::string_view text : list) {
        OwnedRef item = new_str(text);
        if (!item) return {};
        PyList_SET_ITEM(result.get(), index++, item.release());
    }
    return result;
}

std::optional<version::OptionalTextList> Conversion<version::OptionalTextList>::from_python(
    PyObject* object) {
    if (object == Py_None) return version::OptionalTextList();
    std::optional<version::TextList> list = Conversion<version::TextList>::from_python(object);
    if (!list) return std::nullopt;
    return version::OptionalTextList(std::move(*list));
}

OwnedRef Conversion<version::OptionalTextList>::to_python(
    const version::OptionalTextList& list) noexcept {
    if (!list) return OwnedRef::borrow(Py_None);
    return Conversion<version::TextList>::to_python(*list);
}

}  // namespace vedra::python
