#include "python/conversions.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "python/errors.hpp"
#include "surface/verbatim.hpp"

namespace vedra::python {

namespace {

// The text conversion without the copy: the UTF-8 text of a `str`, valid while it lives.
std::optional<std::string_view> text_of(PyObject* object) noexcept {
    if (!PyUnicode_Check(object)) {
        raise_not_convertible(object, verbatim::text_target);
        return std::nullopt;
    }
    return utf8_of(object);
}

// The most entries that a length reported by a sequence reserves ahead: the length only sizes the
// result, and an object may claim any length it likes.
constexpr Py_ssize_t reserve_limit = 1024;

// After a failed `len()`: an ordinary error (an Exception) is dropped, since the length only sizes
// the result; anything else, such as KeyboardInterrupt or SystemExit, must reach the caller.
[[nodiscard]] bool drop_ordinary_error() noexcept {
    if (!PyErr_ExceptionMatches(PyExc_Exception)) return false;
    vedra_clear_error();  // the error is the caller's object
    return true;
}

}  // namespace

std::optional<std::uint32_t> Conversion<std::uint32_t>::from_python(PyObject* object) noexcept {
    const long number = as_long(object);
    if (number == -1 && PyErr_Occurred()) return std::nullopt;
    if (number < 0 ||
        static_cast<unsigned long>(number) > std::numeric_limits<std::uint32_t>::max()) {
        vedra_set_string(PyExc_OverflowError, verbatim::out_of_range);
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(number);
}

std::optional<std::string> Conversion<std::string>::from_python(PyObject* object) {
    const std::optional<std::string_view> text = text_of(object);
    if (!text) return std::nullopt;
    return std::string(*text);
}

namespace {

// The texts of a sequence's items in order, gathered so that the list is made in one allocation:
// up to eight kept inline, more on the heap. Each view lives as long as its item.
class GatheredTexts {
public:
    void push(std::string_view text) {
        if (spilled_.empty() && count_ < first_.size()) {
            first_[count_++] = text;
            return;
        }
        if (spilled_.empty()) spilled_.assign(first_.begin(), first_.end());
        spilled_.push_back(text);
        ++count_;
    }
    [[nodiscard]] version::TextList list() const {
        if (!spilled_.empty()) return version::TextList::of_texts(spilled_);
        return version::TextList::of_texts(std::span(first_.data(), count_));
    }

private:
    std::array<std::string_view, 8> first_;
    std::size_t count_ = 0;
    std::vector<std::string_view> spilled_;
};

// A list or a tuple: its items are read in place. Asking its length and iterating it run no
// Python code, and neither does reading a `str`'s text, so the items cannot change meanwhile. (On
// the free-threaded build another thread can change a list meanwhile: a list is read from a copy.)
std::optional<version::TextList> texts_of_items(std::span<PyObject* const> items) {
    GatheredTexts texts;
    for (PyObject* item : items) {
        const std::optional<std::string_view> text = text_of(item);
        if (!text) return std::nullopt;
        texts.push(*text);
    }
    return texts.list();
}

// Any other sequence, iterated once; the items are kept until the list is made. Each step may
// run the caller's Python code (threads.md).
std::optional<version::TextList> texts_of_iteration(PyObject* object) {
    std::vector<OwnedRef> items;
    const Py_ssize_t length = vedra_sequence_size(object);
    if (length >= 0) {
        items.reserve(static_cast<std::size_t>(std::min(length, reserve_limit)));
    } else if (PyErr_Occurred() && !drop_ordinary_error()) {
        return std::nullopt;
    }

    const OwnedRef iterator = OwnedRef::steal(vedra_get_iter(object));
    if (!iterator) return std::nullopt;
    GatheredTexts texts;
    while (true) {
        OwnedRef item = OwnedRef::steal(vedra_iter_next(iterator.get()));
        if (!item) {
            if (PyErr_Occurred()) return std::nullopt;
            break;
        }
        const std::optional<std::string_view> text = text_of(item.get());
        if (!text) return std::nullopt;
        texts.push(*text);
        items.push_back(std::move(item));
    }
    return texts.list();
}

}  // namespace

std::optional<version::TextList> Conversion<version::TextList>::from_python(PyObject* object) {
    if (PyUnicode_Check(object)) {
        vedra_set_string(PyExc_TypeError, verbatim::str_is_not_a_list);
        return std::nullopt;
    }
#ifdef Py_GIL_DISABLED
    // The copy, a tuple, is made under the list's critical section and keeps every item alive.
    if (PyList_CheckExact(object)) {
        const OwnedRef copy = OwnedRef::steal(PyList_AsTuple(object));
        if (!copy) return std::nullopt;
        return from_python(copy.get());
    }
#endif
    if (PyList_CheckExact(object) || PyTuple_CheckExact(object)) {
        return texts_of_items(std::span<PyObject* const>(
            PySequence_Fast_ITEMS(object), static_cast<std::size_t>(Py_SIZE(object))));
    }
    if (!PySequence_Check(object)) {
        raise_not_convertible(object, verbatim::sequence_target);
        return std::nullopt;
    }
    return texts_of_iteration(object);
}

CopiedTexts::CopiedTexts(std::size_t count) {
    if (count > std::size(inline_)) heap_ = new PyObject*[count];
}

CopiedTexts::CopiedTexts(CopiedTexts&& other) noexcept
    : heap_(std::exchange(other.heap_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      ok_(other.ok_) {
    if (heap_ == nullptr) std::copy_n(other.inline_, count_, inline_);
}

CopiedTexts::~CopiedTexts() {
    for (std::size_t i = 0; i < count_; ++i) OwnedRef::drop(items()[i]);
    delete[] heap_;
}

bool CopiedTexts::push(std::string_view text) noexcept {
    PyObject* item = new_str(text).release();
    if (item == nullptr) {
        ok_ = false;
        return false;
    }
    items()[count_++] = item;
    return true;
}

OwnedRef CopiedTexts::to_list() noexcept {
    if (!ok_) return {};
    OwnedRef result = OwnedRef::steal(new_list(static_cast<Py_ssize_t>(count_)));
    if (!result) return {};
    PyObject** taken = items();
    for (std::size_t i = 0; i < count_; ++i) {
        PyList_SET_ITEM(result.get(), static_cast<Py_ssize_t>(i), taken[i]);
    }
    count_ = 0;
    return result;
}

CopiedTexts Conversion<version::TextList>::copy_out(const version::TextList& list) {
    CopiedTexts texts(list.size());
    for (const std::string_view text : list) {
        if (!texts.push(text)) break;
    }
    return texts;
}

std::optional<version::OptionalTextList> Conversion<version::OptionalTextList>::from_python(
    PyObject* object) {
    if (object == Py_None) return version::OptionalTextList();
    std::optional<version::TextList> list = Conversion<version::TextList>::from_python(object);
    if (!list) return std::nullopt;
    return version::OptionalTextList(std::move(*list));
}

std::optional<CopiedTexts> Conversion<version::OptionalTextList>::copy_out(
    const version::OptionalTextList& list) {
    if (!list) return std::nullopt;
    return Conversion<version::TextList>::copy_out(*list);
}

OwnedRef Conversion<version::OptionalTextList>::to_python(Copied&& texts) noexcept {
    if (!texts) return OwnedRef::borrow(Py_None);
    return texts->to_list();
}

}  // namespace vedra::python
