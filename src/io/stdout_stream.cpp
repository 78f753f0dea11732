#include "stdout_stream.hpp"

#include <cerrno>
#include <mutex>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace vedra::io {

namespace {

// The stream's lock: a plain mutex and, per thread, how deep that thread holds it. Counting by
// hand rather than using a recursive mutex keeps the lock usable after fork, where the forking
// thread lives on under another thread id.
std::mutex line_mutex;
thread_local unsigned line_depth = 0;

class LineLock {
public:
    LineLock() {
        if (line_depth == 0) line_mutex.lock();
        ++line_depth;
    }
    LineLock(const LineLock&) = delete;
    LineLock& operator=(const LineLock&) = delete;
    ~LineLock() {
        if (--line_depth == 0) line_mutex.unlock();
    }
};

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

std::error_code write_line(std::string_view line, OnInterrupt on_interrupt) {
    const LineLock lock;
    while (!line.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, line.data(), line.size());
        if (written >= 0) {
            line.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno != EINTR) {
            return {errno, std::generic_category()};
        } else if (!on_interrupt()) {
            return std::make_error_code(std::errc::interrupted);
        }
    }
    return {};
}

}  // namespace vedra::io
