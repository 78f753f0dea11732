// The class `DotSeparated`: a list of texts, written with dots between them.
#include <optional>
#include <utility>

#include "package/version/dot_separated.hpp"
#include "python/classes.hpp"
#include "python/constructor.hpp"
#include "python/internal_fault.hpp"
#include "python/slots.hpp"

namespace vedra::python {

namespace {

using version::DotSeparated;
using version::TextList;
using DotSeparatedInstance = Instance<DotSeparated>;

constinit InternedName parts_name{"parts"};

// DotSeparated(parts=...): the list as given, unparsed.
std::optional<DotSeparated> from_keywords(PyObject* kwargs) {
    OwnedRef found;
    if (!lookup_keyword(kwargs, parts_name, found)) return std::nullopt;
    if (!found) {
        PyErr_SetString(PyExc_ValueError, "invalid input to argument 'parts'");
        return std::nullopt;
    }
    std::optional<TextList> parts = to_text_list(found.get());
    if (!parts) return std::nullopt;
    if (!check_keywords(kwargs, {&parts_name}, "DotSeparated")) return std::nullopt;
    return DotSeparated{std::move(*parts)};
}

PyObject* dot_separated_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
    return guarded([&] {
        return construct<DotSeparated>(
            type, args, kwargs, "DotSeparated() requires arguments", from_keywords,
            [&](PyObject* argument) {
                return from_single_argument<DotSeparated>(argument, type, "DotSeparated",
                                                          version::Kind::dot_separated,
                                                          &version::parse_dot_separated);
            });
    });
}

PyObject* get_parts(PyObject* self, void*) noexcept {
    return guarded([&]() -> PyObject* {
        DotSeparatedInstance& instance = DotSeparatedInstance::of(self);
        const SharedHold hold(instance.hold);
        if (!hold) return refuse_read();
        return new_str_list(instance.value().parts).release();
    });
}

int set_parts(PyObject* self, PyObject* value, void*) noexcept {
    return guarded([&] {
        DotSeparatedInstance& instance = DotSeparatedInstance::of(self);
        return set_property(instance.hold, value, "new_parts", to_text_list,
                            [&](TextList&& parts) { instance.value().parts = std::move(parts); });
    });
}

PyGetSetDef properties[] = {
    {"parts", get_parts, set_parts, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot slots[] = {
    // DotSeparated(text), DotSeparated(parts=...), DotSeparated(dot_separated) or
    // DotSeparated(version).
    {Py_tp_new, reinterpret_cast<void*>(&dot_separated_new)},
    // Destroys the value and frees the object.
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_slot<DotSeparated>)},
    // DotSeparated { parts: ["1", "2"] }
    {Py_tp_repr, reinterpret_cast<void*>(&repr_slot<DotSeparated>)},
    // 1.2
    {Py_tp_str, reinterpret_cast<void*>(&str_slot<DotSeparated>)},
    // The parts as byte strings, element by element.
    {Py_tp_richcompare, reinterpret_cast<void*>(&richcompare_slot<DotSeparated>)},
    // parts.
    {Py_tp_getset, properties},
    // The text signature, then the class documentation.
    {Py_tp_doc, const_cast<char*>(
                    "DotSeparated(*args, **kwargs)\n--\n\nPython wrapper around [`DotSeparated`]")},
    {0, nullptr},
};

PyType_Spec type_spec = {
    "builtins.DotSeparated", static_cast<int>(sizeof(DotSeparatedInstance)), 0,
    class_flags, slots,
};

constinit PyObject* cell = nullptr;

}  // namespace

PyTypeObject* dot_separated_class() noexcept { return create_class_once(cell, type_spec); }

}  // namespace vedra::python
