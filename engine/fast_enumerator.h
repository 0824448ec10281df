// The fast enumeration, generic over the width of its value sets. Levels 7
// to 4 run as in RunSearch, one candidate after another, and so does the
// first loop of level 3 in a run that starts
// from the start values. At levels 3 to 0 the outer cells are fixed for a
// whole loop, and each dependent is part + c * v with c = -2, -1, 1 or 2
// for the loop value v; so the loop values whose dependent is free and
// within the limits come from the set of free values by one shift (and, for
// c = +-2, by taking every second bit). ANDed in the order of placing, these
// sets give, for each dependent, the candidates that place it; their
// popcounts are the marks the per-candidate order makes, and the last of
// each set in loop order gives the value that order leaves in the cell
// (written only before a hook can see it). A candidate whose own cells
// repeat a value is refused where the repetition shows, which a few
// compile-time equations per pair of its cells give.
//
// The candidates of levels 3, 2 and 1 that place every cell go deeper one by
// one, in loop order; with AVX-512, level 0 runs for eight candidates of
// level 1 at once, one loop in each lane (one to four registers per set). A
// level-0 loop with a candidate that places every cell holds a complete
// cube: each such candidate in turn is written into the pool and cells,
// with the current candidates of the outer fast levels, and the solution
// step runs as in RunSearch. Afterwards the rest of each fast loop counts as
// its test found it, or is tested afresh against the limits the step left;
// so do the lanes after such a loop, whose test is kept meanwhile.
//
// The test of a loop is written once, in level_evaluation.h, for one loop
// at a time and for eight in lanes; what keeps the hooks' view of cells,
// pool and marks that of RunSearch is in hook_view.h.
//
// Internal to the engine: each width of the sets and kind of run is
// compiled in a file of its own, which engine/CMakeLists.txt makes from
// fast_enumeration.cpp.in, and fast_search.cpp chooses among them.
#pragma once

#include "engine/fast_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/candidate_loop.h"
#include "engine/cell_pairs.h"
#include "engine/class_leader.h"
#include "engine/exact_quotient.h"
#include "engine/lane_loops.h"
#include "engine/lane_sets.h"
#include "engine/register_sets.h"
#include "engine/runtime_sets.h"

// The enumeration below needs popcnt, lzcnt, tzcnt and pext; FastSearchFits
// asks the processor for them before any of it runs. A width whose sets
// live in vector registers compiles it with those instructions too
// (ZANTHE_ENUMERATION_TARGET defined before this header).
#ifndef ZANTHE_ENUMERATION_TARGET
#define ZANTHE_ENUMERATION_TARGET "popcnt,lzcnt,bmi,bmi2"
#endif
#define ZANTHE_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define ZANTHE_PUSH_TARGET(isa) ZANTHE_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#else
#define ZANTHE_PUSH_TARGET(isa) ZANTHE_PRAGMA(GCC push_options) ZANTHE_PRAGMA(GCC target(isa))
#endif
#if defined(__clang__)
#define ZANTHE_POP_TARGET ZANTHE_PRAGMA(clang attribute pop)
#else
#define ZANTHE_POP_TARGET ZANTHE_PRAGMA(GCC pop_options)
#endif
ZANTHE_PUSH_TARGET(ZANTHE_ENUMERATION_TARGET)

#include "engine/hook_view.h"

namespace zanthe::detail {

// ---------------------------------------------------------------------------
// Sets of values as words: bit i stands for value kBase + i. The low half
// holds the values up to 32 and the high half those from 33 on, so that the
// loop order (1, 64, 2, 63, ..., 32, 33 from wherever the loop starts) takes
// the low half upwards and the high half downwards, in turn.

constexpr std::uint64_t kEvenBits = 0x5555'5555'5555'5555;
constexpr std::uint64_t kOddBits = ~kEvenBits;

// The bits of a word in the opposite order.
ZANTHE_INLINE std::uint64_t Reversed(std::uint64_t x) {
    x = __builtin_bswap64(x);
    x = (x >> 4 & 0x0F0F'0F0F'0F0F'0F0F) | (x & 0x0F0F'0F0F'0F0F'0F0F) << 4;
    x = (x >> 2 & 0x3333'3333'3333'3333) | (x & 0x3333'3333'3333'3333) << 2;
    return (x >> 1 & kEvenBits) | (x & kEvenBits) << 1;
}

// Values 1 ... 64 in one 64-bit word: upper bounds up to 64.
struct NarrowSets {
    using Set = std::uint64_t;
    static constexpr int kBase = 1;
    static constexpr int kBits = 64;
    static constexpr Set kLowHalf = 0xFFFF'FFFF;
    using LaneSets = OneWordLanes;

    ZANTHE_INLINE static int Count(Set s) { return std::popcount(s); }
    // Zeros below the lowest bit of the low half and above the highest bit
    // of the high half, and the other way round; at least the half's width
    // when it is empty.
    ZANTHE_INLINE static int LowTrailing(Set s) { return static_cast<int>(_tzcnt_u64(s & kLowHalf)); }
    ZANTHE_INLINE static int HighLeading(Set s) { return static_cast<int>(_lzcnt_u64(s & ~kLowHalf)); }
    ZANTHE_INLINE static int LowLeading(Set s) { return static_cast<int>(_lzcnt_u64(s & kLowHalf)) - 32; }
    ZANTHE_INLINE static int HighTrailing(Set s) { return static_cast<int>(_tzcnt_u64(s & ~kLowHalf)) - 32; }
    // Bit i: bit 2i, and bit 2i + 1.
    ZANTHE_INLINE static Set Even(Set s) { return _pext_u64(s, kEvenBits); }
    ZANTHE_INLINE static Set Odd(Set s) { return _pext_u64(s, kOddBits); }
    // The set in loop order, bit p for the p-th value in loop order from
    // the first value the sets hold: the low half at the even positions, the
    // high half from its top down at the odd ones; and back.
    ZANTHE_INLINE static Set InLoopOrder(Set s) {
        return _pdep_u64(s, kEvenBits) | _pdep_u64(Reversed(s), kOddBits);
    }
    ZANTHE_INLINE static Set FromLoopOrder(Set order) {
        return _pext_u64(order, kEvenBits) | Reversed(_pext_u64(order, kOddBits));
    }
};

// Values -31 ... 96 in two 64-bit words: upper bounds up to 96.
__extension__ typedef unsigned __int128 WideWord;
struct WideSets {
    using Set = WideWord;
    static constexpr int kBase = -31;
    static constexpr int kBits = 128;
    using LaneSets = TwoWordLanes;

