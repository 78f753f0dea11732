// Guards around native work: the interpreter lock released, automatic collection held off.
// What a thread ended by the interpreter's exit does on its way back: threads.md.
#pragma once

#include "python/capi.hpp"

#include <type_traits>
#include <utility>

namespace vedra::python {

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
