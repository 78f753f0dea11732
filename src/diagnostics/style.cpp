// Colour sequences, and the process-wide decision whether reports carry colour.
#include "diagnostics/style.hpp"

#include <unistd.h>

#include "environment.hpp"

namespace vedra::diagnostics {

void PaintedText::open(Colour colour) {
    close();
    if (colour.kind == Colour::Kind::red) {
        put("\x1b[31m");
    } else {
        put("\x1b[38;5;");
        put_decimal(colour.index);
        put("m");
    }
    open_ = colour;
}

void PaintedText::close() {
    if (!open_) return;
    put("\x1b[0m");
    open_.reset();
}

void PaintedText::grow(std::size_t needed) {
    const auto used = static_cast<std::size_t>(next_ - out_.data());
    out_.resize(used + std::max(needed, step));
    next_ = out_.data() + used;
    end_ = out_.data() + out_.size();
}

namespace {

// The inputs of the colour decision, as read from the environment and standard error.
struct ColourEnvironment {
    std::optional<std::string> clicolor;
    std::optional<std::string> clicolor_force;
    std::optional<std::string> no_color;
    std::optional<std::string> term;
    bool stderr_is_terminal = false;
};

ColourEnvironment read_colour_environment() {
    ColourEnvironment env;
    env.clicolor = environment_variable("CLICOLOR");
    env.clicolor_force = environment_variable("CLICOLOR_FORCE");
    env.no_color = environment_variable("NO_COLOR");
    env.term = environment_variable("TERM");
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

}  // namespace

bool reports_use_colour() {
    // The language runs the initialiser once; threads that arrive meanwhile wait for its answer,
    // so every thread sees the same one. It calls no Python, so waiting cannot deadlock.
    static const bool decision = decide_colour(read_colour_environment());
    return decision;
}

}  // namespace vedra::diagnostics
