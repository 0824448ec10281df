// What the outer cells of a class's leader satisfy (the leader is defined
// with the census), so that an enumeration for a census can skip every
// loop value that cannot lead to one. Each condition says that an image of
// the cube under a map that fixes c01, c04, c22 and c23 would come first:
//  - eleven images hold c07, c54, c59, c19, c24, c25, c30, c34, c37, c44 or
//    c47 of the cube in c10, where the cube and its reflection both hold
//    c10, so a leader has c10 below all eleven;
//  - beside c04 < c23 < 33, four images hold c06 where the cube holds c11
//    and c53 or c63 where its reflection holds c09 or c14, or the other way
//    round; whichever of c06 and c11 is smaller, one of them comes first
//    unless c09 < c53 and c14 < c63;
//  - two images hold c06 where the cube holds c11 and c17 where its
//    reflection holds c32, or the other way round, so a leader has c17
//    above c32 = 2 c23 - c17 (that is, above c23) exactly when c06 < c11.
// The cells above c10 other than c07, c54 and c59 are placed at level 0,
// but sums of two of them lose c44, and some c17 too:
//    c47 + c34 = 2 c14 + 2 c23 - c11 + c10 - 65
//    c37 + c44 = 2 c09 + 2 c23 + c11 + c10 - 2 c04 - 65
//    c19 + c30 = 325 - 4 c04 + c11 - c10 - 2 c14 - 2 c23
//    c24 + c25 = 325 - 2 c04 - c11 - c10 - 2 c09 - 2 c23
// and eight more that hold c17 (LeaderC17Range); as the two cells are
// distinct, each sum is at least 2 c10 + 3. These bound c17 at level 1,
// c23 at level 2 and, since a value of c23 must be left between its
// bounds, c09 at level 3 and c14 at level 4. Tests check that every leader
// of complete runs passes each condition.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace zanthe {

// The values first ... last of a loop cell that can lead; none when last <
// first.
struct LeaderRange {
    std::int32_t first;
    std::int32_t last;

    constexpr bool Holds(std::int32_t v) const { return first <= v && v <= last; }
};

namespace leader_bounds {

// Halves rounded down and up, negative ones included.
constexpr std::int32_t FloorHalf(std::int32_t x) { return x >> 1; }
constexpr std::int32_t CeilHalf(std::int32_t x) { return (x + 1) >> 1; }

// The least sum of two distinct cells above c10.
constexpr std::int32_t PairLeast(std::int32_t c10) { return 2 * c10 + 3; }

// The bounds on c23 that c09 leaves out: c04 < c23 < 33, c47 + c34 and
// c19 + c30 at least PairLeast, and c63 = 195 - 2 c04 + c11 - c10 - c14 -
// 2 c23 above c14.
constexpr std::int32_t C23FirstWithoutC09(std::int32_t c04, std::int32_t c11, std::int32_t c10,
                                          std::int32_t c14) {
    return std::max(c04 + 1, CeilHalf(PairLeast(c10) + 65 - c10 + c11 - 2 * c14));
}
constexpr std::int32_t C23LastWithoutC09(std::int32_t c04, std::int32_t c11, std::int32_t c10,
                                         std::int32_t c14) {
    return std::min({std::int32_t{32}, FloorHalf(325 - 4 * c04 + c11 - c10 - 2 * c14 - PairLeast(c10)),
                     FloorHalf(194 - 2 * c04 + c11 - c10 - 2 * c14)});
}

// The bounds on c23 + c09: c37 + c44 and c24 + c25 at least PairLeast, and
// c53 = 195 - c11 - c10 - c09 - 2 c23 above c09.
constexpr std::int32_t C23AndC09First(std::int32_t c04, std::int32_t c11, std::int32_t c10) {
    return CeilHalf(PairLeast(c10) + 65 + 2 * c04 - c11 - c10);
}
constexpr std::int32_t C23AndC09Last(std::int32_t c04, std::int32_t c11, std::int32_t c10) {
    return std::min(FloorHalf(325 - 2 * c04 - c11 - c10 - PairLeast(c10)), FloorHalf(194 - c11 - c10));
}

// The bounds on 2 c23 + c09 that c17 leaves: c17 lies on one side of c23,
// and LeaderC17Range bounds it on the other; whichever side it is, c47 +
// c44 or c34 + c37 gives the lower bound, c19 + c25 or c30 + c24 the upper.
constexpr std::int32_t TwoC23AndC09First(std::int32_t c04, std::int32_t c10, std::int32_t c14) {
    return PairLeast(c10) + 66 + c04 - c10 - c14;
}
constexpr std::int32_t TwoC23AndC09Last(std::int32_t c04, std::int32_t c10, std::int32_t c14) {
    return 324 - 3 * c04 - c10 - c14 - PairLeast(c10);
}

}  // namespace leader_bounds

// c10 of a leader lies below this: c07 = 130 - 2 c04 - c10, c54 =
// 65 - 2 c04 + c11 and c59 = 65 - c11 each above c10.
constexpr std::int32_t LeaderC10Limit(std::int32_t c04, std::int32_t c11) {
    return 65 - std::max({c04, c11, 2 * c04 - c11});
}

