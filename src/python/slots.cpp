#include "python/slots.hpp"

#include "fault.hpp"

namespace vedra::python {

void fault_other_operand_held() {
    vedra::fault("the other operand of a comparison is being changed");
}

}  // namespace vedra::python
