// The four class objects of `vedra.package.version`. Each is created at its first use in the
// process and lives until the process ends.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace vedra::python {

// The flags of the four classes: final (not a base type) and immutable, so that Python code can
// neither derive from them nor replace their slots, such as `__new__`, which would let an instance
// exist without a value.
inline constexpr unsigned long class_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE;

// Borrowed references; null with a Python error set if the class cannot be created.
[[nodiscard]] PyTypeObject* version_class() noexcept;
[[nodiscard]] PyTypeObject* semver_class() noexcept;
[[nodiscard]] PyTypeObject* dot_separated_class() noexcept;
[[nodiscard]] PyTypeObject* other_class() noexcept;

// Creates the class of `type_spec` unless `cell` holds it already, and keeps it in `cell`.
[[nodiscard]] PyTypeObject* create_class_once(PyObject*& cell, PyType_Spec& type_spec) noexcept;

}  // namespace vedra::python
