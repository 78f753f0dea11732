// Holds on an instance's value: shared holds for reading, one exclusive hold for writing.
//
// A hold promises that nothing changes the value while it is read (or reads it while it is
// written). It is taken only around native work and never spans Python code (threads.md), which
// could be a finalizer or another thread using the same object and would then be refused although
// nothing is wrong. `HoldState::read` and `HoldState::write` are the two ways in. So a refusal
// cannot happen unless a hold spanned Python code after all, which the tests provoke (a finalizer
// that writes while a getter builds its list): then a read raises RuntimeError "Already mutably
// borrowed" and a write RuntimeError "Already borrowed". A comparison reads both values without
// holds (slots.hpp): it calls nothing between its first read and its result. Threads that use one
// value at once wait for each other before they take a hold (instance.hpp), so a refusal always
// means re-entry on one thread.
#pragma once

#include "python/capi.hpp"

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include "surface/verbatim.hpp"

namespace vedra::python {

// Who is using a value: a count of shared holds, or one exclusive hold. Only touched with the
// interpreter lock held or, on a free-threaded build, inside the object's critical section, so a
// plain integer is enough; holds never nest deeper than the native calls that take them, so the
// count stays tiny.
class HoldState {
public:
    // `read(value)` under a shared hold. `read` is native work only and gives what the caller needs
    // out of the value, by copy. Empty, with RuntimeError raised, if the hold is refused.
    template <class T, class Read>
    [[nodiscard]] auto read(const T& value, Read&& read)
        -> std::optional<std::invoke_result_t<Read, const T&>> {
        if (state_ == exclusive) {
            vedra_set_string(PyExc_RuntimeError, verbatim::read_refused);
            return std::nullopt;
        }
        ++state_;
        struct End {
            std::int32_t& state;
            ~End() { --state; }
        } end{state_};
        return std::forward<Read>(read)(value);
    }

    // `write(value)` under the exclusive hold; `write` is native work only. False, with
    // RuntimeError raised, if the hold is refused.
    template <class T, class Write>
    [[nodiscard]] bool write(T& value, Write&& write) {
        if (state_ != 0) {
            vedra_set_string(PyExc_RuntimeError, verbatim::write_refused);
            return false;
        }
        state_ = exclusive;
        struct End {
            std::int32_t& state;
            ~End() { state = 0; }
        } end{state_};
        std::forward<Write>(write)(value);
        return true;
    }

private:
    static constexpr std::int32_t exclusive = -1;
    std::int32_t state_ = 0;
};

}  // namespace vedra::python
