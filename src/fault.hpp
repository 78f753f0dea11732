// Internal faults: states the code holds to be impossible, and the few operations that are
// deliberately not provided. An internal fault abandons the current call; the Python layer turns
// it into the `InternalFault` exception at the slot boundary and writes a notice to standard error.
#pragma once

#include <new>
#include <string>
#include <utility>

namespace vedra {

// Where an internal fault arose. Like SourceLocation, filled in at the call site through
// default arguments, but built on compiler intrinsics that every supported compiler has.
struct SourceLocation {
    const char* file;
    unsigned line;
    const char* function;

    [[nodiscard]] static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                                          unsigned line = __builtin_LINE(),
                                                          const char* function = __builtin_FUNCTION()) noexcept {
        return {file, line, function};
    }
};

class InternalFault {
public:
    explicit InternalFault(std::string message,
                           SourceLocation where = SourceLocation::current())
        : message_(std::move(message)), where_(where) {}

    [[nodiscard]] const std::string& message() const noexcept { return message_; }
    [[nodiscard]] const SourceLocation& where() const noexcept { return where_; }

    // The one-line notice written to standard error: the fault's text and where it arose.
    [[nodiscard]] std::string notice() const;
    // Writes the notice to standard error, ignoring a failed write: there is nowhere to report
    // it. Throws std::bad_alloc when the notice cannot be made.
    void write_notice() const;

private:
    std::string message_;
    SourceLocation where_;
};

// A value that would outgrow the compact layout of the core (a list of texts holds at most
// 4294967295 bytes). Reaches Python as MemoryError with this message.
class CapacityExceeded : public std::bad_alloc {
public:
    explicit CapacityExceeded(const char* message) noexcept : message_(message) {}
    [[nodiscard]] const char* what() const noexcept override { return message_; }

private:
    const char* message_;
};

// Abandons the current call with an internal fault.
[[noreturn]] void fault(std::string message,
                        SourceLocation where = SourceLocation::current());

}  // namespace vedra
