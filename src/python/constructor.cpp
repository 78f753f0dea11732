/*
 * Carries out the parts of a constructor call that are not generic over the class: raising its
 * refusals, converting an instance of another class into a Version, and reading keywords. For a
 * call that arrives as a tuple and a mapping, CallSnapshot::take must succeed first, since it
 * fixes the names and values that later steps read. Keywords then pairs names and values by index,
 * both to find one keyword and to reject unknown ones. Failures are reported through the return
 * value, false or nullopt.
 */
#include "python/constructor.hpp"

#include <algorithm>

#include "fault.hpp"
#include "python/interpreter_lock.hpp"
#include "surface/verbatim.hpp"

namespace vedra::python {

namespace {

// A copy of the value of `argument`, an instance of the class of kind `T`, as a Version.
template <class T>
std::optional<version::Version> as_version(PyObject* argument) {
    std::optional<T> value = copy_value<T>(argument);
    // An empty copy is passed on as nullopt, the same result a refused argument gives.
    if (!value) return std::nullopt;
    return version::Version{std::move(*value)};
}

}  // namespace

void construct_from_several() { vedra::fault(verbatim::not_yet_implemented); }

void refuse_keywords_with_positional() noexcept {
    vedra_set_string(PyExc_TypeError, verbatim::keywords_with_positional);
}

void refuse_without_arguments(const char* class_name) noexcept {
    vedra_format(PyExc_ValueError, verbatim::requires_arguments, class_name);
}

void refuse_unexpected_keyword(const char* class_name, PyObject* key) noexcept {
    vedra_format(PyExc_TypeError, verbatim::unexpected_keyword, class_name, key);
}

// True lets construction go on without the keyword; false means a Python error is set, TypeError
// for missing_required and ValueError for invalid_input.
bool keyword_absent(Absent absent, const char* name) noexcept {
    switch (absent) {
        case Absent::missing_required:
            vedra_format(PyExc_TypeError, verbatim::missing_keyword, name);
            return false;
        case Absent::invalid_input:
            vedra_format(PyExc_ValueError, verbatim::invalid_input, name);
            return false;
        case Absent::left_empty: return true;
    }
    return true;
}

template <>
std::optional<version::Version> from_other_object(PyObject* argument, const char* class_name) {
    if (PyObject_TypeCheck(argument, classes.semver)) return as_version<version::SemVer>(argument);
    if (PyObject_TypeCheck(argument, classes.dot_separated)) {
        return as_version<version::DotSeparated>(argument);
    }
    if (PyObject_TypeCheck(argument, classes.other)) return as_version<version::Other>(argument);
    raise_cannot_construct(class_name, argument);
    return std::nullopt;
}

bool CallSnapshot::take(PyObject* args, PyObject* kwargs) noexcept {
    const Py_ssize_t positional = PyTuple_GET_SIZE(args);
    positional_ = static_cast<std::size_t>(positional);
    // Without keywords the argument tuple itself serves as the values, so nothing is allocated and
    // names_ stays empty.
    if (kwargs == nullptr || PyDict_GET_SIZE(kwargs) == 0) {
        values_ = OwnedRef::borrow(args);
        return true;
    }
    // With the collector held off, nothing below runs Python code, and other threads wait for the
    // mapping's critical section: the mapping cannot change until it is read whole. (Emptied by
    // another thread meanwhile, it gives a snapshot without keywords.)
    const CollectionHeldOff no_finalizers;
    const ObjectLocked locked(kwargs);
    // Counted again under the lock, because the size tested above may have changed before the lock
    // was held.
    const Py_ssize_t count = PyDict_GET_SIZE(kwargs);
    // One tuple holds positional values first, then keyword values: with 1 positional and 2
    // keywords it has 3 places, and keyword i lands at 1 + i.
    values_ = OwnedRef::steal(PyTuple_New(positional + count));
    names_ = OwnedRef::steal(PyTuple_New(count));
    if (!values_ || !names_) return false;
    for (Py_ssize_t i = 0; i < positional; ++i) {
        // PyTuple_SET_ITEM takes over a reference, so each item needs a new one of its own.
        PyTuple_SET_ITEM(values_.get(), i, Py_NewRef(PyTuple_GET_ITEM(args, i)));
    }
    Py_ssize_t position = 0;
    Py_ssize_t i = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(kwargs, &position, &key, &value)) {
        if (!PyUnicode_Check(key)) {
            vedra_set_string(PyExc_TypeError, verbatim::keywords_not_strings);
            // Places not yet filled are still null here, which a tuple's deallocation accepts.
            return false;
        }
        PyTuple_SET_ITEM(names_.get(), i, Py_NewRef(key));
        PyTuple_SET_ITEM(values_.get(), positional + i, Py_NewRef(value));
        ++i;
    }
    return true;
}

// Null means absent and sets no error. For names (minor, major), looking up major fails at index 0
// and returns values_[1].
PyObject* Keywords::lookup(const KeywordName& name) const noexcept {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (name.matches(names_[i])) return values_[i];
    }
    return nullptr;
}

bool Keywords::only_known(std::span<const KeywordName> names,
                          const char* class_name) const noexcept {
    // The outer loop runs over the caller's names, so the error reports the first unknown one in
    // call order.
    for (PyObject* key : names_) {
        const bool known = std::any_of(names.begin(), names.end(),
                                       [&](const KeywordName& name) { return name.matches(key); });
        if (!known) {
            vedra_format(PyExc_ValueError, verbatim::invalid_keyword, key, class_name);
            return false;
        }
    }
    return true;
}

}  // namespace vedra::python
