#include "python/constructor.hpp"

#include "fault.hpp"
#include "python/verbatim.hpp"

namespace vedra::python {

namespace {

// A copy of the value of `argument`, an instance of the class of kind `T`, as a Version.
template <class T>
std::optional<version::Version> as_version(PyObject* argument) {
    std::optional<T> value = copy_value<T>(argument);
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

}  // namespace vedra::python