// Whether c10 can lead: below LeaderC10Limit, and c23 + c09 and 2 c23 +
// c09 (whose bounds hold c14 alike) left a value between their bounds.
constexpr bool LeaderC10Passes(std::int32_t c04, std::int32_t c11, std::int32_t c10) {
    using namespace leader_bounds;
    return c10 < LeaderC10Limit(c04, c11) && C23AndC09First(c04, c11, c10) <= C23AndC09Last(c04, c11, c10) &&
           TwoC23AndC09First(c04, c10, 0) <= TwoC23AndC09Last(c04, c10, 0);
}

// The values of c09 that leave c23 a value between each of its lower
// bounds and each of its upper ones (those of LeaderC23Range), and c17 one
// on its side of c23 between the bounds of LeaderC17Range.
constexpr LeaderRange LeaderC09Range(std::int32_t c04, std::int32_t c11, std::int32_t c10, std::int32_t c14) {
    using namespace leader_bounds;
    const std::int32_t low = C23FirstWithoutC09(c04, c11, c10, c14);
    const std::int32_t high = C23LastWithoutC09(c04, c11, c10, c14);
    const std::int32_t sumFirst = C23AndC09First(c04, c11, c10), sumLast = C23AndC09Last(c04, c11, c10);
    const std::int32_t twiceFirst = TwoC23AndC09First(c04, c10, c14);
    const std::int32_t twiceLast = TwoC23AndC09Last(c04, c10, c14);
    return {
        std::max({sumFirst - high, twiceFirst - 2 * high, 2 * sumFirst - twiceLast,
                  // c19 + c44 at least PairLeast with c17 above c23, c30 +
                  // c37 with c17 below it.
                  PairLeast(c10) - 129 + 3 * c04 - c11 + c14}),
        std::min({sumLast - low, twiceLast - 2 * low, 2 * sumLast - twiceFirst}),
    };
}

// Whether c14 can lead: it leaves c23 a value between the bounds that c09
// leaves out, and c09 a value above c14 that can lead.
constexpr bool LeaderC14Passes(std::int32_t c04, std::int32_t c11, std::int32_t c10, std::int32_t c14) {
    using namespace leader_bounds;
    const LeaderRange c09 = LeaderC09Range(c04, c11, c10, c14);
    return C23FirstWithoutC09(c04, c11, c10, c14) <= C23LastWithoutC09(c04, c11, c10, c14) &&
           std::max(c09.first, c14 + 1) <= c09.last;
}

// The values of c23 that can lead: between all the bounds above.
constexpr LeaderRange LeaderC23Range(std::int32_t c04, std::int32_t c11, std::int32_t c10, std::int32_t c14,
                                     std::int32_t c09) {
    using namespace leader_bounds;
    return {
        std::max({C23FirstWithoutC09(c04, c11, c10, c14), C23AndC09First(c04, c11, c10) - c09,
                  CeilHalf(TwoC23AndC09First(c04, c10, c14) - c09)}),
        std::min({C23LastWithoutC09(c04, c11, c10, c14), C23AndC09Last(c04, c11, c10) - c09,
                  FloorHalf(TwoC23AndC09Last(c04, c10, c14) - c09)}),
    };
}

// Whether c17 of a leader lies above c23 (otherwise below): exactly when
// c06 = 2 c04 - c11 lies below c11.
constexpr bool LeaderC17AboveC23(std::int32_t c04, std::int32_t c11) { return 2 * c04 - c11 < c11; }

// The values of c17 that can lead: on its side of c23, and where the sums
// of two cells above c10 that lose c44 are at least PairLeast:
//    c19 + c25 = 325 - 3 c04 - c10 - c14 - c09 - c23 - c17
//    c19 + c44 = 130 - 3 c04 + c11 - c14 + c09 + c23 - c17
//    c47 + c25 = 130 - c04 - c11 + c14 - c09 + c23 - c17
//    c47 + c44 = -65 - c04 + c10 + c14 + c09 + 3 c23 - c17
//    c30 + c24 = 325 - 3 c04 - c10 - c14 - c09 - 3 c23 + c17
//    c30 + c37 = 130 - 3 c04 + c11 - c14 + c09 - c23 + c17
//    c34 + c24 = 130 - c04 - c11 + c14 - c09 - c23 + c17
//    c34 + c37 = -65 - c04 + c10 + c14 + c09 + c23 + c17
constexpr LeaderRange LeaderC17Range(std::int32_t c04, std::int32_t c11, std::int32_t c10, std::int32_t c14,
                                     std::int32_t c09, std::int32_t c23) {
    const std::int32_t least = leader_bounds::PairLeast(c10);
    const bool above = LeaderC17AboveC23(c04, c11);
    return {
        std::max({above ? c23 + 1 : std::numeric_limits<std::int32_t>::min(),
                  least - (325 - 3 * c04 - c10 - c14 - c09 - 3 * c23),
                  least - (130 - 3 * c04 + c11 - c14 + c09 - c23),
                  least - (130 - c04 - c11 + c14 - c09 - c23), least - (-65 - c04 + c10 + c14 + c09 + c23)}),
        std::min({above ? std::numeric_limits<std::int32_t>::max() : c23 - 1,
                  325 - 3 * c04 - c10 - c14 - c09 - c23 - least,
                  130 - 3 * c04 + c11 - c14 + c09 + c23 - least, 130 - c04 - c11 + c14 - c09 + c23 - least,
                  -65 - c04 + c10 + c14 + c09 + 3 * c23 - least}),
    };
}

}  // namespace zanthe
