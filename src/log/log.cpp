#include "log.hpp"

#include <atomic>

namespace vedra::log {

namespace {

// Whether the subscriber is installed; installing it is a single compare-and-set.
constinit std::atomic<bool> installed{false};

}  // namespace

bool set_global_default(Subscriber) noexcept {
    bool expected = false;
    return installed.compare_exchange_strong(expected, true);
}

}  // namespace vedra::log
