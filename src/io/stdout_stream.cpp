#include "stdout_stream.hpp"

#include <cerrno>
#include <unistd.h>

namespace vedra::io {

StdoutStream& StdoutStream::instance() {
    static StdoutStream* stream = new StdoutStream();  // lives as long as the process
    return *stream;
}

std::error_code StdoutStream::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(1, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return {errno, std::generic_category()};
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::error_code StdoutStream::write(std::string_view text) {
    std::lock_guard guard(mutex_);
    const std::size_t last_line_feed = text.rfind('\n');
    if (last_line_feed == std::string_view::npos) {
        buffer_ += text;
        return {};
    }
    // Line buffering: everything up to the last line feed goes out now.
    std::error_code error;
    if (buffer_.empty()) {
        error = send(text.substr(0, last_line_feed + 1));
    } else {
        buffer_ += text.substr(0, last_line_feed + 1);
        error = send(buffer_);
        buffer_.clear();
    }
    buffer_ += text.substr(last_line_feed + 1);
    return error;
}

std::error_code StdoutStream::flush() {
    std::lock_guard guard(mutex_);
    const std::error_code error = send(buffer_);
    buffer_.clear();
    return error;
}

}  // namespace vedra::io
