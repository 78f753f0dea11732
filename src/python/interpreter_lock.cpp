/*
 * Puts the calling thread to sleep for good; it never returns.
 */
#include "python/interpreter_lock.hpp"

#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace vedra::python {

void park_ended_thread() noexcept {
    // Signals are blocked before the wait, so that no handler runs on the parked thread.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) pause();
}

}  // namespace vedra::python
