/*
 * Sets the Python errors for refused conversions, constructions and parses. The raising functions
 * return nothing: when a step such as making a name or message fails, they return early and that
 * step's own error stands instead. `prefix_type_error` alone starts from an error already set and
 * rewrites it.
 */
#include "python/errors.hpp"

#include "diagnostics/report.hpp"
#include "surface/verbatim.hpp"

namespace vedra::python {

void raise_text(PyObject* type, std::string_view message) noexcept {
    const OwnedRef text = OwnedRef::steal(
        PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size())));
    if (!text) return;
    vedra_set_object(type, text.get());
}

// Null only when the fallback `str` cannot be made either; the lookup's own error is dropped
// first.
OwnedRef qualified_type_name(PyObject* object) noexcept {
    OwnedRef name = OwnedRef::steal(PyType_GetQualName(Py_TYPE(object)));
    if (name) return name;
    vedra_clear_error();
    return OwnedRef::steal(PyUnicode_FromString(verbatim::unknown_type_name));
}

void raise_not_convertible(PyObject* object, const char* target) noexcept {
    const OwnedRef name = qualified_type_name(object);
    if (!name) return;
    vedra_format(PyExc_TypeError, verbatim::not_convertible, name.get(), target);
}

void raise_cannot_construct(const char* class_name, PyObject* argument) noexcept {
    // The plain name, unlike the qualified one above: a class `Inner` nested in `Outer` reads
    // `Inner` here, `Outer.Inner` there.
    const OwnedRef name = OwnedRef::steal(PyType_GetName(Py_TYPE(argument)));
    if (!name) return;
    vedra_format(PyExc_TypeError, verbatim::cannot_construct, class_name, name.get());
}

void raise_parse_failure(version::Kind kind, std::string_view text,
                         const version::ParseFailure& failure) {
    raise_text(PyExc_RuntimeError, diagnostics::parse_failure_error(kind, text, failure));
}

void prefix_type_error(const char* property) noexcept {
    // Subclasses of TypeError match too, and leave as a plain TypeError; other errors stay as they
    // are.
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) return;
    const OwnedRef original = OwnedRef::steal(vedra_fetch_error());
    if (!original) return;
    const OwnedRef message = OwnedRef::steal(vedra_str(original.get()));
    if (!message) return;
    const OwnedRef text =
        OwnedRef::steal(PyUnicode_FromFormat(verbatim::setter_argument, property, message.get()));
    if (!text) return;
    // Built as an instance before raising, so that the cause can be attached to it.
    const OwnedRef replacement = OwnedRef::steal(vedra_call_one_arg(PyExc_TypeError, text.get()));
    if (!replacement) return;
    // The replacement takes over the original's cause; the original itself is not chained.
    if (PyObject* cause = PyException_GetCause(original.get())) {
        PyException_SetCause(replacement.get(), cause);  // takes over the new reference
    }
    vedra_set_object(PyExc_TypeError, replacement.get());
}

}  // namespace vedra::python
