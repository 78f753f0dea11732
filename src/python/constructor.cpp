#include "python/constructor.hpp"

#include <algorithm>

#include "diagnostics/report.hpp"
#include "diagnostics/style.hpp"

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

// TypeError "'<qualified type name>' object cannot be converted to '<target>'".
void raise_not_convertible(PyObject* object, const char* target) noexcept {
    const OwnedRef name = qualified_type_name(object);
    if (!name) return;
    PyErr_Format(PyExc_TypeError, "'%U' object cannot be converted to '%s'", name.get(), target);
}

// The text conversion without the copy: the UTF-8 text of a `str`, valid while it lives.
std::optional<std::string_view> text_of(PyObject* object) noexcept {
    if (!PyUnicode_Check(object)) {
        raise_not_convertible(object, "PyString");
        return std::nullopt;
    }
    return utf8_of(object);
}

// The most entries that a length reported by a sequence reserves ahead: the length only sizes the
// result, and an object may claim any length it likes.
constexpr Py_ssize_t reserve_limit = 1024;

}  // namespace

void fault_other_operand_held() {
    vedra::fault("the other operand of a comparison is being changed");
}

void construct_from_several() { vedra::fault("not yet implemented"); }

PyObject* refuse_read() noexcept {
    PyErr_SetString(PyExc_RuntimeError, "Already mutably borrowed");
    return nullptr;
}

PyObject* refuse_write() noexcept {
    PyErr_SetString(PyExc_RuntimeError, "Already borrowed");
    return nullptr;
}

void raise_text(PyObject* type, std::string_view message) noexcept {
    const OwnedRef text = new_str(message);
    if (!text) return;
    PyErr_SetObject(type, text.get());
}

void raise_parse_failure(version::Kind kind, std::string_view text,
                         const version::ParseFailure& failure) {
    raise_text(PyExc_RuntimeError, diagnostics::parse_failure_error(
                                       kind, text, failure, diagnostics::reports_use_colour()));
}

void raise_cannot_construct(const char* class_name, PyObject* argument) noexcept {
    const OwnedRef name = OwnedRef::steal(PyType_GetName(Py_TYPE(argument)));
    if (!name) return;
    PyErr_Format(PyExc_TypeError, "Cannot construct %s from type '%U'", class_name, name.get());
}

OwnedRef qualified_type_name(PyObject* object) noexcept {
    OwnedRef name = OwnedRef::steal(PyType_GetQualName(Py_TYPE(object)));
    if (name) return name;
    PyErr_Clear();
    return OwnedRef::steal(PyUnicode_FromString("<failed to extract type name>"));
}

std::optional<std::uint32_t> to_u32(PyObject* object) noexcept {
    const long number = PyLong_AsLong(object);
    if (number == -1 && PyErr_Occurred()) return std::nullopt;
    if (number < 0 || static_cast<unsigned long>(number) > std::numeric_limits<std::uint32_t>::max()) {
        PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(number);
}

std::optional<std::string> to_text(PyObject* object) {
    const std::optional<std::string_view> text = text_of(object);
    if (!text) return std::nullopt;
    return std::string(*text);
}

std::optional<version::TextList> to_text_list(PyObject* object) {
    if (PyUnicode_Check(object)) {
        PyErr_SetString(PyExc_TypeError, "Can't extract `str` to `Vec`");
        return std::nullopt;
    }
    if (!PySequence_Check(object)) {
        raise_not_convertible(object, "Sequence");
        return std::nullopt;
    }

    version::TextList::Builder builder;
    const Py_ssize_t length = PySequence_Size(object);
    if (length < 0) {
        PyErr_Clear();
    } else {
        builder.reserve(static_cast<std::size_t>(std::min(length, reserve_limit)), 0);
    }

    const OwnedRef iterator = OwnedRef::steal(PyObject_GetIter(object));
    if (!iterator) return std::nullopt;
    while (true) {
        const OwnedRef item = OwnedRef::steal(PyIter_Next(iterator.get()));
        if (!item) {
            if (PyErr_Occurred()) return std::nullopt;
            break;
        }
        const std::optional<std::string_view> text = text_of(item.get());
        if (!text) return std::nullopt;
        builder.push(*text);
    }
    return builder.finish();
}

std::optional<version::OptionalTextList> to_optional_text_list(PyObject* object) {
    if (object == Py_None) return version::OptionalTextList();
    std::optional<version::TextList> list = to_text_list(object);
    if (!list) return std::nullopt;
    return version::OptionalTextList(std::move(*list));
}

PyObject* InternedName::object() noexcept {
    if (object_ == nullptr) object_ = PyUnicode_InternFromString(text_);
    return object_;
}

bool lookup_keyword(PyObject* kwargs, InternedName& name, OwnedRef& found) noexcept {
    PyObject* key = name.object();
    if (key == nullptr) return false;
    // Keep a reference of our own: converting the value may run code that changes the mapping.
    found = OwnedRef::borrow(PyDict_GetItemWithError(kwargs, key));
    return found || !PyErr_Occurred();
}

bool check_keywords(PyObject* kwargs, std::initializer_list<InternedName*> names,
                    const char* class_name) noexcept {
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(kwargs, &position, &key, &value)) {
        // Keyword names written in a call are interned, so the identity test usually decides.
        const bool known = std::any_of(names.begin(), names.end(),
                                       [&](const InternedName* name) { return name->matches(key); });
        if (!known) {
            PyErr_Format(PyExc_ValueError, "'%U' is an invalid keyword argument for %s()", key,
                         class_name);
            return false;
        }
    }
    return true;
}

void prefix_type_error(const char* parameter) noexcept {
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) return;
    const OwnedRef original = fetch_error();
    if (!original) return;
    const OwnedRef message = OwnedRef::steal(PyObject_Str(original.get()));
    if (!message) return;
    const OwnedRef text =
        OwnedRef::steal(PyUnicode_FromFormat("argument '%s': %U", parameter, message.get()));
    if (!text) return;
    const OwnedRef replacement = OwnedRef::steal(PyObject_CallOneArg(PyExc_TypeError, text.get()));
    if (!replacement) return;
    // The replacement takes over the original's cause; the original itself is not chained.
    if (PyObject* cause = PyException_GetCause(original.get())) {
        PyException_SetCause(replacement.get(), cause);  // takes over the new reference
    }
    PyErr_SetObject(PyExc_TypeError, replacement.get());
}

OwnedRef new_str_list(const version::TextList& list) noexcept {
    OwnedRef result = OwnedRef::steal(PyList_New(static_cast<Py_ssize_t>(list.size())));
    if (!result) return {};
    Py_ssize_t index = 0;
    for (const std::string_view text : list) {
        OwnedRef item = new_str(text);
        if (!item) return {};
        PyList_SET_ITEM(result.get(), index++, item.release());
    }
    return result;
}

PyTypeObject* create_class_once(PyObject*& cell, PyType_Spec& type_spec) noexcept {
    if (cell == nullptr) {
        OwnedRef created = OwnedRef::steal(PyType_FromSpec(&type_spec));
        if (!created) return nullptr;
        // Creating a class can run Python code and so let another thread in; the first one stored wins.
        if (cell == nullptr) cell = created.release();
    }
    return reinterpret_cast<PyTypeObject*>(cell);
}

}  // namespace vedra::python
