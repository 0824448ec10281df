// The fast enumeration with its sets in one AVX-512 register (upper bounds
// 97 ... 288), compiled with the lane instructions throughout; fast_search.cpp
// runs it only on a processor that has them.
#include "engine/lane_sets.h"
#define ZANTHE_ENUMERATION_TARGET ZANTHE_LANE_TARGET
#include "engine/fast_enumerator.h"

namespace zanthe::detail {

ZANTHE_ENUMERATIONS(, RegisterSets, ZANTHE_NO_PROFILED_ENUMERATIONS)

}  // namespace zanthe::detail
