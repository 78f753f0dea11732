// The ways back into the interpreter, and what happens on them while the interpreter exits.
//
// CPython 3.11 to 3.13 end a thread that asks for the interpreter lock after the interpreter has
// begun to finalize: the request calls pthread_exit, whose forced unwind (`abi::__forced_unwind`)
// climbs the thread's stack. The interpreter's own frames let it pass, and a pure-Python thread
// simply ends. The module's frames must not: a `noexcept` frame would abort the process, a
// `catch (...)` would turn the unwind into a fault, and every destructor on the way would touch
// Python objects without the lock. (3.14 parks such a thread in the lock request instead.)
//
// So every call through which the module lets the interpreter run (a user's `__index__`, `__len__`,
// `__getitem__` or iterator, a signal handler, dropping the last reference to an object, taking
// the interpreter lock back after native work) goes through `from_interpreter`: should the thread
// be ended there, it parks for the rest of the process's life right at that call, before any of
// the module's destructors runs, much as 3.14 does. Nothing is closed at exit, so a thread that
// comes back before the interpreter finalizes (one started by an exit callback, say) carries on.
// The slot boundary parks too (slot_boundary.hpp), for a thread ended anywhere else, such as in a
// finalizer run by a garbage collection.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cxxabi.h>

#include <type_traits>
#include <utility>

namespace vedra::python {

// Parks the calling thread for the rest of the process's life: it blocks every signal (they are
// left to the threads that still run Python code) and waits. Called where the interpreter ended
// the thread, inside the handler of the unwind.
[[noreturn]] void park_ended_thread() noexcept;

// Runs `call`, a call through which the interpreter may run Python code, and gives its result. A
// thread that the interpreter ends during the call parks there (see above).
template <class Call>
    requires std::is_invocable_v<Call&>
decltype(auto) from_interpreter(Call&& call) noexcept {
    try {
        return call();
    } catch (abi::__forced_unwind&) {
        park_ended_thread();
    }
}

// Releases the interpreter lock for the lifetime of the guard. The lock is taken back in the
// destructor, so a C++ exception that leaves the scope reaches its handler with the lock held.
class InterpreterLockReleased {
public:
    InterpreterLockReleased() noexcept : state_(PyEval_SaveThread()) {}
    InterpreterLockReleased(const InterpreterLockReleased&) = delete;
    InterpreterLockReleased& operator=(const InterpreterLockReleased&) = delete;
    ~InterpreterLockReleased() { take_back(); }

    // Runs `body` with the interpreter lock held, then releases the lock again.
    template <class Body>
        requires std::is_nothrow_invocable_v<Body&>
    void with_lock(Body&& body) noexcept {
        take_back();
        body();
        state_ = PyEval_SaveThread();
    }

private:
    void take_back() noexcept {
        from_interpreter([this] { PyEval_RestoreThread(state_); });
    }

    PyThreadState* state_;
};

}  // namespace vedra::python
