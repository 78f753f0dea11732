// The properties of a class, one per field of its traits (class_traits.hpp), with the conversions
// of the field's type (conversions.hpp).
//
// A getter copies the field out under a shared hold and builds the Python object from the copy
// after it (conversions.hpp), so a changed result never changes the instance. A setter refuses
// deletion with AttributeError "can't delete attribute", converts the new value (a TypeError from
// the conversion is raised again with the prefix "argument 'new_<name>': ", other errors as they
// are) and only then stores it under the exclusive hold; a failed setter leaves the old value.
// hold.hpp says why.
#pragma once

#include "python/capi.hpp"

#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

#include "python/class_traits.hpp"
#include "python/conversions.hpp"
#include "python/errors.hpp"
#include "python/instance.hpp"
#include "python/slot_boundary.hpp"
#include "surface/verbatim.hpp"

namespace vedra::python {

template <class Class, std::size_t I>
PyObject* get_field(PyObject* self, void*) noexcept {
    using Value = ValueOf<Class>;
    using F = FieldAt<Class, I>;
    return guarded([&]() -> PyObject* {
        using Convert = Conversion<typename F::Type>;
        auto copied = read_value<Value>(
            self, [](const Value& value) { return Convert::copy_out(value.*F::member); });
        if (!copied) return nullptr;
        return Convert::to_python(std::move(*copied)).release();
    });
}

template <class Class, std::size_t I>
int set_field(PyObject* self, PyObject* new_value, void*) noexcept {
    using Value = ValueOf<Class>;
    using F = FieldAt<Class, I>;
    return guarded([&]() -> int {
        if (new_value == nullptr) {
            vedra_set_string(PyExc_AttributeError, verbatim::cannot_delete);
            return -1;
        }
        auto converted = Conversion<typename F::Type>::from_python(new_value);
        if (!converted) {
            prefix_type_error(std::get<I>(Class::fields).name);
            return -1;
        }
        const bool stored = write_value<Value>(
            self, [&](Value& value) { value.*F::member = std::move(*converted); });
        return stored ? 0 : -1;
    });
}

// The property table of the class, ending in the empty entry.
template <class Class>
constexpr std::array<PyGetSetDef, field_count<Class> + 1> property_table() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<PyGetSetDef, sizeof...(I) + 1>{{
            {std::get<I>(Class::fields).name, &get_field<Class, I>, &set_field<Class, I>,
             std::get<I>(Class::fields).doc, nullptr}...,
            {nullptr, nullptr, nullptr, nullptr, nullptr},
        }};
    }(std::make_index_sequence<field_count<Class>>());
}

}  // namespace vedra::python
