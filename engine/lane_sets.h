// Sets of values in AVX-512 registers, one set in each of eight lanes, for
// the fast enumeration's level 0 in lanes: one 64-bit word per lane (upper
// bounds up to 64), two (up to 96) or the three or four words of the
// register sets (up to 128 and 160), bit for bit as the sets of one loop
// hold them. Internal to the engine.
#pragma once

#include <cstdint>

#include "engine/candidate_loop.h"
#include "engine/intrinsics.h"

// The functions that use AVX-512: F for the lanes, DQ for a product of
// 64-bit lanes, VPOPCNTDQ for their popcounts, VBMI2 for the shifts of two
// words and the compression of bytes, BW for the masks of 64 bytes.
#define ZANTHE_LANE_TARGET "popcnt,lzcnt,bmi,bmi2,avx512f,avx512dq,avx512bw,avx512vpopcntdq,avx512vbmi2"
#define ZANTHE_LANES gnu::target(ZANTHE_LANE_TARGET)

namespace zanthe::detail {

inline constexpr int kLanes = 8;
using Lanes = __m512i;  // eight 64-bit numbers

// Bit i: bit 2i of each lane (the low 32 bits), each step halving the gaps
// between the bits kept.
template <unsigned Shift, std::uint64_t Keep>
[[ZANTHE_LANES]] ZANTHE_INLINE Lanes GatherLanes(Lanes x) {
    return (x | _mm512_srli_epi64(x, Shift)) & _mm512_set1_epi64(static_cast<long long>(Keep));
}
[[ZANTHE_LANES]] ZANTHE_INLINE Lanes EvenBitsOfLanes(Lanes x) {
    x &= _mm512_set1_epi64(0x5555'5555'5555'5555);
    x = GatherLanes<1, 0x3333'3333'3333'3333>(x);
    x = GatherLanes<2, 0x0F0F'0F0F'0F0F'0F0F>(x);
    x = GatherLanes<4, 0x00FF'00FF'00FF'00FF>(x);
    x = GatherLanes<8, 0x0000'FFFF'0000'FFFF>(x);
    return GatherLanes<16, 0x0000'0000'FFFF'FFFF>(x);
}

// set >> s in each lane for s >= 0 and set << -s for s < 0: a count of 64
// or more shifts every bit out, so one of the two shifts is empty unless
// the count is 0.
[[ZANTHE_LANES]] ZANTHE_INLINE Lanes ShiftLanesDown(Lanes set, Lanes s) {
    return _mm512_srlv_epi64(set, s) | _mm512_sllv_epi64(set, _mm512_sub_epi64(_mm512_setzero_si512(), s));
}

// One word per lane: bit i stands for the value of bit i of a one-word set.
struct OneWordLanes {
    using Set = std::uint64_t;
    struct LaneSet {
        Lanes word;
    };
    // A set taken at every second position: bit i for bit 2i (or 2i + 1).
    using HalfSet = LaneSet;
    // The sets of the eight lanes in memory, lane by lane.
    struct Stored {
        alignas(64) std::uint64_t word[kLanes] = {};
        Set Lane(int lane) const { return word[lane]; }
    };

    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Empty() { return {_mm512_setzero_si512()}; }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet All(Set s) {
        return {_mm512_set1_epi64(static_cast<long long>(s))};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet And(LaneSet a, LaneSet b) { return {a.word & b.word}; }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Or(LaneSet a, LaneSet b) { return {a.word | b.word}; }
    // a without b.
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Without(LaneSet a, LaneSet b) {
        return {_mm512_andnot_si512(b.word, a.word)};
    }
    // The lanes of `keep` only; the others empty.
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Keep(__mmask8 keep, LaneSet a) {
        return {_mm512_maskz_mov_epi64(keep, a.word)};
    }
    // Lanes whose set is not empty.
    [[ZANTHE_LANES]] ZANTHE_INLINE static __mmask8 NotEmpty(LaneSet a) {
        return _mm512_test_epi64_mask(a.word, a.word);
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static Lanes Count(LaneSet a) { return _mm512_popcnt_epi64(a.word); }
    // Bit i in each lane; none when i is not a bit of the set (i taken as
    // unsigned).
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet BitAt(Lanes i) {
        return {_mm512_sllv_epi64(_mm512_set1_epi64(1), i)};
    }
    // Every value in the lanes of `all`, none in the others.
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet AllIn(__mmask8 all) { return {_mm512_movm_epi64(all)}; }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet ShiftDown(LaneSet set, Lanes s) {
        return {ShiftLanesDown(set.word, s)};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static HalfSet Even(LaneSet a) { return {EvenBitsOfLanes(a.word)}; }
    [[ZANTHE_LANES]] ZANTHE_INLINE static HalfSet Odd(LaneSet a) {
        return {EvenBitsOfLanes(_mm512_srli_epi64(a.word, 1))};
    }
    // b in the lanes of `pick`, a in the others.
    [[ZANTHE_LANES]] ZANTHE_INLINE static HalfSet Pick(__mmask8 pick, HalfSet a, HalfSet b) {
        return {_mm512_mask_blend_epi64(pick, a.word, b.word)};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static void Store(Stored& to, LaneSet a) {
        _mm512_store_si512(to.word, a.word);
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Load(const Stored& from) {
        return {_mm512_load_si512(from.word)};
    }
};

// Two words per lane, the low and high words of a two-word set. The low
// words of the eight lanes are in one register, their high words in
// another.
struct TwoWordLanes {
    __extension__ typedef unsigned __int128 Set;
    struct LaneSet {
        Lanes low;
        Lanes high;
    };
    // Every second value of 128 fits one word.
    struct HalfSet {
        Lanes word;
    };
    struct Stored {
        alignas(64) std::uint64_t low[kLanes] = {};
        alignas(64) std::uint64_t high[kLanes] = {};
        Set Lane(int lane) const { return Set{high[lane]} << 64 | low[lane]; }
    };

    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Empty() {
        return {_mm512_setzero_si512(), _mm512_setzero_si512()};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet All(Set s) {
        return {_mm512_set1_epi64(static_cast<long long>(static_cast<std::uint64_t>(s))),
                _mm512_set1_epi64(static_cast<long long>(static_cast<std::uint64_t>(s >> 64)))};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet And(LaneSet a, LaneSet b) {
        return {a.low & b.low, a.high & b.high};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Or(LaneSet a, LaneSet b) {
        return {a.low | b.low, a.high | b.high};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Without(LaneSet a, LaneSet b) {
        return {_mm512_andnot_si512(b.low, a.low), _mm512_andnot_si512(b.high, a.high)};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Keep(__mmask8 keep, LaneSet a) {
        return {_mm512_maskz_mov_epi64(keep, a.low), _mm512_maskz_mov_epi64(keep, a.high)};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static __mmask8 NotEmpty(LaneSet a) {
        const Lanes both = a.low | a.high;
        return _mm512_test_epi64_mask(both, both);
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static Lanes Count(LaneSet a) {
        return _mm512_popcnt_epi64(a.low) + _mm512_popcnt_epi64(a.high);
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet BitAt(Lanes i) {
        const Lanes one = _mm512_set1_epi64(1);
        return {_mm512_sllv_epi64(one, i),
                _mm512_sllv_epi64(one, _mm512_sub_epi64(i, _mm512_set1_epi64(64)))};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet AllIn(__mmask8 all) {
        return {_mm512_movm_epi64(all), _mm512_movm_epi64(all)};
    }
    // Each word of the result draws on both words of the set: the double
    // shifts take bits across from the other word for counts below 64 and
    // are masked off for the others; counts of 64 or more (and negative
    // ones, which are huge as unsigned) shift every bit out of the single
    // shifts, so that only those of the right direction and distance leave
    // bits, and two leave the same bits when the count is 0.
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet ShiftDown(LaneSet set, Lanes s) {
        const Lanes k64 = _mm512_set1_epi64(64);
        const Lanes minusS = _mm512_sub_epi64(_mm512_setzero_si512(), s);
        const __mmask8 down = _mm512_cmplt_epu64_mask(s, k64);
        const __mmask8 up = _mm512_cmplt_epu64_mask(minusS, k64);
        const Lanes low = _mm512_maskz_shrdv_epi64(down, set.low, set.high, s) |
                          _mm512_srlv_epi64(set.high, _mm512_sub_epi64(s, k64)) |
                          _mm512_sllv_epi64(set.low, minusS);
        const Lanes high = _mm512_srlv_epi64(set.high, s) |
                           _mm512_maskz_shldv_epi64(up, set.high, set.low, minusS) |
                           _mm512_sllv_epi64(set.low, _mm512_sub_epi64(minusS, k64));
        return {low, high};
    }
    // ShiftDown of a set whose high word is empty.
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet ShiftDown(HalfSet set, Lanes s) {
        const Lanes k64 = _mm512_set1_epi64(64);
        const Lanes minusS = _mm512_sub_epi64(_mm512_setzero_si512(), s);
        const __mmask8 up = _mm512_cmplt_epu64_mask(minusS, k64);
        return {ShiftLanesDown(set.word, s),
                _mm512_maskz_shldv_epi64(up, _mm512_setzero_si512(), set.word, minusS) |
                    _mm512_sllv_epi64(set.word, _mm512_sub_epi64(minusS, k64))};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static HalfSet Even(LaneSet a) {
        return {EvenBitsOfLanes(a.low) | _mm512_slli_epi64(EvenBitsOfLanes(a.high), 32)};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static HalfSet Odd(LaneSet a) {
        return {EvenBitsOfLanes(_mm512_srli_epi64(a.low, 1)) |
                _mm512_slli_epi64(EvenBitsOfLanes(_mm512_srli_epi64(a.high, 1)), 32)};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static HalfSet Pick(__mmask8 pick, HalfSet a, HalfSet b) {
        return {_mm512_mask_blend_epi64(pick, a.word, b.word)};
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static void Store(Stored& to, LaneSet a) {
        _mm512_store_si512(to.low, a.low);
        _mm512_store_si512(to.high, a.high);
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Load(const Stored& from) {
        return {_mm512_load_si512(from.low), _mm512_load_si512(from.high)};
    }
};

// W words per lane, word i of the eight lanes in register i, for sets of W
// words whose word 0 holds the lowest values (Set::ToWords gives them, and
// Set(__m512i) takes them from the words of a register).
template <int W, class Set>
struct WordLanes {
    static_assert(W > 2 && W <= 8);
    static constexpr int kHalfWords = (W + 1) / 2;
    struct LaneSet {
        Lanes word[W];
    };
    // Every second value of 64W fits W/2 words (rounded up).
    struct HalfSet {
        Lanes word[kHalfWords];
    };
    struct Stored {
        alignas(64) std::uint64_t word[W][kLanes] = {};
        // Word i of the lane into word i of a register, from the registers of
        // the words: a vector load of the words stored one by one would wait
        // some twenty cycles for the stores, which cost a solution in three
        // words twice what it costs in two.
        [[ZANTHE_LANES]] ZANTHE_INLINE Set Lane(int lane) const {
            const Lanes at = _mm512_set1_epi64(lane);
            Lanes words = _mm512_setzero_si512();
            for (int i = 0; i < W; ++i)
                words = _mm512_mask_permutexvar_epi64(words, static_cast<__mmask8>(1u << i), at,
                                                      _mm512_load_si512(word[i]));
            return Set(words);
        }
    };

    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Empty() {
        LaneSet r;
        for (Lanes& w : r.word) w = _mm512_setzero_si512();
        return r;
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet All(const Set& s) {
        std::uint64_t words[8];
        s.ToWords(words);
        LaneSet r;
        for (int i = 0; i < W; ++i) r.word[i] = _mm512_set1_epi64(static_cast<long long>(words[i]));
        return r;
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet And(LaneSet a, const LaneSet& b) {
        for (int i = 0; i < W; ++i) a.word[i] &= b.word[i];
        return a;
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Or(LaneSet a, const LaneSet& b) {
        for (int i = 0; i < W; ++i) a.word[i] |= b.word[i];
        return a;
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Without(LaneSet a, const LaneSet& b) {
        for (int i = 0; i < W; ++i) a.word[i] = _mm512_andnot_si512(b.word[i], a.word[i]);
        return a;
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Keep(__mmask8 keep, LaneSet a) {
        for (Lanes& w : a.word) w = _mm512_maskz_mov_epi64(keep, w);
        return a;
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static __mmask8 NotEmpty(const LaneSet& a) {
        Lanes any = a.word[0];
        for (int i = 1; i < W; ++i) any |= a.word[i];
        return _mm512_test_epi64_mask(any, any);
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static Lanes Count(const LaneSet& a) {
        Lanes n = _mm512_popcnt_epi64(a.word[0]);
        for (int i = 1; i < W; ++i) n += _mm512_popcnt_epi64(a.word[i]);
        return n;
    }
    // Bit i of word k is bit i - 64k of the set: a count that is negative
    // or 64 or more leaves the word empty.
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet BitAt(Lanes i) {
        LaneSet r;
        for (int k = 0; k < W; ++k)
            r.word[k] =
                _mm512_sllv_epi64(_mm512_set1_epi64(1), _mm512_sub_epi64(i, _mm512_set1_epi64(64 * k)));
        return r;
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet AllIn(__mmask8 all) {
        LaneSet r;
        for (Lanes& w : r.word) w = _mm512_movm_epi64(all);
        return r;
    }
    // With s = 64q + b (q rounded down, 0 <= b < 64) word k of the result
    // is words k + q and k + q + 1 shifted down by b, either way; a word
    // outside the set is empty. Each lane has its own q: the word k + q of
    // each lane comes from the register that the lane's q picks.
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet ShiftDown(const LaneSet& set, Lanes s) {
        return Shifted<W>(set.word, s);
    }
    // ShiftDown of a set whose words from W/2 (rounded up) on are empty.
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet ShiftDown(const HalfSet& set, Lanes s) {
        return Shifted<kHalfWords>(set.word, s);
    }
    // Word k of the half: the even bits of words 2k and 2k + 1, as the
    // word sets gather them.
    [[ZANTHE_LANES]] ZANTHE_INLINE static HalfSet Even(const LaneSet& a) {
        HalfSet r;
        for (int k = 0; k < kHalfWords; ++k) {
            r.word[k] = EvenBitsOfLanes(a.word[2 * k]);
            if (2 * k + 1 < W) r.word[k] |= _mm512_slli_epi64(EvenBitsOfLanes(a.word[2 * k + 1]), 32);
        }
        return r;
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static HalfSet Odd(const LaneSet& a) {
        HalfSet r;
        for (int k = 0; k < kHalfWords; ++k) {
            r.word[k] = EvenBitsOfLanes(_mm512_srli_epi64(a.word[2 * k], 1));
            if (2 * k + 1 < W)
                r.word[k] |= _mm512_slli_epi64(EvenBitsOfLanes(_mm512_srli_epi64(a.word[2 * k + 1], 1)), 32);
        }
        return r;
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static HalfSet Pick(__mmask8 pick, HalfSet a, const HalfSet& b) {
        for (int k = 0; k < kHalfWords; ++k) a.word[k] = _mm512_mask_blend_epi64(pick, a.word[k], b.word[k]);
        return a;
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static void Store(Stored& to, const LaneSet& a) {
        for (int i = 0; i < W; ++i) _mm512_store_si512(to.word[i], a.word[i]);
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Load(const Stored& from) {
        LaneSet r;
        for (int i = 0; i < W; ++i) r.word[i] = _mm512_load_si512(from.word[i]);
        return r;
    }

private:
    // ShiftDown of the first N words (the others empty): word j + q of
    // each lane for j = 0 ... W, picked by the masks of the lanes whose q is
    // d, for each d that reads a word of the set; then each word of the
    // result from two of them.
    template <int N>
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet Shifted(const Lanes (&word)[N], Lanes s) {
        const Lanes q = _mm512_srai_epi64(s, 6);
        const Lanes b = _mm512_and_si512(s, _mm512_set1_epi64(63));
        __mmask8 qIs[N + W];  // qIs[d + W]: the lanes whose q is d, -W <= d < N
        for (int d = -W; d < N; ++d) qIs[d + W] = _mm512_cmpeq_epi64_mask(q, _mm512_set1_epi64(d));
        Lanes at[W + 1];  // at[j]: word j + q
        for (int j = 0; j <= W; ++j) {
            at[j] = _mm512_setzero_si512();
            for (int d = -j; d < N - j; ++d)
                if (d >= -W) at[j] = _mm512_mask_mov_epi64(at[j], qIs[d + W], word[j + d]);
        }
        LaneSet r;
        for (int k = 0; k < W; ++k) r.word[k] = _mm512_shrdv_epi64(at[k], at[k + 1], b);
        return r;
    }
};

// No lanes: the other sets run level 0 one loop at a time.
struct NoLanes {
    struct LaneSet {};
    struct HalfSet {};
    struct Stored {};
};

}  // namespace zanthe::detail
