// The value conversions between Python objects and the field types of the version values, one
// per field type. `Conversion<T>::from_python(object)` gives a `T` or an empty optional with a
// Python error set, and may run Python code (`__index__`, `__len__`, iteration).
//
// The other way takes two steps, so that a getter reads the field under a shared hold without
// copying it and without running Python code there (hold.hpp): `copy_out(field)`, under the hold,
// gives a `Copied`, what the result is made from: the number, or the new `str` objects (they are
// not tracked by the garbage collector, and making one runs no Python code); then
// `to_python(copied)`, after the hold, gives the new object (a `list` is tracked: making one may
// start a collection, which runs finalizers), or null with a Python error set.
//
//   std::uint32_t     int (or an object with `__index__`), within 0 to 4294967295
//   std::string       str (or a subclass), its UTF-8 text
//   TextList          a sequence of str, but not a str itself
//   OptionalTextList  None for the absent list, else as TextList
#pragma once

#include "python/capi.hpp"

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

// New `str` objects made under a hold, and handed on to the list made after it; the first eight
// inline, more on the heap. Empty with a Python error set when one could not be made.
class CopiedTexts {
public:
    explicit CopiedTexts(std::size_t count);
    CopiedTexts(CopiedTexts&& other) noexcept;
    CopiedTexts& operator=(CopiedTexts&&) = delete;
    ~CopiedTexts();

    [[nodiscard]] bool ok() const noexcept { return ok_; }
    // Makes the `str` of each text in turn; false, with MemoryError, when one cannot be made.
    bool push(std::string_view text) noexcept;
    // A new `list` of the `str` objects, which it takes over.
    [[nodiscard]] OwnedRef to_list() noexcept;

private:
    [[nodiscard]] PyObject** items() noexcept { return heap_ != nullptr ? heap_ : inline_; }
    PyObject* inline_[8];
    PyObject** heap_ = nullptr;
    std::size_t count_ = 0;
    bool ok_ = true;
};

template <>
struct Conversion<std::uint32_t> {
    using Copied = std::uint32_t;
    [[nodiscard]] static std::optional<std::uint32_t> from_python(PyObject* object) noexcept;
    [[nodiscard]] static Copied copy_out(std::uint32_t number) noexcept { return number; }
    [[nodiscard]] static OwnedRef to_python(Copied number) noexcept {
        return OwnedRef::steal(PyLong_FromUnsignedLong(number));
    }
};

template <>
struct Conversion<std::string> {
    using Copied = OwnedRef;  // the `str`, or null with a Python error set
    [[nodiscard]] static std::optional<std::string> from_python(PyObject* object);
    [[nodiscard]] static Copied copy_out(std::string_view text) noexcept { return new_str(text); }
    [[nodiscard]] static OwnedRef to_python(Copied&& text) noexcept { return std::move(text); }
};

template <>
struct Conversion<version::TextList> {
    using Copied = CopiedTexts;
    [[nodiscard]] static std::optional<version::TextList> from_python(PyObject* object);
    [[nodiscard]] static Copied copy_out(const version::TextList& list);
    [[nodiscard]] static OwnedRef to_python(Copied&& texts) noexcept { return texts.to_list(); }
};

template <>
struct Conversion<version::OptionalTextList> {
    using Copied = std::optional<CopiedTexts>;  // nothing for the absent list
    [[nodiscard]] static std::optional<version::OptionalTextList> from_python(PyObject* object);
    [[nodiscard]] static Copied copy_out(const version::OptionalTextList& list);
    [[nodiscard]] static OwnedRef to_python(Copied&& texts) noexcept;
};

}  // namespace vedra::python