    // Bit i alone; none when i is kBits or more. From a table: GCC shifts a
    // 128-bit one by a variable count with eight instructions, two of them
    // conditional moves, which the taken values of each candidate at levels
    // 1 to 3 and the clashes of each loop pay many times over.
    ZANTHE_INLINE static Set BitAt(std::uint32_t i) { return kBitAt[std::min(i, std::uint32_t{kBits})]; }
    alignas(64) static constexpr auto kBitAt = [] {
        std::array<Set, kBits + 1> bits{};
        for (int i = 0; i < kBits; ++i) bits[static_cast<std::size_t>(i)] = Set{1} << i;
        return bits;
    }();

    ZANTHE_INLINE static std::uint64_t Low(Set s) { return static_cast<std::uint64_t>(s); }
    ZANTHE_INLINE static std::uint64_t High(Set s) { return static_cast<std::uint64_t>(s >> 64); }
    ZANTHE_INLINE static int Count(Set s) { return std::popcount(Low(s)) + std::popcount(High(s)); }
    ZANTHE_INLINE static int LowTrailing(Set s) { return static_cast<int>(_tzcnt_u64(Low(s))); }
    ZANTHE_INLINE static int HighLeading(Set s) { return static_cast<int>(_lzcnt_u64(High(s))); }
    ZANTHE_INLINE static int LowLeading(Set s) { return static_cast<int>(_lzcnt_u64(Low(s))); }
    ZANTHE_INLINE static int HighTrailing(Set s) { return static_cast<int>(_tzcnt_u64(High(s))); }
    ZANTHE_INLINE static Set Even(Set s) {
        return Set{_pext_u64(Low(s), kEvenBits)} | Set{_pext_u64(High(s), kEvenBits)} << 32;
    }
    ZANTHE_INLINE static Set Odd(Set s) {
        return Set{_pext_u64(Low(s), kOddBits)} | Set{_pext_u64(High(s), kOddBits)} << 32;
    }
    // The same with the low and the high word.
    ZANTHE_INLINE static Set InLoopOrder(Set s) {
        const std::uint64_t low = Low(s), reversedHigh = Reversed(High(s));
        return Set{_pdep_u64(low, kEvenBits) | _pdep_u64(reversedHigh, kOddBits)} |
               Set{_pdep_u64(low >> 32, kEvenBits) | _pdep_u64(reversedHigh >> 32, kOddBits)} << 64;
    }
    ZANTHE_INLINE static Set FromLoopOrder(Set order) {
        return Even(order) | Set{Reversed(static_cast<std::uint64_t>(Odd(order)))} << 64;
    }
};

// Values 33 - 32W ... 32 + 32W in W 64-bit words, word 0 the lowest: upper
// bounds up to 32 + 32W, for the bounds above 96. The middle of the set,
// where the low half ends and the high half starts, lies in the middle of a
// word when W is odd. Level 0 runs one loop at a time in these.
template <int W>
struct WordArraySets {
    static_assert(W > 2);
    static constexpr int kWords = W;
    static constexpr int kBase = 33 - 32 * W;
    static constexpr int kBits = 64 * W;
    static constexpr int kHalf = kBits / 2;
    using LaneSets = NoLanes;

    struct Set {
        std::array<std::uint64_t, W> word{};

        constexpr Set() = default;
        // The values of word 0 only, as the one-word sets write them (0 for
        // the empty set).
        constexpr Set(std::uint64_t low) : word{low} {}

        ZANTHE_INLINE friend Set operator&(Set a, const Set& b) {
            for (int i = 0; i < W; ++i) a.word[i] &= b.word[i];
            return a;
        }
        ZANTHE_INLINE friend Set operator|(Set a, const Set& b) {
            for (int i = 0; i < W; ++i) a.word[i] |= b.word[i];
            return a;
        }
        ZANTHE_INLINE friend Set operator~(Set a) {
            for (int i = 0; i < W; ++i) a.word[i] = ~a.word[i];
            return a;
        }
        ZANTHE_INLINE Set& operator&=(const Set& b) { return *this = *this & b; }
        ZANTHE_INLINE Set& operator|=(const Set& b) { return *this = *this | b; }
        ZANTHE_INLINE friend bool operator==(const Set& a, const Set& b) {
            std::uint64_t differ = 0;
            for (int i = 0; i < W; ++i) differ |= a.word[i] ^ b.word[i];
            return differ == 0;
        }
    };

    // The bits of word i that belong to the low half.
    static constexpr std::uint64_t LowMask(int i) {
        const int from = 64 * i;
        if (from + 64 <= kHalf) return ~std::uint64_t{0};
        if (from >= kHalf) return 0;
        return (std::uint64_t{1} << (kHalf - from)) - 1;
    }

    ZANTHE_INLINE static int Count(const Set& s) {
        int n = 0;
        for (int i = 0; i < W; ++i) n += std::popcount(s.word[i]);
        return n;
    }
    // The values of `within` that the first n of `sets` hold, all told, for
    // sets each within the one before (the sets of a loop's test): a word
    // in which the first holds none of `within` is empty in all of them,
    // and the values between two candidates of a loop lie in a few words.
    ZANTHE_INLINE static std::uint64_t CountWithin(const Set* sets, int n, const Set& within) {
        std::uint64_t count = 0;
        if (n == 0) return count;
        for (int i = 0; i < W; ++i) {
            const std::uint64_t m = within.word[i];
            if ((sets[0].word[i] & m) == 0) continue;
            for (int j = 0; j < n; ++j) count += static_cast<std::uint64_t>(std::popcount(sets[j].word[i] & m));
        }
        return count;
    }
    // As NarrowSets: zeros below the lowest bit of the low half, above the
    // highest of the high half, above the highest of the low half and below
    // the lowest of the high half; kHalf when the half is empty.
    ZANTHE_INLINE static int LowTrailing(const Set& s) {
        for (int i = 0; 64 * i < kHalf; ++i)
            if (const std::uint64_t m = s.word[i] & LowMask(i)) return 64 * i + std::countr_zero(m);
        return kHalf;
    }
    ZANTHE_INLINE static int HighLeading(const Set& s) {
        for (int i = W - 1; 64 * i + 64 > kHalf; --i)
            if (const std::uint64_t m = s.word[i] & ~LowMask(i)) return 64 * (W - 1 - i) + std::countl_zero(m);
        return kHalf;
    }
    ZANTHE_INLINE static int LowLeading(const Set& s) {
        for (int i = (kHalf - 1) / 64; i >= 0; --i)
            if (const std::uint64_t m = s.word[i] & LowMask(i)) return kHalf - 64 * i - std::bit_width(m);
        return kHalf;
    }
    ZANTHE_INLINE static int HighTrailing(const Set& s) {
        for (int i = kHalf / 64; i < W; ++i)
            if (const std::uint64_t m = s.word[i] & ~LowMask(i)) return 64 * i + std::countr_zero(m) - kHalf;
        return kHalf;
    }
    // Bit i: bit 2i, and bit 2i + 1.
    ZANTHE_INLINE static Set Even(const Set& s) { return Gathered(s, kEvenBits); }
    ZANTHE_INLINE static Set Odd(const Set& s) { return Gathered(s, kOddBits); }

