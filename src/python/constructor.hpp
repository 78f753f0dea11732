// The rules that the four classes share: the layout of an instance and its hold state, the
// constructor dispatch, the value conversions, the setter protocol and the parse-failure error.
//
// Functions that can fail return an empty optional, false or null with a Python error set. They
// may also throw C++ exceptions (an internal fault, an allocation failure); the slot that called
// them turns those into Python errors at its boundary (`guarded`).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "fault.hpp"
#include "package/version/failure.hpp"
#include "package/version/grammar.hpp"
#include "package/version/text.hpp"
#include "python/classes.hpp"
#include "python/owned.hpp"

namespace vedra::python {

// ---------------------------------------------------------------------------------------------
// Hold state

// Who is using an instance's value: a count of shared holds (readers), or one exclusive hold (a
// writer). All access happens under the interpreter lock, so a plain integer is enough.
class HoldState {
public:
    [[nodiscard]] bool try_share() noexcept {
        if (state_ < 0 || state_ == std::numeric_limits<std::int32_t>::max()) return false;
        ++state_;
        return true;
    }
    void end_share() noexcept { --state_; }
    [[nodiscard]] bool try_exclusive() noexcept {
        if (state_ != 0) return false;
        state_ = exclusive;
        return true;
    }
    void end_exclusive() noexcept { state_ = 0; }

private:
    static constexpr std::int32_t exclusive = -1;
    std::int32_t state_ = 0;
};

// A shared hold for the guard's lifetime, if it was granted.
class SharedHold {
public:
    explicit SharedHold(HoldState& state) noexcept : state_(state.try_share() ? &state : nullptr) {}
    SharedHold(const SharedHold&) = delete;
    SharedHold& operator=(const SharedHold&) = delete;
    ~SharedHold() {
        if (state_ != nullptr) state_->end_share();
    }
    explicit operator bool() const noexcept { return state_ != nullptr; }

private:
    HoldState* state_;
};

// An exclusive hold for the guard's lifetime, if it was granted.
class ExclusiveHold {
public:
    explicit ExclusiveHold(HoldState& state) noexcept
        : state_(state.try_exclusive() ? &state : nullptr) {}
    ExclusiveHold(const ExclusiveHold&) = delete;
    ExclusiveHold& operator=(const ExclusiveHold&) = delete;
    ~ExclusiveHold() {
        if (state_ != nullptr) state_->end_exclusive();
    }
    explicit operator bool() const noexcept { return state_ != nullptr; }

private:
    HoldState* state_;
};

// The internal fault of a comparison whose other operand is under an exclusive hold.
[[noreturn]] void fault_other_operand_held();

// RuntimeError "Already mutably borrowed": a shared hold was refused. Returns null.
PyObject* refuse_read() noexcept;
// RuntimeError "Already borrowed": the exclusive hold was refused. Returns null.
PyObject* refuse_write() noexcept;

// ---------------------------------------------------------------------------------------------
// Instances

// The memory of an instance of one of the classes: the object header, the hold state and the
// version value. The value is constructed in place after every check of the constructor has
// passed and destroyed by the class's deallocation slot.
template <class T>
struct Instance {
    static_assert(std::is_nothrow_move_constructible_v<T>);

    PyObject_HEAD
    HoldState hold;
    alignas(T) unsigned char storage[sizeof(T)];

