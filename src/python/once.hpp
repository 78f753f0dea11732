// The binding's one run-once idiom: a process-wide value that the first one stored wins.
//
// Making the value may run Python code and so let another thread in (owned.hpp): two threads can
// both make one. Each then offers its own; the first stored is kept, every caller gets that one,
// and a later offer is discarded. Nothing waits, so the interpreter lock is never held while
// waiting for another thread, and no thread can wait for itself.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <atomic>

#include "python/owned.hpp"

namespace vedra::python {

// A value that is `unset` until the first store and never changes afterwards.
template <class T, T unset>
class FirstStored {
public:
    constexpr FirstStored() noexcept = default;
    FirstStored(const FirstStored&) = delete;
    FirstStored& operator=(const FirstStored&) = delete;

    // The stored value, or `unset`.
    [[nodiscard]] T get() const noexcept { return value_.load(std::memory_order_acquire); }

    // Stores `offered` unless a value is stored already; gives the stored value either way.
    [[nodiscard]] T offer(T offered) noexcept {
        T stored = unset;
        if (value_.compare_exchange_strong(stored, offered, std::memory_order_acq_rel,
                                           std::memory_order_acquire)) {
            return offered;
        }
        return stored;
    }

private:
    std::atomic<T> value_{unset};
};

// A Python object made at its first use and kept for the life of the process.
class ObjectCell {
public:
    constexpr ObjectCell() noexcept = default;

    // The object (borrowed), or null while none is made.
    [[nodiscard]] PyObject* get() const noexcept { return cell_.get(); }

    // The object (borrowed), made by `make` (which gives an OwnedRef) if the cell is empty. Null
    // with a Python error set if it cannot be made.
    template <class Make>
    [[nodiscard]] PyObject* get_or_make(Make&& make) noexcept {
        if (PyObject* object = cell_.get()) return object;
        OwnedRef made = make();
        if (!made) return nullptr;
        PyObject* stored = cell_.offer(made.get());
        if (stored == made.get()) static_cast<void>(made.release());  // now the cell's reference
        return stored;
    }

private:
    FirstStored<PyObject*, nullptr> cell_;
};

// A name (a keyword, `__all__`) as a `str`, interned at its first use and kept for the life of
// the process.
class InternedName {
public:
    explicit constexpr InternedName(const char* text) noexcept : text_(text) {}
    InternedName(const InternedName&) = delete;
    InternedName& operator=(const InternedName&) = delete;

    [[nodiscard]] const char* text() const noexcept { return text_; }
    // Borrowed; null with a Python error set if the string cannot be made.
    [[nodiscard]] PyObject* object() noexcept {
        return object_.get_or_make(
            [this] { return OwnedRef::steal(PyUnicode_InternFromString(text_)); });
    }
    // True if `key`, a `str`, is this name: the same interned object, or the same text.
    [[nodiscard]] bool matches(PyObject* key) const noexcept {
        // Names written in a call are interned, so the identity test usually decides; two
        // interned `str` of the same text are one object, so for one it decides alone.
        PyObject* name = object_.get();
        if (key == name) return true;
        if (name != nullptr && PyUnicode_CheckExact(key) && PyUnicode_CHECK_INTERNED(key)) {
            return false;
        }
        return PyUnicode_CompareWithASCIIString(key, text_) == 0;
    }

private:
    const char* text_;
    ObjectCell object_;
};

}  // namespace vedra::python