    // Bit i alone; none when i is kBits or more.
    ZANTHE_INLINE static Set BitAt(std::uint32_t i) {
        Set r;
        const std::uint32_t k = i >> 6;
        for (int j = 0; j < W; ++j) r.word[j] = std::uint64_t{k == static_cast<std::uint32_t>(j)} << (i & 63);
        return r;
    }
    // Bits a ... b, 0 <= a <= b < kBits.
    ZANTHE_INLINE static Set Range(int a, int b) {
        Set r;
        for (int j = 0; j < W; ++j) {
            const int first = std::max(a - 64 * j, 0), last = std::min(b - 64 * j, 63);
            r.word[j] = first > last ? 0 : (~std::uint64_t{0} >> (63 - last)) & (~std::uint64_t{0} << first);
        }
        return r;
    }
    ZANTHE_INLINE static Set AllIf(bool condition) {
        Set r;
        r.word.fill(std::uint64_t{0} - condition);
        return r;
    }
    // set >> s for s >= 0 and set << -s for s < 0, the bits that leave the
    // set dropped. With s = 64q + b (q rounded down, 0 <= b < 64) word i of
    // the result is words i + q and i + q + 1 shifted down by b, either way:
    // read from the set between W + 1 empty words on each side, q held to
    // -W - 1 ... W (where every word read is empty), without a branch.
    ZANTHE_INLINE static Set ShiftDown(const Set& set, std::int32_t s) {
        std::array<std::uint64_t, 3 * W + 2> padded{};
        std::copy(set.word.begin(), set.word.end(), padded.begin() + W + 1);
        const int q = std::clamp(s >> 6, -W - 1, W);
        const unsigned b = static_cast<unsigned>(s) & 63;
        const std::uint64_t* from = padded.data() + W + 1 + q;
        Set r;
        for (int i = 0; i < W; ++i) r.word[i] = from[i] >> b | (from[i + 1] << 1) << (63 - b);
        return r;
    }

private:
    ZANTHE_INLINE static Set Gathered(const Set& s, std::uint64_t bits) {
        Set r;
        for (int k = 0; 2 * k < W; ++k) {
            const std::uint64_t high = 2 * k + 1 < W ? _pext_u64(s.word[2 * k + 1], bits) : 0;
            r.word[k] = _pext_u64(s.word[2 * k], bits) | high << 32;
        }
        return r;
    }
};

// The operations on value sets that the enumeration uses, for either layout.
template <class Sets>
struct ValueSets : Sets {
    using Set = typename Sets::Set;
    using Sets::kBase;
    using Sets::kBits;
    static constexpr int kLast = kBase + kBits - 1;  // the largest value held
    // Sets wider than two words are arrays of words with operations of
    // their own.
    static constexpr bool kWordArray = requires { Sets::kWords; };

    // Sets other than one word give a bit their own way (Sets::BitAt).
    static constexpr bool kOwnBits = requires { Sets::BitAt(0u); };

    ZANTHE_INLINE static Set Bit(std::int32_t v) {
        if constexpr (kOwnBits)
            return Sets::BitAt(static_cast<std::uint32_t>(v - kBase));
        else
            return Set{1} << (v - kBase);
    }

    // Bit i, none when i is kBits or more.
    ZANTHE_INLINE static Set BitOrNone(std::uint32_t i) {
        if constexpr (kOwnBits)
            return Sets::BitAt(i);
        else
            return Set{i < kBits} << (i & (kBits - 1));
    }

    // The values lo ... hi, both included; kBase <= lo and hi <= kLast.
    ZANTHE_INLINE static Set Between(std::int32_t lo, std::int32_t hi) {
        if (hi < lo) return 0;
        if constexpr (kWordArray)
            return Sets::Range(lo - kBase, hi - kBase);
        else
            return (~Set{0} >> (kBits - (hi - lo + 1))) << (lo - kBase);
    }

    // All bits when `condition` holds, none otherwise: selections without a
    // branch, whose outcome the processor could not foresee.
    ZANTHE_INLINE static Set AllIf(bool condition) {
        if constexpr (kWordArray)
            return Sets::AllIf(condition);
        else
            return Set{0} - Set{condition};
    }

    // set >> s for s >= 0 and set << -s for s < 0; empty when every bit
    // leaves.
    ZANTHE_INLINE static Set ShiftDown(Set set, std::int32_t s) {
        if constexpr (kWordArray) {
            return Sets::ShiftDown(set, s);
        } else {
            const Set down = AllIf(s >= 0);
            const Set shifted = ((set >> (s & (kBits - 1))) & down) | ((set << (-s & (kBits - 1))) & ~down);
            return shifted & AllIf(static_cast<std::uint32_t>(s + kBits - 1) < 2u * kBits - 1);
        }
    }

    // The first value of a non-empty set in loop order.
    ZANTHE_INLINE static std::int32_t FirstInLoopOrder(Set set) {
        const int low = Sets::LowTrailing(set);
        const int high = Sets::HighLeading(set);
        return low <= high ? kBase + low : kLast - high;
    }

    // The last value of a non-empty set in loop order: the one nearest the
    // middle, the high one of two equally near.
    ZANTHE_INLINE static std::int32_t LastInLoopOrder(Set set) {
        const int low = Sets::LowLeading(set);
        const int high = Sets::HighTrailing(set);
        return high > low ? kBase + kBits / 2 - 1 - low : kBase + kBits / 2 + high;
    }

    // The value of bit p of a set in loop order (Sets::InLoopOrder).
    ZANTHE_INLINE static std::int32_t ValueInLoopOrder(int p) {
        // kBase + p / 2 at even positions, kLast - p / 2 at odd ones, without
        // a branch, whose outcome the processor could not foresee.
        const std::int32_t up = kBase + (p >> 1), down = kLast - (p >> 1);
        return up ^ ((up ^ down) & -(p & 1));
    }

    // For level 0 in lanes: a set in loop order as words (word 0 first), and
    // back.
    static constexpr int kOrderWords = kBits / 64;
    using LoopOrderWords = std::uint64_t[kOrderWords];
    ZANTHE_INLINE static void InLoopOrder(Set set, LoopOrderWords& order) {
        if constexpr (requires { Set::FromWords(nullptr); }) {
            Sets::InLoopOrder(set, order);
        } else {
            const Set inOrder = Sets::InLoopOrder(set);
            for (int i = 0; i < kOrderWords; ++i) order[i] = static_cast<std::uint64_t>(inOrder >> (64 * i));
        }
    }
    ZANTHE_INLINE static Set FromLoopOrder(const LoopOrderWords& order) {
        if constexpr (requires { Set::FromWords(nullptr); }) {
            return Sets::FromLoopOrder(order);
        } else {
            Set set = 0;
            for (int i = 0; i < kOrderWords; ++i) set |= Set{order[i]} << (64 * i);
            return Sets::FromLoopOrder(set);
        }
    }