    [[nodiscard]] static Instance& of(PyObject* object) noexcept {
        return *reinterpret_cast<Instance*>(object);
    }
    [[nodiscard]] T& value() noexcept { return *std::launder(reinterpret_cast<T*>(storage)); }
};

// Allocates an instance of `type` through its allocation slot and moves `value` into it.
template <class T>
[[nodiscard]] PyObject* new_instance(PyTypeObject* type, T&& value) noexcept {
    PyObject* object = type->tp_alloc(type, 0);
    if (object == nullptr) return nullptr;
    Instance<T>& instance = Instance<T>::of(object);
    ::new (static_cast<void*>(&instance.hold)) HoldState();
    ::new (static_cast<void*>(instance.storage)) T(std::move(value));
    return object;
}

// A copy of the value of an instance of the class that holds `T`, taken under a shared hold.
template <class T>
[[nodiscard]] std::optional<T> copy_value(PyObject* object) {
    Instance<T>& instance = Instance<T>::of(object);
    const SharedHold hold(instance.hold);
    if (!hold) {
        refuse_read();
        return std::nullopt;
    }
    return instance.value();
}

// ---------------------------------------------------------------------------------------------
// Errors

// Raises `type` with the UTF-8 `message`, which may hold any character, NUL included.
void raise_text(PyObject* type, std::string_view message) noexcept;

// RuntimeError whose message is the report of a failed parse of `text` as `kind`.
void raise_parse_failure(version::Kind kind, std::string_view text,
                         const version::ParseFailure& failure);

// TypeError "Cannot construct <class_name> from type '<type name>'".
void raise_cannot_construct(const char* class_name, PyObject* argument) noexcept;

// The type's `__qualname__`, or "<failed to extract type name>" if it cannot be had. Null only
// when not even that text can be made.
[[nodiscard]] OwnedRef qualified_type_name(PyObject* object) noexcept;

// ---------------------------------------------------------------------------------------------
// Value conversions

// The UTF-8 text of a `str`, without a copy; valid while the object lives.
[[nodiscard]] inline std::optional<std::string_view> utf8_of(PyObject* text) noexcept {
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text, &size);
    if (data == nullptr) return std::nullopt;
    return std::string_view(data, static_cast<std::size_t>(size));
}

// Unsigned 32-bit conversion: through PyLong_AsLong, then the range 0 to 4294967295.
[[nodiscard]] std::optional<std::uint32_t> to_u32(PyObject* object) noexcept;
// Text conversion: a `str`, copied.
[[nodiscard]] std::optional<std::string> to_text(PyObject* object);
// Text-list conversion: a sequence (not a `str`) of `str`, in iteration order.
[[nodiscard]] std::optional<version::TextList> to_text_list(PyObject* object);
// The text-list conversion for an optional list: `None` gives an absent list.
[[nodiscard]] std::optional<version::OptionalTextList> to_optional_text_list(PyObject* object);

// ---------------------------------------------------------------------------------------------
// Keywords

// A keyword name, interned at its first use and kept for the life of the process.
class InternedName {
public:
    explicit constexpr InternedName(const char* text) noexcept : text_(text) {}
    [[nodiscard]] const char* text() const noexcept { return text_; }
    // Null with a Python error set if the string cannot be made.
    [[nodiscard]] PyObject* object() noexcept;
    // True if `key` is this name: the same interned object, or a `str` of the same text.
    [[nodiscard]] bool matches(PyObject* key) const noexcept {
        if (key == object_) return true;
        return PyUnicode_Check(key) && PyUnicode_CompareWithASCIIString(key, text_) == 0;
    }

private:
    const char* text_;
    PyObject* object_ = nullptr;
};

// Looks `name` up in the keyword mapping. False on an error; otherwise `found` holds the value,
// or nothing when the keyword is absent.
[[nodiscard]] bool lookup_keyword(PyObject* kwargs, InternedName& name, OwnedRef& found) noexcept;

// Walks the mapping's keys in order: the first that is none of `names` raises ValueError
// "'<key>' is an invalid keyword argument for <class_name>()".
[[nodiscard]] bool check_keywords(PyObject* kwargs, std::initializer_list<InternedName*> names,
                                  const char* class_name) noexcept;

// ---------------------------------------------------------------------------------------------
// Constructor dispatch

// The construction from two or more positional values, which does not exist: an internal fault.
[[noreturn]] void construct_from_several();

