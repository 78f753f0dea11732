// The class object of a traits type (class_traits.hpp): one slot table for the four classes.
#pragma once

#include "python/capi.hpp"

#include <array>
#include <string_view>

#include "package/version/version.hpp"
#include "python/class_traits.hpp"
#include "python/constructor.hpp"
#include "python/instance.hpp"
#include "python/properties.hpp"
#include "python/slots.hpp"

namespace vedra::python {

// Final (not a base type) and immutable, so that Python code can neither derive from the classes
// nor replace their slots, such as `__new__`, which would let an instance exist without a value.
// No attribute dictionary, no weak references, no hash: the classes define comparisons only.
inline constexpr unsigned long class_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE;

template <class Class>
struct ClassDefinition {
    using Value = ValueOf<Class>;
    static_assert(std::string_view(Class::text.type_name).starts_with("builtins."),
                  "the classes report the module \"builtins\"");

    static inline std::array<PyGetSetDef, field_count<Class> + 1> properties =
        property_table<Class>();

    static inline PyType_Slot slots[] = {
        // Class(text), Class(instance), Class(version) and the keyword form (constructor.hpp).
        {Py_tp_new, reinterpret_cast<void*>(&new_slot<Class>)},
        // Destroys the value and frees the object.
        {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_slot<Value>)},
        // The memory of an instance, from and back to the class's free list (instance.hpp).
        {Py_tp_alloc, reinterpret_cast<void*>(&alloc_slot<Value>)},
        {Py_tp_free, reinterpret_cast<void*>(&free_slot<Value>)},
        // The debug form: SemVer { major: 1, minor: 2, patch: 3, rc: None, meta: None }
        {Py_tp_repr, reinterpret_cast<void*>(&form_slot<Value, &version::debug_form<Value>>)},
        // The text form: 1.2.3
        {Py_tp_str, reinterpret_cast<void*>(&form_slot<Value, &version::text_form<Value>>)},
        // Equality and order between instances of the class; NotImplemented for anything else.
        {Py_tp_richcompare, reinterpret_cast<void*>(&richcompare_slot<Value>)},
        // One property per field (none for Version).
        {Py_tp_getset, properties.data()},
        // The text signature, then the class documentation.
        {Py_tp_doc, const_cast<char*>(Class::text.doc)},
        {0, nullptr},
    };

    static inline PyType_Spec type_spec = {
        Class::text.type_name, static_cast<int>(sizeof(Instance<Value>)), 0, class_flags, slots,
    };
};

// Makes the class object, and interns the names of its keywords: a new reference, or null with a
// Python error set. Called by the module's initialisation (classes.hpp).
template <class Class>
[[nodiscard]] PyTypeObject* make_class() noexcept {
    for (KeywordName& name : keyword_names<Class>) {
        if (!name.intern()) return nullptr;
    }
    auto* type =
        reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&ClassDefinition<Class>::type_spec));
    // Calls of the class take the vectorcall entry (constructor.hpp). PyType_Spec has no slot for
    // it before 3.14, so it is set here, before the class is used.
    if (type != nullptr) type->tp_vectorcall = &vectorcall_slot<Class>;
    return type;
}

}  // namespace vedra::python
