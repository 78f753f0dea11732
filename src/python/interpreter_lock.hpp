// Releasing the interpreter lock around native work that may block, and taking it back safely
// while the interpreter exits.
//
// CPython 3.11 to 3.13 end a thread that asks for the interpreter lock after the interpreter has
// begun to finalize: the request calls pthread_exit, whose forced unwind would cross the module's
// noexcept frames and abort the process. (3.14 parks such a thread instead.) Asking first whether
// the interpreter is finalizing (`_Py_IsFinalizing` up to 3.12, `Py_IsFinalizing` from 3.13) does
// not help a thread that is already waiting for the lock when finalizing begins. Exit callbacks,
// though, run in every version before the interpreter marks itself finalizing, and with the lock
// held: the module's exit callback lets the threads already on their way back arrive, then closes
// the way back to every thread but the exiting one. A thread that finds the way closed parks for
// the rest of the process's life, much as the interpreter stops its own daemon threads at exit.
// Exit callbacks run last first, so those registered before the module's import run after its
// own: another thread that comes back from its native work while they run parks too.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <type_traits>
#include <utility>

namespace vedra::python {

// Registers the module's exit callback, once per process. Call it before the first
// `InterpreterLockReleased`, with the interpreter lock held. False with a Python error set when the
// callback cannot be registered.
[[nodiscard]] bool watch_interpreter_exit() noexcept;

// Releases the interpreter lock for the lifetime of the guard. The lock is taken back in the
// destructor, so a C++ exception that leaves the scope reaches its handler with the lock held; but
// once the interpreter exits, a thread other than the exiting one never returns from the
// destructor (see above).
class InterpreterLockReleased {
public:
    InterpreterLockReleased() noexcept : state_(PyEval_SaveThread()) {}
    InterpreterLockReleased(const InterpreterLockReleased&) = delete;
    InterpreterLockReleased& operator=(const InterpreterLockReleased&) = delete;
    ~InterpreterLockReleased() {
        if (!take_back()) park_forever();
    }

    // Runs `body` with the interpreter lock held, then releases the lock again. False, and `body`
    // does not run, when the interpreter is exiting; the guard's destructor then parks the thread.
    template <class Body>
        requires std::is_nothrow_invocable_v<Body&>
    [[nodiscard]] bool with_lock(Body&& body) noexcept {
        if (!take_back()) return false;
        body();
        state_ = PyEval_SaveThread();
        return true;
    }

private:
    // Takes the lock back, unless the interpreter is exiting and this is not the exiting thread.
    [[nodiscard]] bool take_back() noexcept;
    [[noreturn]] static void park_forever() noexcept;

    PyThreadState* state_;
};

}  // namespace vedra::python
