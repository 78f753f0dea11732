#include "python/slot_boundary.hpp"

#include <exception>
#include <new>
#include <string>

#include "fault.hpp"
#include "python/owned.hpp"
#include "surface/verbatim.hpp"

namespace vedra::python {

namespace {

// The `InternalFault` class, made by the module's initialisation; it lives until the process ends.
constinit PyObject* fault_class = nullptr;

// Writes the fault's notice and raises `InternalFault` with its message.
void raise_fault(const vedra::InternalFault& fault) noexcept {
    try {
        fault.write_notice();
    } catch (...) {
        // Building the notice failed (out of memory); the exception below still carries the text.
    }
    raise_internal_fault(fault.message());
}

// A C++ exception that is not an internal fault of the system's own: report it as one, at the
// boundary that caught it.
void raise_foreign(const char* what, SourceLocation where) noexcept {
    try {
        raise_fault(vedra::InternalFault(what, where));
    } catch (...) {
        vedra_no_memory();
    }
}

}  // namespace

bool make_internal_fault_class() noexcept {
    if (fault_class == nullptr) {
        fault_class = PyErr_NewExceptionWithDoc(verbatim::internal_fault_name,
                                                verbatim::internal_fault_doc, PyExc_BaseException,
                                                nullptr);
    }
    return fault_class != nullptr;
}

void raise_internal_fault(std::string_view message) noexcept {
    OwnedRef text = OwnedRef::steal(
        PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
    if (!text) return;
    vedra_set_object(fault_class, text.get());
}

void raise_active_exception(SourceLocation where) noexcept {
    try {
        throw;
    } catch (const vedra::InternalFault& fault) {
        raise_fault(fault);
    } catch (const vedra::CapacityExceeded& error) {
        vedra_set_string(PyExc_MemoryError, error.what());
    } catch (const std::bad_alloc&) {
        vedra_no_memory();
    } catch (const std::exception& error) {
        raise_foreign(error.what(), where);
    } catch (...) {
        raise_foreign(verbatim::unknown_exception, where);
    }
}

}  // namespace vedra::python
