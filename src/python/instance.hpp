// The memory of an instance of one of the four classes, and the ways to its value.
//
// An instance is the object header, then the version value with the hold state after it, in the
// value's tail padding where it has some (a SemVer instance is 48 bytes: the header, two list
// pointers, three numbers and the hold). The value is constructed in place once the constructor
// knows what it will hold (`NewInstance`), and destroyed by the class's deallocation slot (both
// free through `free_instance`). Code outside this file reaches the value through `read_value`,
// `write_value` and `NewInstance` (a comparison reads it in place, slots.hpp), so that the layout
// can change here alone.
//
// Instances are allocated through the class's own allocation slot, which reuses the memory of
// freed instances of the class (`FreeList`): most instances die young, and a reused block needs
// neither the allocator nor the zeroing of the interpreter's generic allocation. The free-threaded
// build keeps no free list: the interpreter's allocator has a heap per thread already, and one list
// for the process would be one more thing for every thread to wait for.
//
// On the free-threaded build the object header takes 32 bytes rather than 16, and `read_value` and
// `write_value` take the object's critical section before its hold (threads.md).
#pragma once

#include "python/capi.hpp"

#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "package/version/version.hpp"
#include "python/hold.hpp"
#include "python/interpreter_lock.hpp"

namespace vedra::python {

// The value and its hold state. The value is a potentially-overlapping member, so the hold may
// take the value's tail padding.
template <class T>
struct HeldValue {
    [[no_unique_address]] T value;
    HoldState hold;
};

template <class T>
struct Instance {
    static_assert(std::is_nothrow_move_constructible_v<T>);

    PyObject_HEAD
    alignas(HeldValue<T>) unsigned char storage[sizeof(HeldValue<T>)];

    [[nodiscard]] static Instance& of(PyObject* object) noexcept {
        return *reinterpret_cast<Instance*>(object);
    }
    [[nodiscard]] HeldValue<T>& held() noexcept {
        return *std::launder(reinterpret_cast<HeldValue<T>*>(storage));
    }
    [[nodiscard]] T& value() noexcept { return held().value; }
};

#ifndef Py_GIL_DISABLED
// The memory of freed instances of the class that holds a `T`, kept for the next ones. Only
// touched with the interpreter lock held, by the one interpreter that the module accepts.
template <class T>
class FreeList {
public:
    // A block of `sizeof(Instance<T>)` bytes, or null when none is kept.
    [[nodiscard]] static void* take() noexcept {
        Block* block = first_;
        if (block == nullptr) return nullptr;
        first_ = block->next;
        --count_;
        return block;
    }
    // Keeps `memory`; false when the list is full and the caller must free it.
    [[nodiscard]] static bool keep(void* memory) noexcept {
        if (count_ == limit) return false;
        first_ = ::new (memory) Block{first_};
        ++count_;
        return true;
    }

private:
    struct Block {
        Block* next;
    };
    static_assert(sizeof(Block) <= sizeof(Instance<T>));
    static constexpr int limit = 128;  // at most 128 blocks, 7 KB for the largest class
    static inline constinit Block* first_ = nullptr;
    static inline constinit int count_ = 0;
};

// The allocation slot: a kept block or a new one, its header initialised (a reference to the
// class, and the interpreter's bookkeeping, tracemalloc's included); the rest is not zeroed, since
// only `NewInstance` calls it and constructs the value.
template <class T>
PyObject* alloc_slot(PyTypeObject* type, Py_ssize_t) noexcept {
    void* memory = FreeList<T>::take();
    if (memory == nullptr) memory = PyObject_Malloc(sizeof(Instance<T>));
    return PyObject_Init(static_cast<PyObject*>(memory), type);  // MemoryError for null
}

// The release slot: the block is kept for the next instance while the list has room.
template <class T>
void free_slot(void* memory) noexcept {
    if (!FreeList<T>::keep(memory)) PyObject_Free(memory);
}
#else
// The free-threaded build's slots: the interpreter's allocator, nothing kept.
template <class T>
PyObject* alloc_slot(PyTypeObject* type, Py_ssize_t) noexcept {
    return PyObject_Init(static_cast<PyObject*>(PyObject_Malloc(sizeof(Instance<T>))), type);
}

template <class T>
void free_slot(void* memory) noexcept {
    PyObject_Free(memory);
}
#endif

// Destroys the value and hold of an instance whose memory is about to be freed.
template <class T>
void destroy_held(HeldValue<T>& held) noexcept {
    held.~HeldValue<T>();
}
// A Version's: its alternative is destroyed by a switch on its kind, and the memory is then freed
// without the variant's own destructor, which has nothing more to do. libc++ runs that destructor
// through a table of functions, and the indirect call cost `Version('1.2.3')` 6% of its time.
inline void destroy_held(HeldValue<version::Version>& held) noexcept {
    static_assert(std::is_trivially_destructible_v<HoldState>);
    auto& value = held.value.value;
    static_assert(std::variant_size_v<std::remove_reference_t<decltype(value)>> == 3);
    switch (value.index()) {
        case 0: std::destroy_at(std::get_if<0>(&value)); break;
        case 1: std::destroy_at(std::get_if<1>(&value)); break;
        case 2: std::destroy_at(std::get_if<2>(&value)); break;
        default: break;  // valueless: nothing to destroy
    }
}

// Frees an instance that holds a `T`: destroys its value if it has one, frees its memory and drops
// its reference to its (heap) class. The classes are final, so the class's own release slot is
// called by name rather than through the class.
//
// The free-threaded build keeps that reference instead. There the reference that an instance takes
// to its class (`PyObject_Init`) is counted per thread, where no other thread touches it, while
// dropping it is an atomic update of the class's own count, which every thread that frees instances
// would wait for: two threads that make and drop values of their own would run slower together
// than one alone. The classes live as long as the process (module.cpp), so nothing is lost.
template <class T>
[[gnu::always_inline]] inline void free_instance(PyObject* object, bool has_value) noexcept {
    [[maybe_unused]] PyTypeObject* type = Py_TYPE(object);
    if (has_value) destroy_held(Instance<T>::of(object).held());
    free_slot<T>(object);
#ifndef Py_GIL_DISABLED
    Py_DECREF(type);
#endif
}

// The deallocation slot: every instance that Python code sees has its value.
template <class T>
void dealloc_slot(PyObject* self) noexcept {
    free_instance<T>(self, true);
}

// An instance of `type` that is being made: allocated, then its value constructed. Freed again
// (its value destroyed, if it has one) unless `release` hands it over.
template <class T>
class NewInstance {
public:
    // `type` is the class that holds a `T`, whose allocation slot is called by name.
    explicit NewInstance(PyTypeObject* type) noexcept : object_(alloc_slot<T>(type, 0)) {}
    NewInstance(const NewInstance&) = delete;
    NewInstance& operator=(const NewInstance&) = delete;
    ~NewInstance() {
        if (object_ != nullptr) free_instance<T>(object_, constructed_);
    }
    // False, with MemoryError raised, when the allocation failed.
    explicit operator bool() const noexcept { return object_ != nullptr; }