    // The first kLanes values of a set in loop order, one in each lane (for
    // each one the set lacks, a value of no loop), taken off the set. Each
    // word compresses the positions of its bits (a byte each) in after
    // those of the words before it, and pdep takes the first kLanes bits
    // off, so that no value waits for the one before it, as taking the
    // lowest bit off in turn made each wait (up to twice as long in two
    // words as in one).
    [[ZANTHE_LANES]] ZANTHE_INLINE static Lanes TakeFirstInLoopOrder(LoopOrderWords& order) {
        static_assert(kOrderWords <= 4, "a position must fit a byte");
        alignas(64) static constexpr auto kPositions = [] {
            std::array<std::uint8_t, 64> p{};
            for (int i = 0; i < 64; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
            return p;
        }();
        const __m512i positionsInWord = _mm512_load_si512(kPositions.data());
        __m512i positions = _mm512_setzero_si512();
        int found = 0;  // positions before word i
        for (int i = 0; i < kOrderWords; ++i) {
            const __m512i inWord = _mm512_maskz_compress_epi8(
                order[i], _mm512_add_epi8(positionsInWord, _mm512_set1_epi8(static_cast<char>(64 * i))));
            const __mmask64 fromFound = found < kLanes ? ~std::uint64_t{0} << found : 0;
            positions = _mm512_mask_expand_epi8(positions, fromFound, inWord);
            found += std::popcount(order[i]);
        }
        int left = kLanes;
        for (std::uint64_t& word : order) {
            const std::uint64_t taken = _pdep_u64((std::uint64_t{1} << left) - 1, word);
            word ^= taken;
            left -= std::popcount(taken);
        }
        const auto filled = static_cast<__mmask8>(found < kLanes ? (1u << found) - 1 : 0xFF);
        const Lanes at = _mm512_mask_blend_epi64(filled, _mm512_set1_epi64(kBits),
                                                 _mm512_cvtepu8_epi64(_mm512_castsi512_si128(positions)));
        // ValueInLoopOrder in each lane.
        const Lanes half = _mm512_srli_epi64(at, 1);
        return _mm512_mask_blend_epi64(_mm512_test_epi64_mask(at, _mm512_set1_epi64(1)),
                                       _mm512_add_epi64(half, _mm512_set1_epi64(kBase)),
                                       _mm512_sub_epi64(_mm512_set1_epi64(kLast), half));
    }

    // The values that come after v in loop order.
    ZANTHE_INLINE static Set AfterInLoopOrder(std::int32_t v) {
        return v < kLastLoopValue ? Between(v + 1, 65 - v) : Between(66 - v, v - 1);
    }
};

// One loop at a time: the operations that the test of a loop
// (level_evaluation.h) needs, on the value sets V; a part is a number.
template <class V>
struct OneLoop {
    using Part = std::int32_t;
    using Set = typename V::Set;
    using HalfSet = Set;
    using Marks = std::uint64_t;
    static constexpr int kBase = V::kBase;
    static constexpr ClashTest kClashes = ClashTest::compilersChoice;

    ZANTHE_INLINE static Part Constant(std::int32_t c) { return c; }

    ZANTHE_INLINE static Set Empty() { return Set{0}; }
    ZANTHE_INLINE static Set And(const Set& a, const Set& b) { return a & b; }
    ZANTHE_INLINE static Set Or(const Set& a, const Set& b) { return a | b; }
    ZANTHE_INLINE static Set Without(const Set& a, const Set& b) { return a & ~b; }
    ZANTHE_INLINE static bool IsEmpty(const Set& a) { return a == 0; }
    ZANTHE_INLINE static Marks Count(const Set& a) { return static_cast<Marks>(V::Count(a)); }
    ZANTHE_INLINE static Set Even(const Set& a) { return V::Even(a); }
    ZANTHE_INLINE static Set Odd(const Set& a) { return V::Odd(a); }

    ZANTHE_INLINE static Set Bit(Part v) { return V::Bit(v); }
    ZANTHE_INLINE static Set BitOrNone(std::uint32_t i) { return V::BitOrNone(i); }
    ZANTHE_INLINE static Set AllIfZero(Part x) { return x == 0 ? ~Set{0} : Set{0}; }
    ZANTHE_INLINE static Set ShiftDown(const Set& set, Part s) { return V::ShiftDown(set, s); }
    // odd when t is odd, even otherwise, without a branch; t / 2 rounded
    // down.
    ZANTHE_INLINE static Set AtParityOf(Part t, const Set& even, const Set& odd) {
        const Set isOdd = V::AllIf((t & 1) != 0);
        return (odd & isOdd) | (even & ~isOdd);
    }
    ZANTHE_INLINE static Part Halved(Part t) { return t >> 1; }
    template <int D>
    ZANTHE_INLINE static std::uint32_t ExactQuotientOf(Part u) {
        return ExactQuotient<D>(static_cast<std::uint32_t>(u));
    }
};

// The test of a loop, once for one loop at a time and once for eight loops
// in lanes, each compiled for its own instructions.
namespace one_loop {
#include "engine/level_evaluation.h"
}  // namespace one_loop
ZANTHE_PUSH_TARGET(ZANTHE_LANE_TARGET)
namespace in_lanes {
#include "engine/level_evaluation.h"
}  // namespace in_lanes
ZANTHE_POP_TARGET

// ---------------------------------------------------------------------------
// Where a run goes on once a reduction has brought the limits within the
// values of narrower sets than its own, which cost less at every loop: `run`
// (fast_search.cpp) takes the run over with the narrowest sets that hold the
// limits, from the candidate free[level] of `level` (4 ... 7) on, that
// candidate done; true when the enumeration was exhausted.
struct NarrowerSets {
    std::int32_t lowBound = 0;  // the narrower sets hold limits from lowBound ... highBound inwards
    std::int32_t highBound = 0;
    bool (*run)(SearchState& state, SearchHooks& hooks, bool lanes, LevelProfile* profile, int level,
                const FreeCells& free) = nullptr;  // none: no sets are narrower
};

// Profiled: the enumeration also counts loops and candidates per level and
// keeps the level whose own work runs in the profile (see LevelProfile).
// With LeadersOnly the enumeration skips every loop value that cannot lead
// to a class leader (class_leader.h): it meets every leader, in the same
// order, and fewer other solutions.
template <class Sets, bool Profiled = false, bool LeadersOnly = false>
class FastEnumerator : CandidateLoop {
    using V = ValueSets<Sets>;
    using Set = typename V::Set;
    using View = HookView<V, typename Sets::LaneSets>;
    template <int Level>
    using Segment = typename View::template Segment<Level>;
    using LoopTest = typename View::LoopTest;
    // The same sets in the lanes of AVX-512 registers.
    using L = typename Sets::LaneSets;
    using LaneSet = typename L::LaneSet;
    using Y8 = EightLoops<L, V::kBase>;  // the operations of level 0 in lanes
    static constexpr bool kHasLanes = !std::is_same_v<L, NoLanes>;

public:
    FastEnumerator(SearchState& state, SearchHooks& hooks, bool lanes, LevelProfile* profile = nullptr,
                   const NarrowerSets& narrower = {})
        : CandidateLoop(state, hooks),
          lanesAsked_(lanes),
          lanes_(lanes && kHasLanes),
          profile_(profile),
          narrower_(narrower),
          view_(state, lanes_) {
        RefreshInRange();
    }

