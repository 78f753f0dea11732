// The process's standard output (file descriptor 1) as the module's native code sees it: one
// process-wide, line-buffered writer behind a re-entrant lock. It is not Python's sys.stdout.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

namespace vedra::io {

class StdoutStream {
public:
    [[nodiscard]] static StdoutStream& instance();

    // Appends `text` to the buffer and sends everything up to the last line feed to descriptor 1.
    // On a failed write the error is returned; part of the text may have been written.
    [[nodiscard]] std::error_code write(std::string_view text);
    [[nodiscard]] std::error_code flush();

    // Held by a writer that makes several writes that must not be interleaved with others.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }

private:
    StdoutStream() = default;
    [[nodiscard]] std::error_code send(std::string_view bytes);

    std::recursive_mutex mutex_;
    std::string buffer_;
};

}  // namespace vedra::io
