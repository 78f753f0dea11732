// Owning references to the interpreter's objects.
//
// `OwnedRef` owns one reference to a Python object; it is the only way the binding keeps a
// reference across more than one statement, so that every early return releases what it holds.
//
// What the interpreter lock guarantees, stated once for the whole binding. Every entry point (a
// slot, a property, a module function, the module's initialisation) runs with the lock held, and
// the module refuses a second interpreter, so there is one lock for all of it. While the lock is
// held and no Python code runs, nothing else touches the binding's state: a check followed by a
// store with no call into the interpreter in between is atomic. But any call that can run Python
// code may let other threads run, or this thread's own code re-enter the binding, before it
// returns: calling an object, converting or iterating one, comparing or hashing a key, dropping a
// reference (a finalizer) and creating a tracked object (a garbage collection, with finalizers).
// Hence two rules: holds on a value never span such a call (hold.hpp), and what is made once per
// process is made first and then published, the first one stored winning (once.hpp), the module
// tree included. What such a call does to a thread while the interpreter exits:
// interpreter_lock.hpp.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <utility>

namespace vedra::python {

class OwnedRef {
public:
    OwnedRef() noexcept = default;
    OwnedRef(const OwnedRef&) = delete;
    OwnedRef& operator=(const OwnedRef&) = delete;
    OwnedRef(OwnedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    OwnedRef& operator=(OwnedRef&& other) noexcept {
        if (this != &other) reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    ~OwnedRef() { Py_XDECREF(object_); }

    // Takes over a new reference, as returned by most of the C API (null stays null).
    [[nodiscard]] static OwnedRef steal(PyObject* object) noexcept { return OwnedRef(object); }
    // Adds a reference of its own to a borrowed object (null stays null).
    [[nodiscard]] static OwnedRef borrow(PyObject* object) noexcept {
        Py_XINCREF(object);
        return OwnedRef(object);
    }

    [[nodiscard]] PyObject* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    // Gives the reference up to the caller, who now owns it.
    [[nodiscard]] PyObject* release() noexcept { return std::exchange(object_, nullptr); }

    // Drops the held reference and takes over `object`, a new reference or null.
    void reset(PyObject* object = nullptr) noexcept {
        PyObject* old = std::exchange(object_, object);
        Py_XDECREF(old);
    }

private:
    explicit OwnedRef(PyObject* object) noexcept : object_(object) {}
    PyObject* object_ = nullptr;
};

}  // namespace vedra::python
