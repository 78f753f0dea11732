// The slot boundary: where C++ exceptions become Python errors.
//
// Every function that the interpreter calls runs its body through `guarded`, so that no C++
// exception ever crosses into the interpreter. An internal fault becomes the Python exception
// `InternalFault` (after a notice on standard error), an allocation failure MemoryError, and any
// other C++ exception an `InternalFault` as well.
//
// The unwind that ends a thread while the interpreter exits is no exception of the module's
// (threads.md): the boundary parks the thread where the C++ runtime lets it recognise the unwind
// (libstdc++), rather than turn it into a fault.
#pragma once

#include "python/capi.hpp"

#include <string_view>
#include <type_traits>
#include <utility>

#include "fault.hpp"

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

namespace vedra::python {

// Makes the `InternalFault` class (a direct subclass of BaseException) unless it is made already,
// for the life of the process; false with a Python error set if it cannot be made. The module's
// initialisation calls it first, before anything can raise the class.
[[nodiscard]] bool make_internal_fault_class() noexcept;

// Raises `InternalFault` with `message` (UTF-8) as its message; no notice is written.
void raise_internal_fault(std::string_view message) noexcept;

// Turns the C++ exception being handled into a Python error. Call only inside a catch block.
// `where` names the boundary for exceptions that carry no location of their own.
void raise_active_exception(SourceLocation where) noexcept;

// The value a slot returns to say that it failed.
template <class R>
[[nodiscard]] constexpr R failed_result() noexcept {
    if constexpr (std::is_pointer_v<R>) {
        return nullptr;
    } else {
        static_assert(std::is_same_v<R, int>, "slot results are object pointers or int");
        return -1;
    }
}

// Runs `body` (which returns a slot's result) and turns any C++ exception it throws into the
// matching Python error and the slot's failure value. Always inlined, with the body: the boundary
// costs the successful call nothing, whichever compiler weighs the handler's size.
template <class Body>
[[nodiscard, gnu::always_inline]] inline auto guarded(Body&& body,
                           SourceLocation where = SourceLocation::current()) noexcept
    -> std::invoke_result_t<Body> {
    using Result = std::invoke_result_t<Body>;
    try {
        return std::forward<Body>(body)();
#if defined(__GLIBCXX__)
    } catch (abi::__forced_unwind&) {
        vedra_park_thread();
#endif
    } catch (...) {
        raise_active_exception(where);
        return failed_result<Result>();
    }
}

}  // namespace vedra::python