    bool Run() {
        RunOuterLevel();
        return End();
    }

    // The rest of a run that other sets ran up to the candidate free[level]
    // of `level` (4 ... 7), that candidate's loop done: the rest of that
    // loop, then of each loop outside it, each outer candidate's cells
    // freed first as its own loop frees them.
    bool RunFrom(int level, FreeCells free) {
        GoOnFrom<kFirstFastLevel + 1>(level, free);
        return End();
    }

private:
    bool End() {
        view_.CatchUp(marks_);
        const bool exhausted = Finish();
        return handedOver_ ? exhaustedAfterHandOver_ : exhausted;
    }

    template <int Level>
    void GoOnFrom(int level, FreeCells& free) {
        if (Level >= level) {
            bool ends = false;
            if (Level > level) {
                PoolEntry(free[Level]) = 1;
                for (std::int32_t w : WithTerm<Level, Level>(PartsAbove<Level, Level>(free), free[Level]))
                    PoolEntry(w) = 1;
                ends = Unwinding<Level>();
            }
            if constexpr (Level == kOuterLevel) {
                if (!ends && !LastOuterValue(free[Level])) RunOuterFrom(free, free[Level] + 1);
            } else {
                if (!ends && !LastLoopValue<Level>(free[Level]))
                    RunLevelFrom<Level>(free, PartsAbove<Level, Level>(free), FreeValuesNow(),
                                        NextLoopValue(free[Level]));
            }
        }
        if constexpr (Level < kOuterLevel) GoOnFrom<Level + 1>(level, free);
    }

    // The values that no cell holds now, from the pool.
    Set FreeValuesNow() {
        Set taken = 0;
        const std::int32_t first = std::max(s_.valuePool.First(), V::kBase);
        const std::int32_t last = std::min(s_.valuePool.Last(), V::kLast);
        for (std::int32_t v = first; v <= last; ++v)
            if (PoolEntry(v) == 0) taken |= V::Bit(v);
        return ~taken;
    }

    // After the candidate free[Level] of Level: the narrower sets take the
    // run over, and every loop of these ends at once.
    template <int Level>
    void HandOver(const FreeCells& free) {
        view_.CatchUp(marks_);
        s_.counters.marks = marks_;
        exhaustedAfterHandOver_ = narrower_.run(s_, hooks_, lanesAsked_, profile_, Level, free);
        handedOver_ = true;
        marks_ = s_.counters.marks;
        unwindLevel_ = kAbandonRun;
    }

    // The profile: the level's own work runs from here on; loops of the
    // level with `candidates` free values of their loop cell in all.
    ZANTHE_INLINE void Working(int level) {
        if constexpr (Profiled) profile_->level.store(level, std::memory_order_relaxed);
    }
    ZANTHE_INLINE void CountLoops(int level, std::uint64_t loops, std::uint64_t candidates) {
        if constexpr (Profiled) {
            profile_->loops[level] += loops;
            profile_->candidates[level] += candidates;
        }
    }

    // The limits as the loops test them, refreshed after each solution step,
    // the only one that changes them: the values strictly between them as a
    // set, and as the bounds that Accepts reads. Sets that are arrays of
    // words stay as they are when a step leaves the limits (any step without
    // reduction); one and two words are built afresh (the test made a
    // census of two words 4 % slower).
    void RefreshInRange() {
        if constexpr (V::kWordArray) {
            LimitsHeld& held = limitsHeld_;
            if (held.set && low_ == s_.lowBound && held.highBound == s_.highBound) return;
            held = {true, s_.highBound};
        }
        low_ = s_.lowBound;
        const std::int64_t span = std::int64_t{s_.highBound} - s_.lowBound - 1;
        span_ = static_cast<std::uint64_t>(span > 0 ? span : 0);
        const std::int32_t first = std::max(s_.lowBound + 1, V::kBase);
        const std::int32_t last = std::min(s_.highBound - 1, V::kLast);
        inRange_ = V::Between(first, last);
        narrowerHolds_ = narrower_.run != nullptr && s_.lowBound >= narrower_.lowBound &&
                         s_.highBound <= narrower_.highBound;
    }

    // Whether a dependent may take w: strictly between the limits and free.
    // One branch instead of two: a value outside the limits reads the first
    // entry instead (the index is masked to 0), and the result ignores it.
    ZANTHE_INLINE bool Accepts(std::int32_t w) const {
        const std::uint64_t inRange = static_cast<std::uint64_t>(w - low_ - 1) < span_;
        const std::uint64_t index = static_cast<std::uint64_t>(w - poolFirst_) & (0 - inRange);
        return (static_cast<std::uint64_t>(pool_[index]) & inRange) != 0;
    }

    // The part of dependent I's formula of Level that the free cells of the
    // levels above Above fix; the coefficients are constants, so only the
    // terms that are there cost anything.
    template <int Level, int Above, std::size_t I>
    ZANTHE_INLINE static std::int32_t PartAbove(const FreeCells& free) {
        constexpr CellFormula f = kDependents<Level>[I];
        return [&]<int... C>(std::integer_sequence<int, C...>) {
            return (f.constant + ... + (f.coefficient[C] * free[kOuterLevel - C]));
        }
        (std::make_integer_sequence<int, kOuterLevel - Above>{});
    }

    template <int Level, int Above>
    ZANTHE_INLINE static Parts<Level> PartsAbove(const FreeCells& free) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return Parts<Level>{PartAbove<Level, Above, I>(free)...};
        }
        (std::make_index_sequence<kDependents<Level>.size()>{});
    }

