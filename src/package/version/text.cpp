/*
 * Keeps a list of texts in one heap block that a TextList owns through a single pointer, and
 * writes such lists as dotted text or as quoted debug text. The two factories, of_joined and
 * of_texts, compute the block's full size, fill it once and hand it to the list, so a copy is a
 * plain byte copy and a text is found from two neighbouring end offsets. Two pointer values are
 * special: the shared empty block is an empty list, and null is the absent state of
 * OptionalTextList.
 */
#include "text.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>

#include "fault.hpp"
#include "unicode/properties.hpp"
#include "unicode/utf8.hpp"

namespace vedra::version {

// Block layout: Header, then `count` end offsets (uint32), then `bytes` bytes of text.
struct TextList::Header {
    std::uint32_t count;
    std::uint32_t bytes;
};

namespace {

// Recognised by its address, so it must never be written to; it lets an empty list exist without
// allocating.
constinit TextList::Header empty_block{0, 0};  // shared by every empty list; never freed

constexpr std::size_t limit = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void too_large() {
    throw CapacityExceeded("a list of texts in a version value holds at most 4294967295 bytes");
}

TextList::Header* allocate_block(std::size_t count, std::size_t bytes) {
    // Checked before the casts below, since both numbers are stored in 32 bits.
    if (count > limit || bytes > limit) too_large();
    if (count == 0) return &empty_block;
    // The text comes last because it needs no alignment, so no padding is required: "alpha.1"
    // takes 8 + 2 * 4 + 6 = 22 bytes.
    void* memory = ::operator new(sizeof(TextList::Header) + count * sizeof(std::uint32_t) + bytes);
    auto* header = static_cast<TextList::Header*>(memory);
    header->count = static_cast<std::uint32_t>(count);
    header->bytes = static_cast<std::uint32_t>(bytes);
    return header;
}

std::uint32_t* ends_of(TextList::Header* h) noexcept {
    return reinterpret_cast<std::uint32_t*>(h + 1);
}

char* bytes_of(TextList::Header* h) noexcept {
    return reinterpret_cast<char*>(ends_of(h) + h->count);
}

TextList::Header* copy_block(const TextList::Header* h) {
    // Null and the shared block pass through as they are, so an absent list copies as absent.
    if (h == nullptr || h == &empty_block) return const_cast<TextList::Header*>(h);
    const std::size_t size = sizeof(TextList::Header) + h->count * sizeof(std::uint32_t) + h->bytes;
    void* memory = ::operator new(size);
    std::memcpy(memory, h, size);
    return static_cast<TextList::Header*>(memory);
}

}  // namespace

TextList::TextList() noexcept : block_(&empty_block) {}

TextList::TextList(const TextList& other) : block_(copy_block(other.block_)) {}

// The source gives up its block; otherwise both lists would free it.
TextList::TextList(TextList&& other) noexcept : block_(other.block_) { other.block_ = &empty_block; }

TextList& TextList::operator=(const TextList& other) {
    if (this != &other) {
        // Copied before the release, so that a failed allocation leaves this list unchanged.
        Header* copy = copy_block(other.block_);
        release();
        block_ = copy;
    }
    return *this;
}

TextList& TextList::operator=(TextList&& other) noexcept {
    if (this != &other) {
        release();
        block_ = other.block_;
        other.block_ = &empty_block;
    }
    return *this;
}

void TextList::release() noexcept {
    if (block_ != nullptr && block_ != &empty_block) ::operator delete(block_);
    block_ = &empty_block;
}

const std::uint32_t* TextList::ends() const noexcept { return ends_of(block_); }
const char* TextList::bytes() const noexcept { return bytes_of(block_); }

std::size_t TextList::size() const noexcept { return block_->count; }

// Requires i < size(). With ends {5, 6} over the bytes "alpha1", text 1 runs from 5 to 6 and is
// "1".
std::string_view TextList::operator[](std::size_t i) const noexcept {
    const std::uint32_t* e = ends();
    const std::uint32_t begin = i == 0 ? 0 : e[i - 1];
    return {bytes() + begin, e[i] - begin};
}

TextList::const_iterator TextList::begin() const noexcept { return {this, 0}; }
TextList::const_iterator TextList::end() const noexcept { return {this, size()}; }

// `joined` must hold exactly count - 1 dots: the block is sized from that, and the loop writes one
// end per dot plus a last one without checking bounds. "alpha.1" with count 2 stores "alpha1" and
// the ends 5 and 6.
TextList TextList::of_joined(std::string_view joined, std::size_t count) {
    if (count == 0) return TextList();
    Header* block = allocate_block(count, joined.size() - (count - 1));
    std::uint32_t* e = ends_of(block);
    char* out = bytes_of(block);
    std::uint32_t written = 0;
    // Parts are short: one pass over the bytes, a dot ends a part.
    for (const char c : joined) {
        if (c == '.') {
            *e++ = written;
        } else {
            out[written++] = c;
        }
    }
    *e = written;
    return TextList(block);
}

TextList TextList::of_texts(std::span<const std::string_view> texts) {
    std::size_t bytes = 0;
    for (const std::string_view text : texts) {
        bytes += text.size();
        if (bytes > limit) too_large();
    }
    Header* block = allocate_block(texts.size(), bytes);
    // Only a span of no texts gets here; a single empty text has count 1 and a block of its own.
    if (block == &empty_block) return TextList();
    std::uint32_t* e = ends_of(block);
    char* out = bytes_of(block);
    std::uint32_t written = 0;
    for (const std::string_view text : texts) {
        std::memcpy(out + written, text.data(), text.size());
        written += static_cast<std::uint32_t>(text.size());
        *e++ = written;
    }
    return TextList(block);
}

bool operator==(const TextList& a, const TextList& b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

std::strong_ordering operator<=>(const TextList& a, const TextList& b) noexcept {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // string_view compares bytes as unsigned char: plain UTF-8 byte order.
        if (const auto c = a[i] <=> b[i]; c != 0) return c;
    }
    // When one list is a prefix of the other, the shorter is less: "alpha" comes before "alpha.1".
    return a.size() <=> b.size();
}

void OptionalTextList::reset() noexcept {
    list_.release();
    // Set after release(), which leaves the pointer on the empty block: null means absent, which
    // differs from present but empty.
    list_.block_ = nullptr;
}

void write_joined(std::string& out, const TextList& list) {
    bool first = true;
    for (std::string_view text : list) {
        if (!first) out += '.';
        out += text;
        first = false;
    }
}

void write_code_point_escape(std::string& out, char32_t cp) {
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(cp), 16);
    out += "\\u{";
    out.append(digits, result.ptr);
    out += '}';
}

