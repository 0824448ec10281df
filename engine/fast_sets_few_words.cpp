// The fast enumeration with sets of three and four words (upper bounds 97 ... 160).
#include "engine/fast_enumerator.h"

namespace zanthe::detail {

ZANTHE_ENUMERATIONS(, WordArraySets<3>, ZANTHE_NO_PROFILED_ENUMERATIONS)
ZANTHE_ENUMERATIONS(, WordArraySets<4>, ZANTHE_NO_PROFILED_ENUMERATIONS)

}  // namespace zanthe::detail
