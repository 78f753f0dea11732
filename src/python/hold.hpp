// Holds on an instance's value: shared holds for reading, one exclusive hold for writing.
//
// A hold promises that nothing changes the value while it is read (or reads it while it is
// written). It is taken only around native work and never spans Python code (threads.md), which
// could be a finalizer or another thread using the same object and would then be refused although
// nothing is wrong. `read_held` and `write_held` are the two ways in. So a refusal cannot happen
// unless a hold spanned Python code after all, which the tests provoke (a finalizer that writes
// while a getter builds its list): then a read raises RuntimeError "Already mutably borrowed" and a
// write RuntimeError "Already borrowed". A comparison reads both values without holds (slots.hpp):
// it calls nothing between its first read and its result.
#pragma once

#include "python/capi.hpp"

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

#include "python/verbatim.hpp"

namespace vedra::python {

// Who is using a value: a count of shared holds, or one exclusive hold. Only touched with the
// interpreter lock held, so a plain integer is enough. Holds are taken only around
// native work, so they never nest deeper than the native calls that take them: the count stays
// tiny.
class HoldState {
public:
    [[nodiscard]] bool try_share() noexcept {
        if (state_ == exclusive) return false;
        ++state_;
        return true;
    }
    void end_share() noexcept { --state_; }
    [[nodiscard]] bool try_exclusive() noexcept {
        if (state_ != 0) return false;
        state_ = exclusive;
        return true;
    }
    void end_exclusive() noexcept { state_ = 0; }

private:
    static constexpr std::int32_t exclusive = -1;
    std::int32_t state_ = 0;
};

// A hold for the guard's lifetime, if it was granted: taken with `take`, ended with `end`.
template <bool (HoldState::*take)() noexcept, void (HoldState::*end)() noexcept>
class HoldGuard {
public:
    explicit HoldGuard(HoldState& state) noexcept : state_((state.*take)() ? &state : nullptr) {}
    HoldGuard(const HoldGuard&) = delete;
    HoldGuard& operator=(const HoldGuard&) = delete;
    ~HoldGuard() {
        if (state_ != nullptr) (state_->*end)();
    }
    explicit operator bool() const noexcept { return state_ != nullptr; }

private:
    HoldState* state_;
};

using SharedHold = HoldGuard<&HoldState::try_share, &HoldState::end_share>;
using ExclusiveHold = HoldGuard<&HoldState::try_exclusive, &HoldState::end_exclusive>;

// RuntimeError "Already mutably borrowed": a shared hold was refused. Returns null.
inline PyObject* refuse_read() noexcept {
    vedra_set_string(PyExc_RuntimeError, verbatim::read_refused);
    return nullptr;
}

// `read(value)` under a shared hold. `read` is native work only and gives what the caller needs
// out of the value, by copy. Empty, with the refusal raised, if the hold is refused.
template <class T, class Read>
[[nodiscard]] auto read_held(HoldState& hold, const T& value, Read&& read)
    -> std::optional<std::invoke_result_t<Read, const T&>> {
    const SharedHold shared(hold);
    if (!shared) {
        refuse_read();
        return std::nullopt;
    }
    return std::forward<Read>(read)(value);
}

// `write(value)` under the exclusive hold; `write` is native work only. False, with the refusal
// raised, if the hold is refused.
template <class T, class Write>
[[nodiscard]] bool write_held(HoldState& hold, T& value, Write&& write) {
    const ExclusiveHold exclusive(hold);
    if (!exclusive) {
        vedra_set_string(PyExc_RuntimeError, verbatim::write_refused);
        return false;
    }
    std::forward<Write>(write)(value);
    return true;
}

}  // namespace vedra::python
