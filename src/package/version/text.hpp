// Texts and lists of texts as version values hold them, and the pieces of the text and debug forms
// that all kinds share.
//
// `TextList` keeps a whole list in one allocation (a small header, the end offset of every text,
// then the bytes of all texts back to back), so a parsed pre-release or build list costs a single
// allocation and eight bytes in its owner. The empty list allocates nothing.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <span>
#include <string_view>

namespace vedra::version {

class OptionalTextList;

class TextList {
public:
    class const_iterator;
    struct Header;  // the storage block; its layout is private to text.cpp

    TextList() noexcept;  // the empty list
    TextList(const TextList& other);
    TextList(TextList&& other) noexcept;
    TextList& operator=(const TextList& other);
    TextList& operator=(TextList&& other) noexcept;
    ~TextList() {
        if (block_ != nullptr) release();
    }

    // The list of the `count` texts that single dots join in `joined` (as `write_joined` writes
    // them and the grammar's list rule reads them), the count already known (zero for the empty
    // text).
    [[nodiscard]] static TextList of_joined(std::string_view joined, std::size_t count);
    // The list of `texts`, in one allocation.
    [[nodiscard]] static TextList of_texts(std::span<const std::string_view> texts);

    [[nodiscard]] std::size_t size() const noexcept;
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    [[nodiscard]] std::string_view operator[](std::size_t i) const noexcept;
    [[nodiscard]] const_iterator begin() const noexcept;
    [[nodiscard]] const_iterator end() const noexcept;

    // Texts compare as plain byte strings; lists element by element, a proper prefix being less.
    friend bool operator==(const TextList& a, const TextList& b) noexcept;
    friend std::strong_ordering operator<=>(const TextList& a, const TextList& b) noexcept;

private:
    friend class OptionalTextList;
    explicit TextList(Header* block) noexcept : block_(block) {}
    [[nodiscard]] const std::uint32_t* ends() const noexcept;
    [[nodiscard]] const char* bytes() const noexcept;
    void release() noexcept;

    Header* block_;  // never null for a list; null only inside an absent OptionalTextList
};

class TextList::const_iterator {
public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const TextList* list, std::size_t index) : list_(list), index_(index) {}
    std::string_view operator*() const noexcept { return (*list_)[index_]; }
    const_iterator& operator++() noexcept { ++index_; return *this; }
    const_iterator operator++(int) noexcept { auto old = *this; ++index_; return old; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept {
        return a.index_ == b.index_;
    }

private:
    const TextList* list_ = nullptr;
    std::size_t index_ = 0;
};

// A list that may be absent. Absent and present-but-empty are different states.
class OptionalTextList {
public:
    OptionalTextList() noexcept : list_(nullptr) {}
    OptionalTextList(TextList list) noexcept : list_(std::move(list)) {}  // NOLINT: implicit
    OptionalTextList(const OptionalTextList&) = default;
    OptionalTextList& operator=(const OptionalTextList&) = default;
    // A moved-from optional list is absent.
    OptionalTextList(OptionalTextList&& other) noexcept : list_(std::move(other.list_)) {
        other.list_.block_ = nullptr;
    }
    OptionalTextList& operator=(OptionalTextList&& other) noexcept {
        if (this != &other) {
            list_ = std::move(other.list_);
            other.list_.block_ = nullptr;
        }
        return *this;
    }
    ~OptionalTextList() = default;

    [[nodiscard]] bool has_value() const noexcept { return list_.block_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    // Only valid when has_value().
    [[nodiscard]] const TextList& operator*() const noexcept { return list_; }
    [[nodiscard]] const TextList* operator->() const noexcept { return &list_; }
    void reset() noexcept;

private:
    TextList list_;
};

// The shared pieces of the text form: texts joined with "." between neighbours.
void write_joined(std::string& out, const TextList& list);

// The shared pieces of the debug form.
void write_quoted(std::string& out, std::string_view text);  // "text" with escapes
void write_code_point_escape(std::string& out, char32_t cp);  // \u{202e}
void write_list(std::string& out, const TextList& list);     // ["a", "b"]
void write_optional_list(std::string& out, const OptionalTextList& list);  // None | Some([...])

}  // namespace vedra::version
