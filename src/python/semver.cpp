// The class `SemVer`: three numbers, an optional pre-release list and an optional build list.
#include <cstdint>
#include <optional>
#include <utility>

#include "package/version/semver.hpp"
#include "python/classes.hpp"
#include "python/constructor.hpp"
#include "python/internal_fault.hpp"
#include "python/slots.hpp"

namespace vedra::python {

namespace {

using version::OptionalTextList;
using version::SemVer;
using SemVerInstance = Instance<SemVer>;

static_assert(sizeof(SemVerInstance) <= 64, "a SemVer object fits in 64 bytes");

constinit InternedName major_name{"major"};
constinit InternedName minor_name{"minor"};
constinit InternedName patch_name{"patch"};
constinit InternedName rc_name{"rc"};
constinit InternedName meta_name{"meta"};

// A required number keyword.
bool read_number(PyObject* kwargs, InternedName& name, std::uint32_t& out) {
    OwnedRef found;
    if (!lookup_keyword(kwargs, name, found)) return false;
    if (!found) {
        PyErr_Format(PyExc_TypeError, "Missing required keyword argument '%s'", name.text());
        return false;
    }
    const std::optional<std::uint32_t> number = to_u32(found.get());
    if (!number) return false;
    out = *number;
    return true;
}

// An optional list keyword: absent or None leaves the list absent.
bool read_list(PyObject* kwargs, InternedName& name, OptionalTextList& out) {
    OwnedRef found;
    if (!lookup_keyword(kwargs, name, found)) return false;
    if (!found) return true;
    std::optional<OptionalTextList> list = to_optional_text_list(found.get());
    if (!list) return false;
    out = std::move(*list);
    return true;
}

// SemVer(major=..., minor=..., patch=..., rc=..., meta=...): the fields as given, unparsed.
std::optional<SemVer> from_keywords(PyObject* kwargs) {
    SemVer value;
    if (!read_number(kwargs, major_name, value.major) ||
        !read_number(kwargs, minor_name, value.minor) ||
        !read_number(kwargs, patch_name, value.patch) || !read_list(kwargs, rc_name, value.rc) ||
        !read_list(kwargs, meta_name, value.meta)) {
        return std::nullopt;
    }
    if (!check_keywords(kwargs, {&major_name, &minor_name, &patch_name, &rc_name, &meta_name},
                        "SemVer")) {
        return std::nullopt;
    }
    return value;
}

PyObject* semver_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
    return guarded([&] {
        return construct<SemVer>(type, args, kwargs, "SemVer() requires arguments", from_keywords,
                                 [&](PyObject* argument) {
                                     return from_single_argument<SemVer>(
                                         argument, type, "SemVer", version::Kind::semver,
                                         &version::parse_semver);
                                 });
    });
}

template <std::uint32_t SemVer::*Field>
PyObject* get_number(PyObject* self, void*) noexcept {
    return guarded([&]() -> PyObject* {
        SemVerInstance& instance = SemVerInstance::of(self);
        const SharedHold hold(instance.hold);
        if (!hold) return refuse_read();
        return PyLong_FromUnsignedLong(instance.value().*Field);
    });
}

// `closure` is the setter's parameter name.
template <std::uint32_t SemVer::*Field>
int set_number(PyObject* self, PyObject* value, void* closure) noexcept {
    return guarded([&] {
        SemVerInstance& instance = SemVerInstance::of(self);
        return set_property(instance.hold, value, static_cast<const char*>(closure), to_u32,
                            [&](std::uint32_t number) { instance.value().*Field = number; });
    });
}

template <OptionalTextList SemVer::*Field>
PyObject* get_list(PyObject* self, void*) noexcept {
    return guarded([&]() -> PyObject* {
        SemVerInstance& instance = SemVerInstance::of(self);
        const SharedHold hold(instance.hold);
        if (!hold) return refuse_read();
        const OptionalTextList& list = instance.value().*Field;
        if (!list) Py_RETURN_NONE;
        return new_str_list(*list).release();
    });
}

// `closure` is the setter's parameter name.
template <OptionalTextList SemVer::*Field>
int set_list(PyObject* self, PyObject* value, void* closure) noexcept {
    return guarded([&] {
        SemVerInstance& instance = SemVerInstance::of(self);
        return set_property(instance.hold, value, static_cast<const char*>(closure),
                            to_optional_text_list,
                            [&](OptionalTextList&& list) { instance.value().*Field = std::move(list); });
    });
}

PyGetSetDef properties[] = {
    {"major", get_number<&SemVer::major>, set_number<&SemVer::major>, nullptr,
     const_cast<char*>("new_major")},
    {"minor", get_number<&SemVer::minor>, set_number<&SemVer::minor>, nullptr,
     const_cast<char*>("new_minor")},
    {"patch", get_number<&SemVer::patch>, set_number<&SemVer::patch>, nullptr,
     const_cast<char*>("new_patch")},
    {"rc", get_list<&SemVer::rc>, set_list<&SemVer::rc>, nullptr, const_cast<char*>("new_rc")},
    {"meta", get_list<&SemVer::meta>, set_list<&SemVer::meta>, nullptr,
     const_cast<char*>("new_meta")},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot slots[] = {
    // SemVer(text), SemVer(major=..., ...), SemVer(semver) or SemVer(version).
    {Py_tp_new, reinterpret_cast<void*>(&semver_new)},
    // Destroys the value and frees the object.
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_slot<SemVer>)},
    // SemVer { major: 1, minor: 2, patch: 3, rc: None, meta: None }
    {Py_tp_repr, reinterpret_cast<void*>(&repr_slot<SemVer>)},
    // 1.2.3-rc.1+build
    {Py_tp_str, reinterpret_cast<void*>(&str_slot<SemVer>)},
    // The numbers, then the pre-release list; the build list takes no part.
    {Py_tp_richcompare, reinterpret_cast<void*>(&richcompare_slot<SemVer>)},
    // major, minor, patch, rc, meta.
    {Py_tp_getset, properties},
    // The text signature, then the class documentation.
    {Py_tp_doc, const_cast<char*>("SemVer(*args, **kwargs)\n--\n\nPython wrapper type for [`SemVer`]")},
    {0, nullptr},
};

PyType_Spec type_spec = {
    "builtins.SemVer", static_cast<int>(sizeof(SemVerInstance)), 0, class_flags, slots,
};

constinit PyObject* cell = nullptr;

}  // namespace

PyTypeObject* semver_class() noexcept { return create_class_once(cell, type_spec); }

}  // namespace vedra::python
