// The ways back into the interpreter, and what happens on them while the interpreter exits.
//
// CPython 3.11 to 3.13 end a thread that asks for the interpreter lock after the interpreter has
// begun to finalize: the request calls pthread_exit, whose forced unwind climbs the thread's stack.
// The interpreter's own frames let it pass, and a pure-Python thread simply ends. The module's
// frames must not: a `noexcept` frame would abort the process, a `catch (...)` would turn the
// unwind into a fault, and every destructor on the way would touch Python objects without the
// lock. (3.14 parks such a thread in the lock request instead.)
//
// So every call through which the module lets the interpreter run Python code goes through one of
// the functions below (interpreter_lock.c): a user's `__index__`, `__len__`, `__getitem__`,
// iterator or `__str__`, a signal handler, dropping the last reference to an object of the
// caller's (a finalizer), taking the interpreter lock back after native work, and the calls that
// may start a collection, whose finalizers run any Python code: setting an error (which drops the
// one pending and, on 3.11, may make an exception object at once) and, on 3.11, making a list.
// Should the interpreter end the thread there, the thread parks for the rest of the process's life
// right at that call, before the unwind reaches any frame of the module's C++ code. Nothing is
// closed at exit: a thread that comes back before the interpreter finalizes (one started by an
// exit callback, say) carries on.
//
// Calls that run no Python code go straight to the interpreter: reading an `int` (only another
// object's `__index__` is Python code), a list or a tuple; making a `str`, an `int` or an
// instance of the module's classes (the collector tracks none of them).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <type_traits>
#include <utility>

extern "C" {
// PyLong_AsLong, PySequence_Size, PyObject_GetIter, PyIter_Next, PyErr_CheckSignals,
// PyEval_RestoreThread, Py_XDECREF and PyErr_Clear, each made where the thread parks if it is
// ended during the call.
long vedra_as_long(PyObject* object) noexcept;
Py_ssize_t vedra_sequence_size(PyObject* object) noexcept;
PyObject* vedra_get_iter(PyObject* object) noexcept;
PyObject* vedra_iter_next(PyObject* iterator) noexcept;
int vedra_check_signals() noexcept;
void vedra_restore_thread(PyThreadState* state) noexcept;
// PyEval_RestoreThread, where a thread that is ended during the call first runs
// `before_parking(argument)`, then parks.
void vedra_restore_thread_or(PyThreadState* state, void (*before_parking)(void*),
                             void* argument) noexcept;
void vedra_decref(PyObject* object) noexcept;
void vedra_clear_error() noexcept;
// PyObject_Str, PyObject_CallOneArg and PyList_New, made the same way.
PyObject* vedra_str(PyObject* object) noexcept;
PyObject* vedra_call_one_arg(PyObject* callable, PyObject* argument) noexcept;
PyObject* vedra_list_new(Py_ssize_t size) noexcept;
// Takes the pending error off the error indicator as one normalised exception object with its
// traceback (null if none is pending).
PyObject* vedra_fetch_error() noexcept;
// PyErr_SetObject, PyErr_SetString, PyErr_Format and PyErr_NoMemory: every error the module raises
// is set through these.
void vedra_set_object(PyObject* type, PyObject* value) noexcept;
void vedra_set_string(PyObject* type, const char* message) noexcept;
PyObject* vedra_format(PyObject* type, const char* format, ...) noexcept;
PyObject* vedra_no_memory() noexcept;
// Parks the calling thread for the rest of the process's life.
[[noreturn]] void vedra_park_thread() noexcept;
}

namespace vedra::python {

// Drops a reference to an object of the caller's (null: nothing). Only the last reference can run
// a finalizer, so only that one goes through `vedra_decref`.
inline void drop_caller_ref(PyObject* object) noexcept {
    if (object == nullptr) return;
    if (Py_REFCNT(object) > 1) {
        Py_DECREF(object);
    } else {
        vedra_decref(object);
    }
}

// An owned reference to an object that the caller gave or made (an item, an iterator), whose last
// reference may run a finalizer: it is dropped by `drop_caller_ref`.
class CallerRef {
public:
    CallerRef() noexcept = default;
    CallerRef(const CallerRef&) = delete;
    CallerRef& operator=(const CallerRef&) = delete;
    CallerRef(CallerRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    CallerRef& operator=(CallerRef&& other) noexcept {
        if (this != &other) {
            drop_caller_ref(std::exchange(object_, std::exchange(other.object_, nullptr)));
        }
        return *this;
    }
    ~CallerRef() { drop_caller_ref(object_); }

    // Takes over a new reference (null stays null).
    [[nodiscard]] static CallerRef steal(PyObject* object) noexcept { return CallerRef(object); }

    [[nodiscard]] PyObject* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    explicit CallerRef(PyObject* object) noexcept : object_(object) {}
    PyObject* object_ = nullptr;
};

// A new list of `size` empty places. CPython 3.11 may start a collection in the allocation;
// later versions collect only between bytecodes.
[[nodiscard]] inline PyObject* new_list(Py_ssize_t size) noexcept {
#if PY_VERSION_HEX < 0x030C0000
    return vedra_list_new(size);
#else
    return PyList_New(size);
#endif
}

// Holds off automatic collection for the lifetime of the guard: for work that makes tracked
// objects and runs no Python code of its own (the module's tree, its exception class), so that no
// finalizer can run, nor end the thread, midway.
class CollectionHeldOff {
public:
    CollectionHeldOff() noexcept : was_enabled_(PyGC_Disable() != 0) {}
    CollectionHeldOff(const CollectionHeldOff&) = delete;
    CollectionHeldOff& operator=(const CollectionHeldOff&) = delete;
    ~CollectionHeldOff() {
        if (was_enabled_) PyGC_Enable();
    }

private:
    bool was_enabled_;
};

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
