/*
 * Raises the internal fault for two parsing passes that disagree.
 */
#include "parsed.hpp"

#include "fault.hpp"

namespace vedra::version {

void passes_disagree() { fault("the recording pass accepted what the quick pass refused"); }

}  // namespace vedra::version
