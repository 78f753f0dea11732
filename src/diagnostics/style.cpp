// Glyphs, colour sequences, and the process-wide decision whether reports carry colour.
#include "diagnostics/style.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace vedra::diagnostics {

const Glyphs& glyphs_for(bool box_drawing) noexcept {
    return box_drawing ? box_glyphs : ascii_glyphs;
}

void paint(std::string& out, Colour colour, std::string_view element) {
    out += "\x1b[";
    if (colour.kind == Colour::Kind::red) {
        out += "31";
    } else {
        out += "38;5;";
        // The palette index in decimal, without going through a temporary string.
        const unsigned index = colour.index;
        if (index >= 100) out += char('0' + index / 100);
        if (index >= 10) out += char('0' + index / 10 % 10);
        out += char('0' + index % 10);
    }
    out += 'm';
    out += element;
    out += "\x1b[0m";
}

namespace {

std::optional<std::string> environment_value(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace

ColourEnvironment ColourEnvironment::read() {
    ColourEnvironment env;
    env.clicolor = environment_value("CLICOLOR");
    env.clicolor_force = environment_value("CLICOLOR_FORCE");
    env.no_color = environment_value("NO_COLOR");
    env.term = environment_value("TERM");
    env.stderr_is_terminal = ::isatty(STDERR_FILENO) == 1;
    return env;
}

bool decide_colour(const ColourEnvironment& env) noexcept {
    const bool forced = env.clicolor_force && *env.clicolor_force != "0";
    if (forced) return true;
    const bool enabled = !env.clicolor || *env.clicolor != "0";
    const bool suppressed = env.no_color && !env.no_color->empty();
    const bool capable = env.term && *env.term != "dumb";
    return enabled && capable && env.stderr_is_terminal && !suppressed;
}

bool reports_use_colour() {
    enum : unsigned char { uncomputed = 0, plain = 1, coloured = 2 };
    static std::atomic<unsigned char> decision{uncomputed};

    unsigned char stored = decision.load(std::memory_order_acquire);
    if (stored != uncomputed) return stored == coloured;
    const unsigned char computed = decide_colour(ColourEnvironment::read()) ? coloured : plain;
    // The first value stored wins; a thread that lost the race takes the winner's answer.
    if (decision.compare_exchange_strong(stored, computed, std::memory_order_acq_rel,
                                         std::memory_order_acquire))
        return computed == coloured;
    return stored == coloured;
}

}  // namespace vedra::diagnostics
