// The process's standard output (file descriptor 1) as the module's native code writes it: whole
// lines, never interleaved with another line of this stream. It is not Python's sys.stdout, whose
// buffer is separate.
#pragma once

#include <string_view>
#include <system_error>
#include <type_traits>

namespace vedra::io {

// What a writer does when a signal interrupts a write before any byte of it went out: true to try
// again, false to give up. A reference to the caller's callable, which must outlive the call.
class OnInterrupt {
public:
    template <class Callable>
        requires(!std::is_same_v<std::remove_cvref_t<Callable>, OnInterrupt> &&
                 std::is_nothrow_invocable_r_v<bool, Callable&>)
    OnInterrupt(Callable& callable) noexcept  // implicit, so that a lambda can be passed as it is
        : call_([](void* target) noexcept { return (*static_cast<Callable*>(target))(); }),
          target_(&callable) {}

    [[nodiscard]] bool operator()() const noexcept { return call_(target_); }

private:
    bool (*call_)(void*) noexcept;
    void* target_;
};

// Writes `line` to descriptor 1 under the stream's lock, so that lines of concurrent writers do not
// mix. The lock is re-entrant: a line written by a signal handler that `on_interrupt` runs goes out
// before the rest of the interrupted line. Gives the error of a failed write (part of the line may
// have gone out), or std::errc::interrupted when `on_interrupt` gave up.
[[nodiscard]] std::error_code write_line(std::string_view line, OnInterrupt on_interrupt);

// For a thread that stops for good inside `on_interrupt` and will never finish its line: releases
// the stream's lock, however deep the thread holds it, so that the other writers go on.
void abandon_line() noexcept;

}  // namespace vedra::io
