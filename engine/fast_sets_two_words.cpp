// The fast enumeration with two-word sets (upper bounds 65 ... 96).
#include "engine/fast_enumerator.h"

namespace zanthe::detail {

ZANTHE_ENUMERATIONS(, WideSets, ZANTHE_PROFILED_ENUMERATIONS)

}  // namespace zanthe::detail
