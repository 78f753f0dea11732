// Internal faults: states the code holds to be impossible, and the few operations that are
// deliberately not provided. An internal fault abandons the current call; the Python layer turns
// it into the `InternalFault` exception at the slot boundary and writes a notice to standard error.
#pragma once

#include <source_location>
#include <string>
#include <utility>

namespace vedra {

class InternalFault {
public:
    explicit InternalFault(std::string message,
                           std::source_location where = std::source_location::current())
        : message_(std::move(message)), where_(where) {}

    [[nodiscard]] const std::string& message() const noexcept { return message_; }
    [[nodiscard]] const std::source_location& where() const noexcept { return where_; }

    // The one-line notice written to standard error: the fault's text and where it arose.
    [[nodiscard]] std::string notice() const;

private:
    std::string message_;
    std::source_location where_;
};

// Abandons the current call with an internal fault.
[[noreturn]] void fault(std::string message,
                        std::source_location where = std::source_location::current());

}  // namespace vedra
