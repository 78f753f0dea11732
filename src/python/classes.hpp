// The four class objects of `vedra.package.version`, one source file each (version.cpp, semver.cpp,
// dot_separated.cpp, other.cpp). Each is created at its first use in the process and lives until
// the process ends.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace vedra::python {

// Borrowed references; null with a Python error set if the class cannot be created.
[[nodiscard]] PyTypeObject* version_class() noexcept;
[[nodiscard]] PyTypeObject* semver_class() noexcept;
[[nodiscard]] PyTypeObject* dot_separated_class() noexcept;
[[nodiscard]] PyTypeObject* other_class() noexcept;

}  // namespace vedra::python
