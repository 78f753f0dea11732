// The slots that the four classes share, for an instance holding a value of type `T`: `__repr__`,
// `__str__` and the six rich comparisons. (The memory slots are in instance.hpp.)
#pragma once

#include "python/capi.hpp"

#include <compare>
#include <optional>
#include <string>

#include "package/version/version.hpp"
#include "python/conversions.hpp"
#include "python/instance.hpp"
#include "python/interpreter_lock.hpp"
#include "python/slot_boundary.hpp"

namespace vedra::python {

// A form of the value (`text_form` or `debug_form`) as a new `str`.
template <class T, std::string (*form)(const T&)>
PyObject* form_slot(PyObject* self) noexcept {
    return guarded([&]() -> PyObject* {
        const std::optional<std::string> text = read_value<T>(self, form);
        if (!text) return nullptr;
        return new_str(*text).release();
    });
}

// Equality and ordering of two instances of the same class, by the values' own operators; any
// other operand or operator is declined with NotImplemented. The values are read in place, without
// holds: nothing runs between the first read and the result (no Python code, no call that could
// change either value), and the comparisons cannot throw, so no write can overlap the reads. On the
// free-threaded build, inside the critical sections of both objects, which writers take too.
template <class T>
PyObject* richcompare_slot(PyObject* self, PyObject* other, int op) noexcept {
    // The classes are final: an instance of the class is one of exactly its type.
    if (op < Py_LT || op > Py_GE || !Py_IS_TYPE(other, Py_TYPE(self))) Py_RETURN_NOTIMPLEMENTED;
    const ObjectsLocked locked(self, other);
    const T& a = Instance<T>::of(self).value();
    const T& b = Instance<T>::of(other).value();
    // What sorting asks, tested first rather than reached through the switch's table of jumps.
    if (op == Py_LT) return Py_NewRef(std::is_lt(a <=> b) ? Py_True : Py_False);
    bool result = false;
    switch (op) {
        case Py_LE: result = std::is_lteq(a <=> b); break;
        case Py_EQ: result = a == b; break;
        case Py_NE: result = !(a == b); break;
        case Py_GT: result = std::is_gt(a <=> b); break;
        case Py_GE: result = std::is_gteq(a <=> b); break;
        default: __builtin_unreachable();  // the six were checked above
    }
    return Py_NewRef(result ? Py_True : Py_False);
}

}  // namespace vedra::python
