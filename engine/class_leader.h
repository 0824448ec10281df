// What the outer cells of a class's leader satisfy (the leader is defined
// with the census), so that an enumeration for a census can skip every
// loop value that cannot lead to one. Each condition says that an image of
// the cube under a map that fixes c01, c04, c22 and c23 would come first:
//  - level 5: three images hold c07, c54 or c59 of the cube in c10, where
//    the cube and its reflection both hold c10, so a leader has c10 below
//    all three;
//  - level 2: beside c04 < c23 < 33, four images hold c06 where the cube
//    holds c11 and c53 or c63 where its reflection holds c09 or c14, or
//    the other way round; whichever of c06 and c11 is smaller, one of them
//    comes first unless c09 < c53 and c14 < c63;
//  - level 1: two images hold c06 where the cube holds c11 and c17 where
//    its reflection holds c32, or the other way round, so a leader has c17
//    above c32 = 2 c23 - c17 (that is, above c23) exactly when c06 < c11.
// Tests check that every leader of complete runs passes them.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zanthe {

// c10 of a leader lies below this: c07 = 130 - 2 c04 - c10, c54 =
// 65 - 2 c04 + c11 and c59 = 65 - c11 each above c10.
constexpr std::int32_t LeaderC10Limit(std::int32_t c04, std::int32_t c11) {
    return 65 - std::max({c04, c11, 2 * c04 - c11});
}

// c23 of a leader lies in c04 + 1 ... this: below 33, and c53 =
// 195 - c11 - c10 - c09 - 2 c23 above c09 and c63 = 195 - 2 c04 + c11 -
// c10 - c14 - 2 c23 above c14.
constexpr std::int32_t LeaderC23Last(std::int32_t c04, std::int32_t c11, std::int32_t c10, std::int32_t c14,
                                     std::int32_t c09) {
    // Halves rounded down, negative ones included.
    return std::min(
        {std::int32_t{32}, (194 - c11 - c10 - 2 * c09) >> 1, (194 - 2 * c04 + c11 - c10 - 2 * c14) >> 1});
}

// Whether c17 of a leader lies above c23 (otherwise below): exactly when
// c06 = 2 c04 - c11 lies below c11.
constexpr bool LeaderC17AboveC23(std::int32_t c04, std::int32_t c11) { return 2 * c04 - c11 < c11; }

}  // namespace zanthe
