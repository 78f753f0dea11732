#include "grammar.hpp"

#include "fault.hpp"
#include "grammar/dot_separated.hpp"
#include "grammar/other.hpp"
#include "grammar/semver.hpp"
#include "grammar/version.hpp"

// The four grammars sit in this one translation unit, each in its own header under grammar/, so
// that the Version choice inlines the other three.

namespace vedra::version {

template <class T>
bool parse_into(std::string_view text, T& out) {
    QuickState state(text);
    return grammar::parse_on(state, out);
}

template <class T>
ParseFailure failure_of(std::string_view text) {
    T value;
    RecordingState state(text);
    if (grammar::parse_on(state, value)) {
        fault("the recording pass accepted what the quick pass refused");
    }
    return state.failure();
}

#define VEDRA_GRAMMAR_ENTRY_POINTS(T)               \
    template bool parse_into(std::string_view, T&); \
    template ParseFailure failure_of<T>(std::string_view);
VEDRA_GRAMMAR_ENTRY_POINTS(SemVer)
VEDRA_GRAMMAR_ENTRY_POINTS(DotSeparated)
VEDRA_GRAMMAR_ENTRY_POINTS(Other)
VEDRA_GRAMMAR_ENTRY_POINTS(Version)
#undef VEDRA_GRAMMAR_ENTRY_POINTS

}  // namespace vedra::version
