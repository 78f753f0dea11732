// Raising the binding's Python errors, and the pieces their messages are made of.
//
// Each function sets a Python error (or leaves the one that stopped it, such as a MemoryError)
// and never throws.
#pragma once

#include "python/capi.hpp"

#include <string_view>

#include "package/version/failure.hpp"
#include "package/version/version.hpp"
#include "python/owned.hpp"

namespace vedra::python {

// Raises `type` with the UTF-8 `message`, which may hold any character, NUL included.
void raise_text(PyObject* type, std::string_view message) noexcept;

// The type's `__qualname__`, or "<failed to extract type name>" if it cannot be had. Null only
// when not even that text can be made.
[[nodiscard]] OwnedRef qualified_type_name(PyObject* object) noexcept;

// TypeError "'<qualified type name of object>' object cannot be converted to '<target>'".
void raise_not_convertible(PyObject* object, const char* target) noexcept;

// TypeError "Cannot construct <class_name> from type '<type name of argument>'".
void raise_cannot_construct(const char* class_name, PyObject* argument) noexcept;

// RuntimeError whose message is the report of a failed parse of `text` as `kind` (the diagnostics
// decide colour and call stack).
void raise_parse_failure(version::Kind kind, std::string_view text,
                         const version::ParseFailure& failure);

// Replaces a TypeError that is being raised by one whose message starts with
// "argument 'new_<property>': " and whose cause is the original's cause; other errors stay as
// they are.
void prefix_type_error(const char* property) noexcept;

}  // namespace vedra::python
