// The fast enumeration with sets of 8, 16 and 32 words (upper bounds 161 ... 1,056).
#include "engine/fast_enumerator.h"

namespace zanthe::detail {

ZANTHE_ENUMERATIONS(, WordArraySets<8>, ZANTHE_NO_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(, WordArraySets<16>, ZANTHE_NO_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(, WordArraySets<32>, ZANTHE_NO_PROFILED_ENUMERATIONS)

}  // namespace zanthe::detail
