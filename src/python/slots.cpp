/*
 * Fails a comparison whose other operand is held.
 */
#include "python/slots.hpp"

#include "fault.hpp"

namespace vedra::python {

PyObject* fault_other_operand_held() noexcept {
    // `fault` must not return: the body has no result.
    return guarded([]() -> PyObject* {
        vedra::fault("the other operand of a comparison is being changed");
    });
}

}  // namespace vedra::python
