#include "python/stdout_stream.hpp"

#include <mutex>
#include <new>
#include <pthread.h>

namespace vedra::python {

namespace {

// The stream's lock: a plain mutex and, per thread, how deep that thread holds it. Counting by
// hand rather than using a recursive mutex keeps the lock usable after fork, where the forking
// thread lives on under another thread id.
std::mutex line_mutex;
thread_local unsigned line_depth = 0;

// Only the forking thread lives on in a child process: the lock held by any other thread at the
// fork would never be released, so the child starts with a free one.
void free_line_lock_in_child() noexcept {
    if (line_depth == 0) new (&line_mutex) std::mutex();
}

[[maybe_unused]] const bool child_handler_registered =
    pthread_atfork(nullptr, nullptr, free_line_lock_in_child) == 0;

}  // namespace

void abandon_line() noexcept {
    if (line_depth == 0) return;
    line_depth = 0;
    line_mutex.unlock();
}

LineLock::LineLock() {
    if (line_depth == 0) line_mutex.lock();
    ++line_depth;
}

LineLock::~LineLock() {
    if (--line_depth == 0) line_mutex.unlock();
}

}  // namespace vedra::python
