#include "python/errors.hpp"

#include "python/verbatim.hpp"

namespace vedra::python {

namespace {

// The pending error as one normalised exception object (with its traceback), taken off the
// interpreter's error indicator.
OwnedRef fetch_error() noexcept {
#if PY_VERSION_HEX >= 0x030C0000
    return OwnedRef::steal(PyErr_GetRaisedException());
#else
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    PyErr_NormalizeException(&type, &value, &trace);
    const OwnedRef owned_type = OwnedRef::steal(type);
    const OwnedRef owned_trace = OwnedRef::steal(trace);
    OwnedRef error = OwnedRef::steal(value);
    if (error && owned_trace) PyException_SetTraceback(error.get(), owned_trace.get());
    return error;
#endif
}

}  // namespace

void raise_text(PyObject* type, std::string_view message) noexcept {
    const OwnedRef text = OwnedRef::steal(
        PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size())));
    if (!text) return;
    PyErr_SetObject(type, text.get());
}

OwnedRef qualified_type_name(PyObject* object) noexcept {
    OwnedRef name = OwnedRef::steal(PyType_GetQualName(Py_TYPE(object)));
    if (name) return name;
    PyErr_Clear();
    return OwnedRef::steal(PyUnicode_FromString(verbatim::unknown_type_name));
}

void raise_not_convertible(PyObject* object, const char* target) noexcept {
    const OwnedRef name = qualified_type_name(object);
    if (!name) return;
    PyErr_Format(PyExc_TypeError, verbatim::not_convertible, name.get(), target);
}

void raise_cannot_construct(const char* class_name, PyObject* argument) noexcept {
    const OwnedRef name = OwnedRef::steal(PyType_GetName(Py_TYPE(argument)));
    if (!name) return;
    PyErr_Format(PyExc_TypeError, verbatim::cannot_construct, class_name, name.get());
}

void prefix_type_error(const char* property) noexcept {
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) return;
    const OwnedRef original = fetch_error();
    if (!original) return;
    const OwnedRef message = OwnedRef::steal(PyObject_Str(original.get()));
    if (!message) return;
    const OwnedRef text =
        OwnedRef::steal(PyUnicode_FromFormat(verbatim::setter_argument, property, message.get()));
    if (!text) return;
    const OwnedRef replacement = OwnedRef::steal(PyObject_CallOneArg(PyExc_TypeError, text.get()));
    if (!replacement) return;
    // The replacement takes over the original's cause; the original itself is not chained.
    if (PyObject* cause = PyException_GetCause(original.get())) {
        PyException_SetCause(replacement.get(), cause);  // takes over the new reference
    }
    PyErr_SetObject(PyExc_TypeError, replacement.get());
}

}  // namespace vedra::python
