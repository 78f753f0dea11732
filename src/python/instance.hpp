// The memory of an instance of one of the four classes, and the ways to its value.
//
// An instance is the object header, the hold state and the version value. The value is constructed
// in place only after every check of the constructor has passed, and destroyed by the class's
// deallocation slot. Code outside this file reaches the value through `read_value`,
// `write_value` and `new_instance`, so that the layout can change here alone.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <new>
#include <optional>
#include <type_traits>
#include <utility>

#include "python/hold.hpp"

namespace vedra::python {

template <class T>
struct Instance {
    static_assert(std::is_nothrow_move_constructible_v<T>);

    PyObject_HEAD
    HoldState hold;
    alignas(T) unsigned char storage[sizeof(T)];

    [[nodiscard]] static Instance& of(PyObject* object) noexcept {
        return *reinterpret_cast<Instance*>(object);
    }
    [[nodiscard]] T& value() noexcept { return *std::launder(reinterpret_cast<T*>(storage)); }
};

// Allocates an instance of `type` through its allocation slot and moves `value` into it.
template <class T>
[[nodiscard]] PyObject* new_instance(PyTypeObject* type, T&& value) noexcept {
    PyObject* object = type->tp_alloc(type, 0);
    if (object == nullptr) return nullptr;
    Instance<T>& instance = Instance<T>::of(object);
    ::new (static_cast<void*>(&instance.hold)) HoldState();
    ::new (static_cast<void*>(instance.storage)) T(std::move(value));
    return object;
}

// Destroys the value of an instance that holds a `T`, before its memory is freed.
template <class T>
void destroy_value(PyObject* object) noexcept {
    Instance<T>::of(object).value().~T();
}

// `read(value)` under a shared hold on the value of `object`, an instance that holds a `T`.
template <class T, class Read>
[[nodiscard]] auto read_value(PyObject* object, Read&& read) {
    Instance<T>& instance = Instance<T>::of(object);
    return read_held(instance.hold, instance.value(), std::forward<Read>(read));
}

// A copy of the value of `object`, an instance that holds a `T`.
template <class T>
[[nodiscard]] std::optional<T> copy_value(PyObject* object) {
    return read_value<T>(object, [](const T& value) { return value; });
}

// `write(value)` under the exclusive hold on the value of `object`.
template <class T, class Write>
[[nodiscard]] bool write_value(PyObject* object, Write&& write) {
    Instance<T>& instance = Instance<T>::of(object);
    return write_held(instance.hold, instance.value(), std::forward<Write>(write));
}

}  // namespace vedra::python
