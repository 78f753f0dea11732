// The slots that the four classes share, for an instance holding a value of type `T`: release,
// `__repr__`, `__str__` and the six rich comparisons.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <compare>
#include <optional>
#include <string>

#include "package/version/version.hpp"
#include "python/conversions.hpp"
#include "python/instance.hpp"
#include "python/slot_boundary.hpp"

namespace vedra::python {

// Destroys the value, frees the memory and drops the instance's reference to its (heap) class.
template <class T>
void dealloc_slot(PyObject* self) noexcept {
    PyTypeObject* type = Py_TYPE(self);
    destroy_value<T>(self);
    type->tp_free(self);
    Py_DECREF(type);
}

// A form of the value (`text_form` or `debug_form`) as a new `str`.
template <class T, std::string (*form)(const T&)>
PyObject* form_slot(PyObject* self) noexcept {
    return guarded([&]() -> PyObject* {
        const std::optional<std::string> text = read_value<T>(self, form);
        if (!text) return nullptr;
        return new_str(*text).release();
    });
}

// The internal fault of a comparison whose other operand is under an exclusive hold, raised as
// InternalFault; returns null. Out of line, so that the comparisons need no slot boundary.
[[nodiscard]] PyObject* fault_other_operand_held() noexcept;

// Equality and ordering of two instances of the same class, by the values' own operators; any
// other operand or operator is declined with NotImplemented. No Python object is touched, and
// nothing runs between the test of the holds and the end of the comparison, so testing that each
// hold could be shared stands for taking it (hold.hpp). The comparisons cannot throw.
template <class T>
PyObject* richcompare_slot(PyObject* self, PyObject* other, int op) noexcept {
    // The classes are final: an instance of the class is one of exactly its type.
    if (op < Py_LT || op > Py_GE || !Py_IS_TYPE(other, Py_TYPE(self))) Py_RETURN_NOTIMPLEMENTED;
    HeldValue<T>& left = Instance<T>::of(self).held();
    HeldValue<T>& right = Instance<T>::of(other).held();
    if (!left.hold.can_share()) Py_RETURN_NOTIMPLEMENTED;
    if (!right.hold.can_share()) return fault_other_operand_held();

    const T& a = left.value;
    const T& b = right.value;
    bool result = false;
    switch (op) {
        case Py_LT: result = std::is_lt(a <=> b); break;  // what sorting asks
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
