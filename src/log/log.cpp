#include "log.hpp"

#include <atomic>
#include <optional>
#include <string>

#include "environment.hpp"
#include "unicode/utf8.hpp"

namespace vedra::log {

namespace {

// The installed subscriber, encoded in one byte so that installing it is a single compare-and-set.
enum : unsigned char { unset, plain, coloured };
constinit std::atomic<unsigned char> global_default{unset};

}  // namespace

Subscriber subscriber_from_environment() {
    const std::optional<std::string> no_color = environment_variable("NO_COLOR");
    const bool colour_off = no_color && !no_color->empty() && unicode::is_valid_utf8(*no_color);
    return Subscriber{.colour = !colour_off};
}

bool set_global_default(Subscriber subscriber) noexcept {
    unsigned char expected = unset;
    return global_default.compare_exchange_strong(expected, subscriber.colour ? coloured : plain);
}

}  // namespace vedra::log
