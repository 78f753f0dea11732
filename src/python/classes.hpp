// The four classes of `vedra.package.version`, one source file each (version.cpp, semver.cpp,
// dot_separated.cpp, other.cpp).
#pragma once

#include "python/capi.hpp"

namespace vedra::python {

// The class objects, made by the module's initialisation before anything can use them and kept
// for the life of the process (threads.md); afterwards only read.
struct Classes {
    PyTypeObject* version = nullptr;
    PyTypeObject* semver = nullptr;
    PyTypeObject* dot_separated = nullptr;
    PyTypeObject* other = nullptr;
};
inline constinit Classes classes;

// Each makes its class, and the interned names of its keywords. A new reference; null with a
// Python error set if the class cannot be made.
[[nodiscard]] PyTypeObject* make_version_class() noexcept;
[[nodiscard]] PyTypeObject* make_semver_class() noexcept;
[[nodiscard]] PyTypeObject* make_dot_separated_class() noexcept;
[[nodiscard]] PyTypeObject* make_other_class() noexcept;

}  // namespace vedra::python
