// The process's standard output (file descriptor 1) as the module's native code writes it: whole
// lines, never interleaved with another line of this stream. It is not Python's sys.stdout, whose
// buffer is separate.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace vedra::python {

// Writes the whole of `text` to the file descriptor `fd`. When a signal interrupts a write before
// any byte of it went out, `on_interrupt()` (noexcept) says whether to try again (true)
// or to give up (false). Gives the error of a failed write (part of the text may have gone out), or
// std::errc::interrupted when `on_interrupt` gave up.
template <class OnInterrupt>
    requires std::is_nothrow_invocable_r_v<bool, OnInterrupt&>
[[nodiscard]] std::error_code write_all(int fd, std::string_view text, OnInterrupt&& on_interrupt) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written >= 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
        } else if (errno != EINTR) {
            return {errno, std::generic_category()};
        } else if (!on_interrupt()) {
            return std::make_error_code(std::errc::interrupted);
        }
    }
    return {};
}

// The stream's lock for the guard's lifetime. It is re-entrant: a thread that holds it may take it
// again (a signal handler that writes a line while a line of the same thread is being written).
class LineLock {
public:
    LineLock();
    LineLock(const LineLock&) = delete;
    LineLock& operator=(const LineLock&) = delete;
    ~LineLock();
};

// Writes `line` to descriptor 1 under the stream's lock, so that lines of concurrent writers do not
// mix; interruptions as for `write_all`. A line written by a signal handler that `on_interrupt`
// runs goes out before the rest of the interrupted line.
template <class OnInterrupt>
    requires std::is_nothrow_invocable_r_v<bool, OnInterrupt&>
[[nodiscard]] std::error_code write_line(std::string_view line, OnInterrupt&& on_interrupt) {
    const LineLock lock;
    return write_all(STDOUT_FILENO, line, on_interrupt);
}

// For a thread that stops for good inside `on_interrupt` and will never finish its line: releases
// the stream's lock, however deep the thread holds it, so that the other writers go on.
void abandon_line() noexcept;

}  // namespace vedra::python
