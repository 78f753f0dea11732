// A small structured-logging facility: levels, records, and one process-wide subscriber that is
// installed at most once and never replaced.
#pragma once

#include <memory>
#include <string_view>

namespace vedra::log {

enum class Level : unsigned char { error, warn, info, debug, trace };  // most to least severe

[[nodiscard]] std::string_view level_name(Level level) noexcept;

class Subscriber {
public:
    virtual ~Subscriber() = default;
    [[nodiscard]] virtual bool enabled(Level level) const noexcept = 0;
    virtual void record(Level level, std::string_view target, std::string_view message) = 0;
};

// Writes enabled records as lines on the native standard-output stream.
class StdoutSubscriber final : public Subscriber {
public:
    StdoutSubscriber(Level most_detailed, bool colour) noexcept
        : most_detailed_(most_detailed), colour_(colour) {}
    [[nodiscard]] bool enabled(Level level) const noexcept override { return level <= most_detailed_; }
    void record(Level level, std::string_view target, std::string_view message) override;
    [[nodiscard]] bool colour() const noexcept { return colour_; }

private:
    Level most_detailed_;
    bool colour_;
};

// Makes `subscriber` the process-wide default. False, and the subscriber is discarded, when a default
// was already set (or is being set by another thread): the first one stays in force.
[[nodiscard]] bool set_global_default(std::unique_ptr<Subscriber> subscriber);

// Sends a record to the process-wide subscriber, if there is one and it wants the level.
void emit(Level level, std::string_view target, std::string_view message);

// The subscriber that the module's `init_tracing` installs: informational level, on standard
// output, with colour unless NO_COLOR is set to a non-empty value that is valid UTF-8.
[[nodiscard]] std::unique_ptr<Subscriber> default_subscriber_from_environment();

}  // namespace vedra::log