    // Adds the term of level Term with value v to parts of Level.
    template <int Level, int Term>
    ZANTHE_INLINE static Parts<Level> WithTerm(const Parts<Level>& base, std::int32_t v) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return Parts<Level>{(base[I] + kDependents<Level>[I].CoefficientOfLevel(Term) * v)...};
        }
        (std::make_index_sequence<kDependents<Level>.size()>{});
    }

    // The parts of a fast level as the test of its loop reads them.
    template <int Level>
    using GivenParts = one_loop::GivenParts<OneLoop<V>, Level>;
    template <int Level>
    using PartsWithTerm = one_loop::PartsWithTerm<OneLoop<V>, Level>;

    // -----------------------------------------------------------------------
    // Levels 7 to 4 and the first loop of level 3 from the start values: one
    // candidate after another, with the pool's own entries.

    // Places dependent I of the level and, when it is accepted, the ones
    // after it and then everything deeper; frees it again on the way back.
    // `taken` gathers the values the level holds, for the deeper levels'
    // set of free values.
    template <int Level, std::size_t I>
    ZANTHE_INLINE void PlaceFrom(const Parts<Level>& part, FreeCells& free, Set freeValues, Set taken) {
        if constexpr (I == kDependents<Level>.size()) {
            marks_ += I;
            Descend<Level>(free, freeValues & ~(taken | V::Bit(free[Level])));
        } else {
            constexpr CellFormula f = kDependents<Level>[I];
            const std::int32_t w = part[I] + f.CoefficientOfLevel(Level) * free[Level];
            if (!Accepts(w)) {
                marks_ += I;
                return;
            }
            PoolEntry(w) = 0;
            s_.cells[f.cell] = w;
            PlaceFrom<Level, I + 1>(part, free, freeValues, taken | V::Bit(w));
            PoolEntry(w) = 1;
        }
    }

    template <int Level>
    ZANTHE_INLINE void Descend(FreeCells& free, Set freeValues) {
        if constexpr (Level > kFirstFastLevel + 1) {
            RunLevel<Level - 1>(free, PartsAbove<Level - 1, Level - 1>(free), freeValues);
            Working(Level);
        } else if constexpr (Level == kFirstFastLevel + 1) {
            // The loop that starts at a start value runs candidate by candidate.
            if (s_.freshStart != 0)
                RunFastLevel<Level - 1>(free, PartsAbove<Level - 1, Level - 1>(free), freeValues);
            else
                RunLevel<Level - 1>(free, PartsAbove<Level - 1, Level - 1>(free), freeValues);
            Working(Level);
        } else {
            static_assert(Level == kFirstFastLevel);
            RunFastLevel<Level - 1>(free, PartsAbove<Level - 1, Level - 1>(free), freeValues);
            Working(Level);
        }
    }

    void RunOuterLevel() { RunOuterFrom(FreeCells{}, FirstValue<kOuterLevel>()); }

    void RunOuterFrom(FreeCells free, std::int32_t v) {
        constexpr int kLevel = kOuterLevel;
        Working(kLevel);
        CountLoops(kLevel, 1, 0);
        for (;;) {
            s_.cells[kLoopCell[kLevel]] = v;
            free[kLevel] = v;
            PoolEntry(v) = 0;
            ++marks_;
            CountLoops(kLevel, 0, 1);
            PlaceFrom<kLevel, 0>(PartsAbove<kLevel, kLevel>(free), free, ~Set{0}, 0);
            PoolEntry(v) = 1;

            if (Unwinding<kLevel>() || LastOuterValue(v)) return;
            if (narrowerHolds_) return HandOver<kLevel>(free);
            ++v;
        }
    }

    template <int Level>
    void RunLevel(FreeCells free, const Parts<Level>& part, Set freeValues) {
        if constexpr (Level == 6) {
            if (SkipsC11Loop()) return;
        }
        const std::int32_t first = FirstValue<Level>();
        if constexpr (Level == 3) s_.freshStart = 1;
        if constexpr (Level == kFirstFastLevel) view_.template Track<Level>(nullptr);
        RunLevelFrom<Level>(free, part, freeValues, first);
    }

    template <int Level>
    void RunLevelFrom(FreeCells free, const Parts<Level>& part, Set freeValues, std::int32_t v) {
        Working(Level);
        CountLoops(Level, 1, 0);
        for (;;) {
            s_.cells[kLoopCell[Level]] = v;
            free[Level] = v;
            if (LoopCellPasses<Level>(v, free) && MayLead<Level>(v, free)) {
                PoolEntry(v) = 0;
                ++marks_;
                CountLoops(Level, 0, 1);
                // The working display shows the cells and marks.
                if constexpr (Level == 5 || Level == 4) view_.CatchUp(marks_);
                if (ContinueAfterWorkingDisplay<Level>()) PlaceFrom<Level, 0>(part, free, freeValues, 0);
                PoolEntry(v) = 1;
            }
            if (Unwinding<Level>() || LastLoopValue<Level>(v)) return;
            if constexpr (Level > kFirstFastLevel) {
                if (narrowerHolds_) return HandOver<Level>(free);
            }
            v = NextLoopValue(v);
        }
    }

    // Whether value v of the level's loop cell can lead to a class leader.
    template <int Level>
    ZANTHE_INLINE static bool MayLead(std::int32_t v, const FreeCells& free) {
        if constexpr (LeadersOnly && Level == 5) return LeaderC10Passes(free[7], free[6], v);
        if constexpr (LeadersOnly && Level == 4) return LeaderC14Passes(free[7], free[6], free[5], v);
        if constexpr (LeadersOnly && Level == 3)
            return LeaderC09Range(free[7], free[6], free[5], free[4]).Holds(v);
        return true;
    }

    // The values of the fast level's loop cell that can lead to a class
    // leader.
    template <int Level>
    ZANTHE_INLINE static Set LeadingValues(const FreeCells& free) {
        if constexpr (LeadersOnly && Level == 3)
            return InSets(LeaderC09Range(free[7], free[6], free[5], free[4]));
        else if constexpr (LeadersOnly && Level == 2)
            return InSets(LeaderC23Range(free[7], free[6], free[5], free[4], free[3]));
        else if constexpr (LeadersOnly && Level == 1)
            return InSets(LeaderC17Range(free[7], free[6], free[5], free[4], free[3], free[2]));
        return ~Set{0};
    }

    // The values of a leader's range that the sets hold.
    ZANTHE_INLINE static Set InSets(const LeaderRange& r) {
        return V::Between(std::max(r.first, V::kBase), std::min(r.last, V::kLast));
    }

    // -----------------------------------------------------------------------
    // Levels 3 to 0: all candidates of a loop at once.

    // Tests the loop values in `loopValues` against the pool's free values,
    // leaves the cells as the per-candidate order would, and returns the
    // marks it makes for them. The loop cell ends at the loop's last value;
    // a dependent that no candidate places keeps its value.
    template <class P>
    ZANTHE_INLINE std::uint64_t Evaluate(Segment<P::kLevel>& seg, const P& parts, Set freeValues,
                                         Set loopValues) {
        constexpr int Level = P::kLevel;
        s_.cells[kLoopCell[Level]] = kLastLoopValue;
        seg.restCounted = true;  // the caller counts the marks returned
        const Set loopFree = freeValues & loopValues;
        CountLoops(Level, 1, static_cast<std::uint64_t>(V::Count(loopFree)));
        seg.inRange = inRange_;
        seg.reached[0] = loopFree;
        if (loopFree == 0) {
            seg.survivors = 0;
            seg.depth = 0;
            return 0;
        }
        const auto allowed = one_loop::AllowedOf<OneLoop<V>, Level>(freeValues & inRange_);
        std::uint64_t marks = static_cast<std::uint64_t>(V::Count(loopFree));
        auto recorder = view_.RecorderOf(seg);
        one_loop::EvaluateFrom<0>(parts, allowed, loopFree, marks, recorder);
        return marks;
    }

    // Levels 3, 2 and 1: the candidates that place all their cells go deeper
    // one by one, in loop order. A solution step below may narrow the
    // limits: the rest of the loop is then tested afresh.
    template <int Level>
    void RunFastLevel(FreeCells& free, const Parts<Level>& parts, Set freeValues) {
        if constexpr (Level == 1) {
            if (StopAsked()) return;
        }
        Working(Level);
        const Parts<Level - 1> childBase = PartsAbove<Level - 1, Level>(free);
        Segment<Level> seg;
        view_.Track(&seg);
        Set loopValues = inRange_;  // lowBound + 1 ... 65 - (lowBound + 1)
        if constexpr (Level == 3) loopValues &= V::Between(free[4] + 1, V::kLast);  // c09 must exceed c14
        if constexpr (LeadersOnly) loopValues &= LeadingValues<Level>(free);
        marks_ += Evaluate(seg, GivenParts<Level>{parts}, freeValues, loopValues);
        Set survivors = seg.survivors;
        while (survivors != 0) {
            if constexpr (Level == 1) {
                if constexpr (kHasLanes) {
                    if (lanes_ && LevelZeroInLanes(parts, childBase, survivors, freeValues)) continue;
                }
            }
            const std::int32_t v = V::FirstInLoopOrder(survivors);
            survivors &= ~V::Bit(v);
            free[Level] = v;
            seg.current = v;
            seg.values = WithTerm<Level, Level>(parts, v);
            const Set taken = one_loop::TakenBy<OneLoop<V>>(v, GivenParts<Level>{seg.values});
            const std::uint64_t steps = solutionSteps_;
            if constexpr (Level > 1)
                RunFastLevel<Level - 1>(free, WithTerm<Level - 1, Level>(childBase, v), freeValues & ~taken);
            else
                RunFastLevelZero(PartsWithTerm<0>{childBase, v}, freeValues & ~taken);
            Working(Level);
            if (solutionSteps_ != steps) {
                // The lanes' kept test holds while the limits do.
                if constexpr (Level == 1) {
                    if (inRange_ != seg.inRange || unwindLevel_ > Level) view_.DropLaneTest();
                }
                if (Unwinding<Level>()) return;
                loopValues &= V::AfterInLoopOrder(v);
                if (inRange_ == seg.inRange) {
                    view_.Resume(seg, parts, marks_);
                } else {
                    marks_ += Evaluate(seg, GivenParts<Level>{parts}, freeValues, loopValues);
                    survivors = seg.survivors;
                }
            } else if (unwindLevel_ == kAbandonRun) {
                return;  // a stop asked for below: the rest of the loop is not run
            }
        }
    }

    // -----------------------------------------------------------------------
    // Level 0 for eight candidates of level 1 at once, one loop in each
    // lane of AVX-512 registers, with the same steps as Evaluate.

    // The survivors of level 1 run level 0 in lanes, eight at a time (or
    // fewer: the other lanes hold no free value), their loop order kept
    // from one eight to the next. When one of them completes a cube, only
    // the loops before it count, and false says that the next survivor's
    // loop, which completes one, must run by itself; the test of the lanes
    // after it is kept (LaneTest), and the next call takes them from there.
    [[ZANTHE_LANES, gnu::noinline]] bool LevelZeroInLanes(const Parts<1>& parts, const Parts<0>& childBase,
                                                          Set& survivors, Set freeValues) {
        Working(0);
        if (view_.HasLaneTest()) return TakeTestedLanes(survivors);
        typename V::LoopOrderWords order;
        V::InLoopOrder(survivors, order);
        const LaneSet free = L::All(freeValues & inRange_);
        for (;;) {
            const auto used = static_cast<__mmask8>((1u << std::min(V::Count(survivors), kLanes)) - 1);
            const Lanes candidates = V::TakeFirstInLoopOrder(order);
            const Set rest = V::FromLoopOrder(order);
            alignas(64) std::int64_t v[kLanes];
            _mm512_store_si512(v, candidates);
            const LaneSet taken =
                in_lanes::TakenBy<Y8>(candidates, in_lanes::PartsWithTerm<Y8, 1, 1>{parts, candidates});
            const LaneSet values = L::Keep(used, L::Without(free, taken));
            Lanes marks = L::Count(values);
            typename View::LanesRecorder recorder{view_, v, rest, used};
            if (in_lanes::EvaluateFrom<0>(in_lanes::PartsWithTerm<Y8, 0>{childBase, candidates},
                                          in_lanes::AllowedOf<Y8, 0>(values), values, marks, recorder))
                return TakeTestedLanes(survivors);
            Working(1);
            CountLoops(0, static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(used))),
                       Profiled ? static_cast<std::uint64_t>(_mm512_reduce_add_epi64(L::Count(values))) : 0);
            view_.CountLanes(marks);
            survivors = rest;
            if (survivors == 0) return true;
            Working(0);
        }
    }

    // The lanes of the kept test not yet taken (HookView::TakeTestedLanes),
    // counted in the profile.
    [[ZANTHE_LANES]] ZANTHE_INLINE bool TakeTestedLanes(Set& survivors) {
        unsigned done = 0;
        const bool allTaken = view_.TakeTestedLanes(survivors, done);
        CountLoops(0, static_cast<std::uint64_t>(std::popcount(done)),
                   Profiled ? view_.TestedInLanes(done) : 0);
        Working(1);
        return allTaken;
    }

    // Level 0: counted and left at once unless one candidate completes a
    // cube. The loop that the lanes left because it completes one comes
    // with its test.
    ZANTHE_INLINE void RunFastLevelZero(const PartsWithTerm<0>& parts, Set freeValues) {
        std::uint64_t laneLoopMarks = 0;
        if (const LoopTest* test = view_.TakeLaneLoop(laneLoopMarks)) {
            CountLoops(0, 1, static_cast<std::uint64_t>(V::Count((*test)[0])));
            RunCompleteCubes(parts, freeValues, *test, laneLoopMarks, inRange_);
            return;
        }
        Segment<0> seg;
        Working(0);
        const std::uint64_t marks = Evaluate(seg, parts, freeValues, inRange_);
        if (seg.survivors == 0) {
            marks_ += marks;
            return;
        }
        RunCompleteCubes(parts, freeValues, view_.TestOf(seg), marks, seg.inRange);
    }

    // A level-0 loop whose test found candidates that complete a cube: each
    // of them in loop order goes into the cells and the pool, with the
    // outer fast levels' current candidates, for its solution step, and
    // the marks count up to it. The candidates after the last one count as
    // the test found them (its marks, `loopMarks`, less those counted), or
    // are tested afresh when a step narrowed the limits.
    [[gnu::noinline]] void RunCompleteCubes(const PartsWithTerm<0>& parts, Set freeValues, LoopTest reached,
                                            std::uint64_t loopMarks, Set loopValues) {
        view_.CatchUp(marks_);
        view_.Settle(marks_);
        const Parts<0> dependentParts = WithTerm<0, 1>(parts.base, parts.v);
        Set survivors = reached.back();
        Set testedInRange = loopValues;       // the values within the limits when the loop was tested
        Set counted = 0;                      // the candidates whose marks are counted
        std::uint64_t uncounted = loopMarks;  // the marks of the test not yet counted
        for (;;) {
            const std::int32_t v = V::FirstInLoopOrder(survivors);
            const Set after = V::AfterInLoopOrder(v);
            std::uint64_t upToV = 0;
            if constexpr (V::kWordArray) {
                // The candidates up to v not yet counted, worked out once
                // for all the sets of the test (a block of words at large
                // bounds), which each width counts in its own way.
                upToV = Sets::CountWithin(reached.data(), static_cast<int>(reached.size()), ~after & ~counted);
            } else {
                // Sets of one or two words: GCC compiles this form better
                // (the other made a U = 80 census shard 2 % slower).
                for (const Set& r : reached) upToV += static_cast<std::uint64_t>(V::Count(r & ~after & ~counted));
            }
            marks_ += upToV;
            uncounted -= upToV;
            counted = ~after;
            const Parts<0> values = WithTerm<0, 0>(dependentParts, v);
            PlaceCompleteCube(v, values);
            ++solutionSteps_;
            SolutionStep();
            RefreshInRange();
            FreeCompleteCube(v, values);
            if (Unwinding<0>()) break;
            if (inRange_ != testedInRange) {
                Segment<0> seg;
                const std::uint64_t marks = Evaluate(seg, parts, freeValues, loopValues & after);
                if (seg.survivors == 0) {
                    marks_ += marks;
                    break;
                }
                reached = view_.TestOf(seg);
                survivors = seg.survivors;
                testedInRange = inRange_;
                counted = 0;
                uncounted = marks;
                continue;
            }
            survivors &= after;
            if (survivors == 0) {
                // The rest of the loop, as Resume leaves a fast level's.
                marks_ += uncounted;
                view_.ResumeLevelZero(reached, after, dependentParts);
                break;
            }
        }
        view_.Unsettle();
    }

    // The candidate v of level 0 and its dependents into the cells and out
    // of the pool; and back into the pool after the solution step, their
    // cells keeping the values.
    void PlaceCompleteCube(std::int32_t v, const Parts<0>& values) {
        s_.cells[kLoopCell[0]] = v;
        PoolEntry(v) = 0;
        for (std::size_t j = 0; j < values.size(); ++j) {
            s_.cells[kDependents<0>[j].cell] = values[j];
            PoolEntry(values[j]) = 0;
        }
    }
    void FreeCompleteCube(std::int32_t v, const Parts<0>& values) {
        PoolEntry(v) = 1;
        for (std::int32_t w : values) PoolEntry(w) = 1;
    }

    std::int64_t low_ = 0;                                          // lowBound
    std::uint64_t span_ = 0;                                        // highBound - lowBound - 1, at least 0
    Set inRange_ = 0;                                               // the values strictly between the limits
    std::uint64_t solutionSteps_ = 0;                               // solution steps run so far
    const bool lanesAsked_;                             // the run asked for level 0 in lanes
    const bool lanes_;                                  // level 0 runs in AVX-512 lanes
    LevelProfile* const profile_;
    const NarrowerSets narrower_;
    bool narrowerHolds_ = false;           // the narrower sets hold the limits: hand the run over
    bool handedOver_ = false;              // the narrower sets ran the rest of the run
    bool exhaustedAfterHandOver_ = false;  // and exhausted it
    View view_;                            // what the hooks see
    // For sets that are arrays of words, whether low_ and inRange_ are set
    // and the highBound they were set for; nothing for the others.
    struct LimitsHeld {
        bool set = false;
        std::int32_t highBound = 0;
    };
    struct NoLimitsHeld {};
    [[no_unique_address]] std::conditional_t<V::kWordArray, LimitsHeld, NoLimitsHeld> limitsHeld_;
};

