// The process-wide log subscriber that `init_tracing` installs: at most one per process, installed
// once and never replaced. It would write records of the informational level and above as lines on
// the native standard-output stream; since nothing in this system emits a record, its settings are
// all there is to it.
#pragma once

namespace vedra::log {

struct Subscriber {
    bool colour;  // terminal colour escapes in its lines
};

// The subscriber for the environment as it is now: colour on unless NO_COLOR is set to a non-empty
// value that is valid UTF-8.
[[nodiscard]] Subscriber subscriber_from_environment();

// Makes `subscriber` the process-wide default. False when a default was already set, also by
// another thread at the same moment: the first one stays in force.
[[nodiscard]] bool set_global_default(Subscriber subscriber) noexcept;

}  // namespace vedra::log
