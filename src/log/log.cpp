#include "log.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "io/stdout_stream.hpp"
#include "unicode/utf8.hpp"

namespace vedra::log {

std::string_view level_name(Level level) noexcept {
    switch (level) {
        case Level::error: return "ERROR";
        case Level::warn: return "WARN";
        case Level::info: return "INFO";
        case Level::debug: return "DEBUG";
        case Level::trace: return "TRACE";
    }
    return "";
}

namespace {

std::string_view level_colour(Level level) noexcept {
    switch (level) {
        case Level::error: return "\x1b[31m";
        case Level::warn: return "\x1b[33m";
        case Level::info: return "\x1b[32m";
        case Level::debug: return "\x1b[34m";
        case Level::trace: return "\x1b[35m";
    }
    return "";
}

void append_timestamp(std::string& out) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    out.append(text, n);
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%06ldZ", static_cast<long>(micros));
    out += fraction;
}

enum : int { unset = 0, being_set = 1, set = 2 };
std::atomic<int> global_state{unset};
Subscriber* global_subscriber = nullptr;  // written once, before global_state becomes `set`

}  // namespace

// Line format: "<time> <LEVEL> <target>: <message>", the level coloured when colour is on.
void StdoutSubscriber::record(Level level, std::string_view target, std::string_view message) {
    if (!enabled(level)) return;
    std::string line;
    line.reserve(48 + target.size() + message.size());
    append_timestamp(line);
    line += ' ';
    if (colour_) line += level_colour(level);
    line += level_name(level);
    if (colour_) line += "\x1b[0m";
    line += ' ';
    line += target;
    line += ": ";
    line += message;
    line += '\n';
    io::StdoutStream& out = io::StdoutStream::instance();
    auto guard = out.lock();
    (void)out.write(line);  // a log line that cannot be written is dropped
}

bool set_global_default(std::unique_ptr<Subscriber> subscriber) {
    int expected = unset;
    if (!global_state.compare_exchange_strong(expected, being_set, std::memory_order_acq_rel))
        return false;
    global_subscriber = subscriber.release();  // kept for the life of the process
    global_state.store(set, std::memory_order_release);
    return true;
}

void emit(Level level, std::string_view target, std::string_view message) {
    if (global_state.load(std::memory_order_acquire) != set) return;
    if (global_subscriber->enabled(level)) global_subscriber->record(level, target, message);
}

std::unique_ptr<Subscriber> default_subscriber_from_environment() {
    const char* no_color = std::getenv("NO_COLOR");
    const bool colour_off =
        no_color != nullptr && *no_color != '\0' && unicode::is_valid_utf8(no_color);
    return std::make_unique<StdoutSubscriber>(Level::info, !colour_off);
}

}  // namespace vedra::log
