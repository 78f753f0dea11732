/*
 * Sets the RuntimeError for a refused hold and gives null, which a caller can return as its own
 * result.
 */
#include "python/hold.hpp"

#include "python/verbatim.hpp"

namespace vedra::python {

PyObject* refuse_read() noexcept {
    PyErr_SetString(PyExc_RuntimeError, verbatim::read_refused);
    return nullptr;
}

PyObject* refuse_write() noexcept {
    PyErr_SetString(PyExc_RuntimeError, verbatim::write_refused);
    return nullptr;
}

}  // namespace vedra::python
