// The class `Other`: one free-form text.
#include <optional>
#include <string>
#include <utility>

#include "package/version/other.hpp"
#include "python/classes.hpp"
#include "python/constructor.hpp"
#include "python/internal_fault.hpp"
#include "python/slots.hpp"

namespace vedra::python {

namespace {

using version::Other;
using OtherInstance = Instance<Other>;

constinit InternedName value_name{"value"};

// Other(value=...): the text as given, unparsed.
std::optional<Other> from_keywords(PyObject* kwargs) {
    OwnedRef found;
    if (!lookup_keyword(kwargs, value_name, found)) return std::nullopt;
    if (!found) {
        PyErr_SetString(PyExc_ValueError, "invalid input to argument 'value'");
        return std::nullopt;
    }
    std::optional<std::string> text = to_text(found.get());
    if (!text) return std::nullopt;
    if (!check_keywords(kwargs, {&value_name}, "Other")) return std::nullopt;
    return Other{std::move(*text)};
}

PyObject* other_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
    return guarded([&] {
        return construct<Other>(type, args, kwargs, "Other() requires arguments", from_keywords,
                                [&](PyObject* argument) {
                                    return from_single_argument<Other>(argument, type, "Other",
                                                                       version::Kind::other,
                                                                       &version::parse_other);
                                });
    });
}

PyObject* get_value(PyObject* self, void*) noexcept {
    return guarded([&]() -> PyObject* {
        OtherInstance& instance = OtherInstance::of(self);
        const SharedHold hold(instance.hold);
        if (!hold) return refuse_read();
        return new_str(instance.value().value).release();
    });
}

int set_value(PyObject* self, PyObject* value, void*) noexcept {
    return guarded([&] {
        OtherInstance& instance = OtherInstance::of(self);
        return set_property(instance.hold, value, "new_value", to_text,
                            [&](std::string&& text) { instance.value().value = std::move(text); });
    });
}

PyGetSetDef properties[] = {
    {"value", get_value, set_value, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot slots[] = {
    // Other(text), Other(value=...), Other(other) or Other(version).
    {Py_tp_new, reinterpret_cast<void*>(&other_new)},
    // Destroys the value and frees the object.
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_slot<Other>)},
    // Other { value: "abc" }
    {Py_tp_repr, reinterpret_cast<void*>(&repr_slot<Other>)},
    // abc
    {Py_tp_str, reinterpret_cast<void*>(&str_slot<Other>)},
    // The texts as byte strings.
    {Py_tp_richcompare, reinterpret_cast<void*>(&richcompare_slot<Other>)},
    // value.
    {Py_tp_getset, properties},
    // The text signature, then the class documentation.
    {Py_tp_doc, const_cast<char*>(
                    "Other(*args, **kwargs)\n--\n\nPython wrapper around the [`Other`] version type")},
    {0, nullptr},
};

PyType_Spec type_spec = {
    "builtins.Other", static_cast<int>(sizeof(OtherInstance)), 0, class_flags, slots,
};

constinit PyObject* cell = nullptr;

}  // namespace

PyTypeObject* other_class() noexcept { return create_class_once(cell, type_spec); }

}  // namespace vedra::python
