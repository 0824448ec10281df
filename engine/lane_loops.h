// Eight loops of level 0 at once, one in each lane of AVX-512 registers:
// the operations that the test of a loop (level_evaluation.h) needs, for
// lane sets L (lane_sets.h) of values from Base on. A part is a 64-bit
// number in each lane, a set one lane set. Internal to the engine.
#pragma once

#include <cstdint>

#include "engine/lane_sets.h"

namespace zanthe::detail {

// u / D when D divides u, as ExactQuotient (fast_enumerator.h) in each lane.
template <std::uint64_t Factor, int Shift>
[[ZANTHE_LANES]] ZANTHE_INLINE Lanes ExactQuotientInLanes(Lanes u) {
    if constexpr (Factor != 1) u = _mm512_mullo_epi64(u, _mm512_set1_epi64(static_cast<long long>(Factor)));
    if constexpr (Shift != 0) u = _mm512_ror_epi64(u, Shift);
    return u;
}

template <class L, int Base>
struct EightLoops {
    using Part = Lanes;
    using Set = typename L::LaneSet;
    using HalfSet = typename L::HalfSet;
    using Marks = Lanes;  // the marks of each lane's loop
    static constexpr int kBase = Base;
    static constexpr ClashTest kClashes = ClashTest::inlined;

    [[ZANTHE_LANES]] ZANTHE_INLINE static Part Constant(std::int64_t c) { return _mm512_set1_epi64(c); }

    [[ZANTHE_LANES]] ZANTHE_INLINE static Set Empty() { return L::Empty(); }
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set And(Set a, Set b) { return L::And(a, b); }
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set Or(Set a, Set b) { return L::Or(a, b); }
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set Without(Set a, Set b) { return L::Without(a, b); }
    // Whether every lane's set is empty.
    [[ZANTHE_LANES]] ZANTHE_INLINE static bool IsEmpty(Set a) { return L::NotEmpty(a) == 0; }
    [[ZANTHE_LANES]] ZANTHE_INLINE static Marks Count(Set a) { return L::Count(a); }
    [[ZANTHE_LANES]] ZANTHE_INLINE static HalfSet Even(Set a) { return L::Even(a); }
    [[ZANTHE_LANES]] ZANTHE_INLINE static HalfSet Odd(Set a) { return L::Odd(a); }

    // Value v in each lane; none when it is not a value of the sets.
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set Bit(Part v) { return L::BitAt(v - Constant(kBase)); }
    // Bit i in each lane, none when i (taken as unsigned) is no bit of the
    // sets.
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set BitOrNone(Part i) { return L::BitAt(i); }
    // Every value in the lanes where x is 0, none in the others.
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set AllIfZero(Part x) {
        return L::AllIn(_mm512_cmpeq_epi64_mask(x, _mm512_setzero_si512()));
    }
    template <class S>
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set ShiftDown(S set, Part s) {
        return L::ShiftDown(set, s);
    }
    // odd in the lanes where t is odd, even in the others; t / 2 rounded
    // down.
    [[ZANTHE_LANES]] ZANTHE_INLINE static HalfSet AtParityOf(Part t, HalfSet even, HalfSet odd) {
        return L::Pick(_mm512_test_epi64_mask(t, _mm512_set1_epi64(1)), even, odd);
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static Part Halved(Part t) { return _mm512_srai_epi64(t, 1); }
    template <int D>
    [[ZANTHE_LANES]] ZANTHE_INLINE static Part ExactQuotientOf(Part u) {
        return ExactQuotientInLanes<kQuotientFactor<D, std::uint64_t>, kQuotientShift<D>>(u);
    }
};

}  // namespace zanthe::detail
