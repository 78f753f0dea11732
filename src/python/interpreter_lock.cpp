#include "python/interpreter_lock.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "python/owned.hpp"

namespace vedra::python {

namespace {

// The way back into the interpreter. Every access is sequentially consistent: a returning thread
// counts itself in and then looks at `closed`, while the exit callback sets `closed` and then
// looks at the count, so at least one of the two sees the other.
constinit std::atomic<bool> closed{false};
constinit std::atomic<unsigned long> exiting_thread{0};  // the thread that ran the exit callback
constinit std::atomic<int> returning{0};  // threads counted in, neither holding the lock nor parked

// The exit callback. Runs with the interpreter lock held, before the interpreter marks itself
// finalizing.
PyObject* close_the_way_back(PyObject*, PyObject*) noexcept {
    exiting_thread.store(PyThread_get_thread_ident());
    closed.store(true);
    if (returning.load() != 0) {
        // The threads already on their way need the lock to arrive.
        Py_BEGIN_ALLOW_THREADS
        while (returning.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Py_END_ALLOW_THREADS
    }
    Py_RETURN_NONE;
}

PyMethodDef close_the_way_back_def = {
    "close_the_way_back", close_the_way_back, METH_NOARGS,
    "Lets the threads on their way back into the interpreter arrive, then closes the way.",
};

// Only the forking thread lives on in a child process: no other thread is on its way back there.
void forget_returning_threads_in_child() noexcept { returning.store(0); }

}  // namespace

bool watch_interpreter_exit() noexcept {
    // Guarded by the interpreter lock; the import below may let another thread in, and registering
    // twice does no harm.
    static bool watching = false;
    if (watching) return true;
    const OwnedRef atexit = OwnedRef::steal(PyImport_ImportModule("atexit"));
    if (!atexit) return false;
    const OwnedRef callback = OwnedRef::steal(PyCFunction_New(&close_the_way_back_def, nullptr));
    if (!callback) return false;
    const OwnedRef registered =
        OwnedRef::steal(PyObject_CallMethod(atexit.get(), "register", "O", callback.get()));
    if (!registered) return false;
    if (const int error = pthread_atfork(nullptr, nullptr, forget_returning_threads_in_child)) {
        errno = error;
        PyErr_SetFromErrno(PyExc_OSError);
        return false;
    }
    watching = true;
    return true;
}

bool InterpreterLockReleased::take_back() noexcept {
    returning.fetch_add(1);
    if (closed.load() && exiting_thread.load() != PyThread_get_thread_ident()) {
        returning.fetch_sub(1);
        return false;
    }
    PyEval_RestoreThread(state_);
    returning.fetch_sub(1);
    return true;
}

void InterpreterLockReleased::park_forever() noexcept {
    // Signals are left to the threads that still run Python code.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) pause();
}

}  // namespace vedra::python