    // Constructs the value from `arguments`, once; the hold starts free.
    template <class... Arguments>
    T& construct(Arguments&&... arguments) {
        auto* held = ::new (static_cast<void*>(Instance<T>::of(object_).storage))
            HeldValue<T>{T(std::forward<Arguments>(arguments)...), HoldState()};
        constructed_ = true;
        return held->value;
    }

    // The instance with its value, now the caller's reference.
    [[nodiscard]] PyObject* release() noexcept { return std::exchange(object_, nullptr); }

private:
    PyObject* object_;
    bool constructed_ = false;
};

// A new instance of `type` holding `value`.
template <class T>
[[nodiscard]] PyObject* new_instance(PyTypeObject* type, T&& value) noexcept {
    NewInstance<T> instance(type);
    if (!instance) return nullptr;
    instance.construct(std::move(value));
    return instance.release();
}

// `read(value)` under a shared hold on the value of `object`, an instance that holds a `T`, taken
// inside the object's critical section.
template <class T, class Read>
[[nodiscard]] auto read_value(PyObject* object, Read&& read) {
    const ObjectLocked locked(object);
    HeldValue<T>& held = Instance<T>::of(object).held();
    return held.hold.read(held.value, std::forward<Read>(read));
}

// A copy of the value of `object`, an instance that holds a `T`.
template <class T>
[[nodiscard]] std::optional<T> copy_value(PyObject* object) {
    return read_value<T>(object, [](const T& value) { return value; });
}

// `write(value)` under the exclusive hold on the value of `object`, taken inside the object's
// critical section.
template <class T, class Write>
[[nodiscard]] bool write_value(PyObject* object, Write&& write) {
    const ObjectLocked locked(object);
    HeldValue<T>& held = Instance<T>::of(object).held();
    return held.hold.write(held.value, std::forward<Write>(write));
}

}  // namespace vedra::python
