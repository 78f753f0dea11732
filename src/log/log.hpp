// The process-wide log subscriber that `init_tracing` installs: at most one per process, installed
// once and never replaced. It would write records of the informational level and above as lines
// on the native standard-output stream. Nothing in this system emits a record, so no setting of it
// can ever be seen (its colour included, which is why no variable is read for it): whether one is
// installed is all there is to it.
#pragma once

namespace vedra::log {

// The subscriber to install. It carries no settings of its own.
struct Subscriber {};

// The subscriber for the environment as it is now.
[[nodiscard]] inline Subscriber subscriber_from_environment() noexcept { return {}; }

// Makes `subscriber` the process-wide default. False when a default was already set, also by
// another thread at the same moment: the first one stays in force.
[[nodiscard]] bool set_global_default(Subscriber subscriber) noexcept;

}  // namespace vedra::log
