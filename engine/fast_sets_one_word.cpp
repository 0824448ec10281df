// The fast enumeration with one-word sets (upper bounds up to 64).
#include "engine/fast_enumerator.h"

namespace zanthe::detail {

ZANTHE_ENUMERATIONS(, NarrowSets, ZANTHE_PROFILED_ENUMERATIONS)

}  // namespace zanthe::detail
