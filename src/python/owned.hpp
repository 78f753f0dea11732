// `OwnedRef`: the binding's one way to keep a reference to a Python object across more than one
// statement, so that every early return releases what it holds.
#pragma once

#include "python/capi.hpp"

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
    ~OwnedRef() { drop(object_); }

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
    void reset(PyObject* object = nullptr) noexcept { drop(std::exchange(object_, object)); }

    // Drops a reference (null: nothing). The last reference to an object of the caller's may run
    // its finalizer, Python code, so that one is dropped where the thread parks (threads.md). On the
    // free-threaded build another thread may drop its own reference meanwhile, so that the count
    // read here says nothing: every reference is dropped there.
    static void drop(PyObject* object) noexcept {
        if (object == nullptr) return;
#ifdef Py_GIL_DISABLED
        vedra_decref(object);
#else
        if (Py_REFCNT(object) > 1) {
            Py_DECREF(object);
        } else {
            vedra_decref(object);
        }
#endif
    }

private:
    explicit OwnedRef(PyObject* object) noexcept : object_(object) {}
    PyObject* object_ = nullptr;
};

}  // namespace vedra::python