namespace {

bool plain_ascii(unsigned char c) noexcept { return c >= 0x20 && c < 0x7F && c != '\\' && c != '"'; }

}  // namespace

void write_quoted(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy runs of characters that stand for themselves in one go.
        std::size_t run = i;
        while (run < text.size() && plain_ascii(static_cast<unsigned char>(text[run]))) ++run;
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size()) break;

        const unicode::Decoded d = unicode::decode_at(text, i);
        const char32_t c = d.code_point;
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case 0: out += "\\0"; break;
            default:
                if (c < 0x80 || unicode::is_grapheme_extend(c) || !unicode::is_printable(c)) {
                    write_code_point_escape(out, c);
                } else if (c == unicode::replacement_character && d.length == 1) {
                    write_code_point_escape(out, c);  // a malformed byte; never from Python text
                } else {
                    out.append(text.data() + i, d.length);
                }
        }
        i += d.length;
    }
    out += '"';
}

void write_list(std::string& out, const TextList& list) {
    out += '[';
    bool first = true;
    for (std::string_view text : list) {
        if (!first) out += ", ";
        write_quoted(out, text);
        first = false;
    }
    out += ']';
}

// Keeps absent and empty apart: None against Some([]).
void write_optional_list(std::string& out, const OptionalTextList& list) {
    if (!list) {
        out += "None";
        return;
    }
    out += "Some(";
    write_list(out, *list);
    out += ')';
}

}  // namespace vedra::version