// The enumeration of a prepared state with the sets Sets, level 0 in lanes
// when `lanes` (and the sets have them); compiled once per width and kind
// of run, each in a file of its own. With `from`, the rest of a run from
// the candidate (*from)[level] of `level` on (FastEnumerator::RunFrom).
template <class Sets, bool Profiled, bool LeadersOnly>
bool RunEnumeration(SearchState& state, SearchHooks& hooks, bool lanes, LevelProfile* profile,
                    const NarrowerSets& narrower, int level, const FreeCells* from) {
#ifdef ZANTHE_WITHOUT_ENUMERATION
    // A build that runs no search (the fuzz targets) leaves the enumeration
    // out, which clang takes many minutes to compile without optimization.
    (void)lanes, (void)profile, (void)narrower, (void)level, (void)from;
    return RunSearch(state, hooks);
#else
    FastEnumerator<Sets, Profiled, LeadersOnly> enumerator(state, hooks, lanes, profile, narrower);
    return from != nullptr ? enumerator.RunFrom(level, *from) : enumerator.Run();
#endif
}

// An explicit instantiation of RunEnumeration (prefix extern: its
// declaration), and those of one width, declared where the widths are chosen.
#define ZANTHE_ENUMERATION(prefix, Sets, Profiled, LeadersOnly)                                         \
    prefix template bool RunEnumeration<Sets, Profiled, LeadersOnly>(SearchState&, SearchHooks&, bool,  \
                                                                     LevelProfile*, const NarrowerSets&, \
                                                                     int, const FreeCells*);
#define ZANTHE_ENUMERATIONS(prefix, Sets, Profiles) \
    ZANTHE_ENUMERATION(prefix, Sets, false, false)  \
    ZANTHE_ENUMERATION(prefix, Sets, false, true)   \
    Profiles(prefix, Sets)
#define ZANTHE_PROFILED_ENUMERATIONS(prefix, Sets) \
    ZANTHE_ENUMERATION(prefix, Sets, true, false)  \
    ZANTHE_ENUMERATION(prefix, Sets, true, true)
#define ZANTHE_NO_PROFILED_ENUMERATIONS(prefix, Sets)

}  // namespace zanthe::detail

ZANTHE_POP_TARGET