// The constructor of a class with a keyword form: keywords alone, or exactly one positional
// argument. `from_keywords(kwargs)` and `from_one(argument)` give the value or an empty optional
// with an error set. `requires_arguments` is the class's message for a call without arguments.
template <class T, class FromKeywords, class FromOne>
[[nodiscard]] PyObject* construct(PyTypeObject* type, PyObject* args, PyObject* kwargs,
                                  const char* requires_arguments, FromKeywords&& from_keywords,
                                  FromOne&& from_one) {
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    std::optional<T> value = [&]() -> std::optional<T> {
        // The interpreter may hand over an empty mapping (from `**{}`): it still counts.
        if (kwargs != nullptr) {
            if (count > 0) {
                PyErr_SetString(PyExc_TypeError,
                                "Constructor expects *args or **kwargs, but not both");
                return std::nullopt;
            }
            return from_keywords(kwargs);
        }
        if (count == 1) return from_one(PyTuple_GET_ITEM(args, 0));
        if (count == 0) {
            PyErr_SetString(PyExc_ValueError, requires_arguments);
            return std::nullopt;
        }
        construct_from_several();
    }();
    if (!value) return nullptr;
    return new_instance(type, std::move(*value));
}

// The single-argument form of `SemVer`, `DotSeparated` and `Other` (class `T`): a `str` is parsed
// by `parse`, an instance of `own_class` is copied, a `Version` holding a `T` gives a copy of it.
template <class T>
[[nodiscard]] std::optional<T> from_single_argument(PyObject* argument, PyTypeObject* own_class,
                                                    const char* class_name, version::Kind kind,
                                                    version::Parsed<T> (*parse)(std::string_view)) {
    if (PyUnicode_Check(argument)) {
        const std::optional<std::string_view> text = utf8_of(argument);
        if (!text) return std::nullopt;
        version::Parsed<T> parsed = parse(*text);
        if (!parsed.ok()) {
            raise_parse_failure(kind, *text, parsed.failure());
            return std::nullopt;
        }
        return std::move(parsed).value();
    }
    if (PyObject_TypeCheck(argument, own_class)) return copy_value<T>(argument);

    PyTypeObject* version_type = version_class();
    if (version_type == nullptr) return std::nullopt;
    if (PyObject_TypeCheck(argument, version_type)) {
        Instance<version::Version>& instance = Instance<version::Version>::of(argument);
        const SharedHold hold(instance.hold);
        if (!hold) {
            refuse_read();
            return std::nullopt;
        }
        if (const T* held = std::get_if<T>(&instance.value().value)) return *held;
        std::string message = "Expected ";
        message += class_name;
        message += "; found ";
        version::write_debug(message, instance.value());
        raise_text(PyExc_TypeError, message);
        return std::nullopt;
    }
    raise_cannot_construct(class_name, argument);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Setter protocol

// Replaces a TypeError that is being raised by one whose message starts with
// "argument '<parameter>': " and whose cause is the original's cause; other errors stay as they are.
void prefix_type_error(const char* parameter) noexcept;

// A property setter: refuses deletion, converts `value` with `convert` (an optional result, empty
// with an error set), then stores the result with `store` under an exclusive hold on `hold`.
template <class Convert, class Store>
[[nodiscard]] int set_property(HoldState& hold, PyObject* value, const char* parameter,
                               Convert&& convert, Store&& store) {
    if (value == nullptr) {
        PyErr_SetString(PyExc_AttributeError, "can't delete attribute");
        return -1;
    }
    auto converted = convert(value);
    if (!converted) {
        prefix_type_error(parameter);
        return -1;
    }
    const ExclusiveHold exclusive(hold);
    if (!exclusive) {
        refuse_write();
        return -1;
    }
    store(std::move(*converted));
    return 0;
}

// Builds a new `list` of new `str` from the texts of `list`.
[[nodiscard]] OwnedRef new_str_list(const version::TextList& list) noexcept;
// A new `str` from stored UTF-8 text.
[[nodiscard]] inline OwnedRef new_str(std::string_view text) noexcept {
    return OwnedRef::steal(
        PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

}  // namespace vedra::python
