// Guards around native work: the interpreter lock released, automatic collection held off, an
// object's own lock taken (free-threaded builds). What a thread ended by the interpreter's exit
// does on its way back, and what the free-threaded build changes: threads.md.
#pragma once

#include "python/capi.hpp"

#include <type_traits>
#include <utility>

namespace vedra::python {

// Holds off automatic collection for the lifetime of the guard: for work that makes tracked
// objects and runs no Python code of its own (the module's tree, its exception class), so that no
// finalizer can run, nor end the thread, midway.
//
// Not on the free-threaded build: the switch is the interpreter's, and other threads run meanwhile,
// so one thread's guard could switch the collector back on under another's, or undo a caller's
// `gc.disable()`. Nor is it needed there: those builds (3.13 and later) start a collection only
// between bytecodes, never inside an allocation.
class CollectionHeldOff {
public:
#ifdef Py_GIL_DISABLED
    CollectionHeldOff() noexcept {}
#else
    CollectionHeldOff() noexcept : was_enabled_(PyGC_Disable() != 0) {}
#endif
    CollectionHeldOff(const CollectionHeldOff&) = delete;
    CollectionHeldOff& operator=(const CollectionHeldOff&) = delete;
#ifndef Py_GIL_DISABLED
    ~CollectionHeldOff() {
        if (was_enabled_) PyGC_Enable();
    }

private:
    bool was_enabled_;
#endif
};

// The lock of one object (`ObjectLocked`) or of two at once (`ObjectsLocked`), for the lifetime of
// the guard: on the free-threaded build, the object's critical section, which another thread that
// asks for it waits for (the interpreter's Py_BEGIN_CRITICAL_SECTION and
// Py_BEGIN_CRITICAL_SECTION2, in a form that a C++ exception leaves properly). Two objects are
// taken together, in the interpreter's order, so that two threads never wait for each other; the
// same object twice is taken once. With the interpreter lock, the guards do nothing: that lock
// covers every object already (threads.md).
//
// A critical section holds only while the thread stays attached to the interpreter: work under
// one never runs Python code, waits for a lock, or takes another object's critical section, any of
// which may let other threads in meanwhile.
#ifdef Py_GIL_DISABLED
class ObjectLocked {
public:
    explicit ObjectLocked(PyObject* object) noexcept { PyCriticalSection_Begin(&section_, object); }
    ObjectLocked(const ObjectLocked&) = delete;
    ObjectLocked& operator=(const ObjectLocked&) = delete;
    ~ObjectLocked() { PyCriticalSection_End(&section_); }

private:
    PyCriticalSection section_;
};

class ObjectsLocked {
public:
    ObjectsLocked(PyObject* a, PyObject* b) noexcept { PyCriticalSection2_Begin(&section_, a, b); }
    ObjectsLocked(const ObjectsLocked&) = delete;
    ObjectsLocked& operator=(const ObjectsLocked&) = delete;
    ~ObjectsLocked() { PyCriticalSection2_End(&section_); }

private:
    PyCriticalSection2 section_;
};
#else
class ObjectLocked {
public:
    explicit ObjectLocked(PyObject*) noexcept {}
    ObjectLocked(const ObjectLocked&) = delete;
    ObjectLocked& operator=(const ObjectLocked&) = delete;
};

class ObjectsLocked {
public:
    ObjectsLocked(PyObject*, PyObject*) noexcept {}
    ObjectsLocked(const ObjectsLocked&) = delete;
    ObjectsLocked& operator=(const ObjectsLocked&) = delete;
};
#endif

// Releases the interpreter lock for the lifetime of the guard. The lock is taken back in the
// destructor, so a C++ exception that leaves the scope reaches its handler with the lock held.
class InterpreterLockReleased {
public:
    InterpreterLockReleased() noexcept : state_(PyEval_SaveThread()) {}
    InterpreterLockReleased(const InterpreterLockReleased&) = delete;
    InterpreterLockReleased& operator=(const InterpreterLockReleased&) = delete;
    ~InterpreterLockReleased() { vedra_restore_thread(state_); }

    // Runs `body` with the interpreter lock held, then releases the lock again. Should the
    // interpreter end the thread on its way back, `before_parking(argument)` runs before it parks:
    // it gives up what the thread holds that others may wait for.
    template <class Body>
        requires std::is_nothrow_invocable_v<Body&>
    void with_lock(Body&& body, void (*before_parking)(void*), void* argument) noexcept {
        vedra_restore_thread_or(state_, before_parking, argument);
        body();
        state_ = PyEval_SaveThread();
    }

private:
    PyThreadState* state_;
};

}  // namespace vedra::python
