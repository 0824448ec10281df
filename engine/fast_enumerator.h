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
#include "engine/class_leader.h"
#include "engine/lane_sets.h"
#include "engine/register_sets.h"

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
ZANTHE_PUSH_TARGET(ZANTHE_ENUMERATION_TARGET)

namespace zanthe::detail {

// Levels from this one down to 0 try all values of their loop cell at once;
// the first loop of this level in a run that uses the start values tries
// one candidate after another.
constexpr int kFirstFastLevel = 3;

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
    ZANTHE_INLINE static int LowestBit(Set s) { return static_cast<int>(_tzcnt_u64(s)); }
};

// Values -31 ... 96 in two 64-bit words: upper bounds up to 96.
__extension__ typedef unsigned __int128 WideWord;
struct WideSets {
    using Set = WideWord;
    static constexpr int kBase = -31;
    static constexpr int kBits = 128;
    using LaneSets = TwoWordLanes;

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
    ZANTHE_INLINE static int LowestBit(Set s) {
        return Low(s) != 0 ? static_cast<int>(_tzcnt_u64(Low(s)))
                           : 64 + static_cast<int>(_tzcnt_u64(High(s)));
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

    ZANTHE_INLINE static Set Bit(std::int32_t v) {
        if constexpr (kWordArray)
            return Sets::BitAt(static_cast<std::uint32_t>(v - kBase));
        else
            return Set{1} << (v - kBase);
    }

    // Bit i, none when i is kBits or more.
    ZANTHE_INLINE static Set BitOrNone(std::uint32_t i) {
        if constexpr (kWordArray)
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

    // The first kLanes values of a set in loop order into `first` (for each
    // one the set lacks, a value of no loop), and the rest of the set. Sets
    // in a vector register go word by word in general registers, since
    // taking the lowest bit off the whole register in turn cost some thirty
    // cycles a value.
    ZANTHE_INLINE static Set TakeFirstInLoopOrder(Set set, std::int64_t (&first)[kLanes]) {
        if constexpr (requires { Set::FromWords(nullptr); }) {
            std::uint64_t order[Sets::kWords];
            Sets::InLoopOrder(set, order);
            int k = 0;
            for (int i = 0; i < Sets::kWords; ++i) {
                for (; order[i] != 0 && k < kLanes; ++k) {
                    first[k] = ValueInLoopOrder(64 * i + std::countr_zero(order[i]));
                    order[i] &= order[i] - 1;
                }
            }
            for (; k < kLanes; ++k) first[k] = ValueInLoopOrder(kBits);
            return Sets::FromLoopOrder(order);
        } else {
            Set order = Sets::InLoopOrder(set);
            for (std::int64_t& value : first) {
                value = ValueInLoopOrder(Sets::LowestBit(order));  // a value of no loop once order is empty
                order &= order - 1;
            }
            return Sets::FromLoopOrder(order);
        }
    }

    // The values that come after v in loop order.
    ZANTHE_INLINE static Set AfterInLoopOrder(std::int32_t v) {
        return v < kLastLoopValue ? Between(v + 1, 65 - v) : Between(66 - v, v - 1);
    }
};

// u / D when D divides u, and a number above 2^n / D otherwise (n the
// width of U), without a division: D = m * 2^k with m odd, u times the
// inverse of m modulo 2^n, rotated right by k. A u that stands for a
// negative number (above 2^(n-1)) gives a number above 2^n / D either way.
template <int D>
constexpr int kQuotientShift = std::countr_zero(static_cast<unsigned>(D));
template <int D, class U>
constexpr U kQuotientFactor = [] {
    const U m = static_cast<U>(D >> kQuotientShift<D>);
    U x = m;  // Newton's step doubles the correct low bits
    for (int i = 0; i < 6; ++i) x *= 2 - m * x;
    return x;
}();

template <int D, class U>
constexpr U ExactQuotient(U u) {
    static_assert(D > 0);
    return std::rotr(static_cast<U>(u * kQuotientFactor<D, U>), kQuotientShift<D>);
}

template <int D, class U>
constexpr bool ExactQuotientHolds() {
    for (std::int64_t u = 0; u < 600; ++u) {
        const U q = ExactQuotient<D>(static_cast<U>(u));
        if (u % D == 0 ? q != static_cast<U>(u / D) : q <= static_cast<U>(~U{0}) / D) return false;
        if (ExactQuotient<D>(static_cast<U>(-u - 1)) < 1000) return false;
    }
    return true;
}

template <class U>
constexpr bool ExactQuotientsHold() {
    return ExactQuotientHolds<1, U>() && ExactQuotientHolds<2, U>() && ExactQuotientHolds<3, U>() &&
           ExactQuotientHolds<4, U>() && ExactQuotientHolds<5, U>() && ExactQuotientHolds<6, U>();
}
static_assert(ExactQuotientsHold<std::uint32_t>() && ExactQuotientsHold<std::uint64_t>());

// ---------------------------------------------------------------------------
// How the cells of a level pair up. Every level places its cells in
// complement pairs: the loop cell with its first dependent, and each further
// dependent either opens a pair or closes the one an earlier dependent
// opened. So the values held by outer levels are closed under v -> 65 - v,
// and a value is free and within the limits exactly when its complement is.

constexpr int kLoopCellPosition = -1;  // the loop cell, placed before dependent 0
constexpr int kOpensPair = -2;

constexpr bool Complements(const CellFormula& a, const CellFormula& b) {
    if (a.constant + b.constant != kComplementSum) return false;
    for (int i = 0; i < kLevelCount; ++i)
        if (a.coefficient[i] + b.coefficient[i] != 0) return false;
    return true;
}

constexpr bool ComplementsLoopCell(const CellFormula& f) {
    if (f.constant != kComplementSum) return false;
    for (int lvl = 0; lvl < kLevelCount; ++lvl)
        if (f.CoefficientOfLevel(lvl) != (lvl == f.level ? -1 : 0)) return false;
    return true;
}

// For each dependent of the level: the position of the cell it complements
// (kLoopCellPosition or an earlier dependent), or kOpensPair.
template <int Level>
constexpr auto PartnersOf() {
    constexpr auto deps = DependentsOf<Level>();
    std::array<int, deps.size()> partner{};
    for (std::size_t j = 0; j < deps.size(); ++j) {
        partner[j] = ComplementsLoopCell(deps[j]) ? kLoopCellPosition : kOpensPair;
        for (std::size_t i = 0; i < j; ++i)
            if (Complements(deps[i], deps[j])) partner[j] = static_cast<int>(i);
    }
    return partner;
}

template <int Level>
constexpr bool PairsCompletely() {
    constexpr auto partner = PartnersOf<Level>();
    if (partner.empty() || partner[0] != kLoopCellPosition) return false;
    for (std::size_t j = 1; j < partner.size(); ++j) {
        if (partner[j] == kLoopCellPosition) return false;
        if (partner[j] != kOpensPair) continue;
        int closers = 0;
        for (std::size_t k = j + 1; k < partner.size(); ++k) closers += partner[k] == static_cast<int>(j);
        if (closers != 1) return false;
    }
    return true;
}

static_assert(PairsCompletely<7>() && PairsCompletely<6>() && PairsCompletely<5>() && PairsCompletely<4>() &&
              PairsCompletely<3>() && PairsCompletely<2>() && PairsCompletely<1>() && PairsCompletely<0>());

// Two pairs of one candidate clash when they share a value class {v, 65 - v}:
// their opening cells are equal, or add up to 65 (crossed). The candidate is
// then refused at the first cell that repeats a value placed before it.
struct Clash {
    int earlier;    // position of the opening cell of the earlier pair
    int later;      // position of the opening cell of the later pair
    bool crossed;   // opening cells add up to 65 rather than being equal
    int refusedAt;  // the dependent at which the candidate is refused
};

template <int Level>
constexpr int CloserOf(int opener) {
    constexpr auto partner = PartnersOf<Level>();
    for (std::size_t k = 0; k < partner.size(); ++k)
        if (partner[k] == opener) return static_cast<int>(k);
    return -1;
}

template <int Level>
constexpr int PairCount() {
    int n = 1;
    for (int p : PartnersOf<Level>()) n += p == kOpensPair;
    return n;
}

template <int Level>
constexpr auto ClashesOf() {
    constexpr auto partner = PartnersOf<Level>();
    std::array<int, PairCount<Level>()> opener{};
    int pairs = 0;
    opener[pairs++] = kLoopCellPosition;
    for (std::size_t j = 0; j < partner.size(); ++j)
        if (partner[j] == kOpensPair) opener[pairs++] = static_cast<int>(j);
    std::array<Clash, PairCount<Level>() * (PairCount<Level>() - 1)> clash{};
    int n = 0;
    for (int b = 1; b < pairs; ++b) {
        for (int a = 0; a < b; ++a) {
            const int q = opener[a], p = opener[b];
            const int qClose = CloserOf<Level>(q), pClose = CloserOf<Level>(p);
            clash[n++] = {q, p, false, p};
            clash[n++] = {q, p, true, std::min(std::max(p, qClose), pClose)};
        }
    }
    return clash;
}

template <int Level>
constexpr bool HasDoubledLoopCell() {
    for (const CellFormula& f : DependentsOf<Level>()) {
        const int c = f.CoefficientOfLevel(Level);
        if (c == 2 || c == -2) return true;
    }
    return false;
}

template <int Level>
constexpr bool LoopCellEntersByOneOrTwo() {
    for (const CellFormula& f : DependentsOf<Level>()) {
        const int c = f.CoefficientOfLevel(Level);
        if (c != 1 && c != -1 && c != 2 && c != -2) return false;
    }
    return true;
}

static_assert(LoopCellEntersByOneOrTwo<3>() && LoopCellEntersByOneOrTwo<2>() &&
              LoopCellEntersByOneOrTwo<1>() && LoopCellEntersByOneOrTwo<0>());

// The free values within the limits, and the same set taken at its even and
// odd positions, for the cells whose loop coefficient is 2 or -2.
template <class Set>
struct Allowed {
    Set values;
    Set even;  // bit i: value kBase + 2i
    Set odd;   // bit i: value kBase + 2i + 1
};

// The candidates of one loop, or of the part of it after a solution step:
// which of them place each cell.
template <class Set, int Level>
struct LoopSegment {
    static constexpr int kCount = static_cast<int>(DependentCount(Level));
    // [0]: loop values that are free; [j + 1]: candidates that place
    // dependent j. Entries from `depth` on are empty and not stored.
    std::array<Set, kCount + 1> reached;
    int depth;
    Set survivors;                            // candidates that place every cell
    std::int32_t current;                     // the candidate whose deeper levels run
    std::array<std::int32_t, kCount> values;  // its dependents
    bool restCounted;                         // the marks of the candidates after `current` are counted
    Set inRange;                              // the values within the limits when the loop was tested
};

// What the per-candidate order leaves in the dependents of a fast level, not
// yet written: for each dependent, the candidates of the latest loop that
// placed it (none: the cell holds its value already) and its part, so that
// the cell is part + c * (the last of them in loop order). Cells are written
// from here only before a hook can see them, instead of at every loop.
template <class Set, int Level>
struct PendingCells {
    static constexpr int kCount = static_cast<int>(DependentCount(Level));
    std::array<Set, kCount> placedBy{};
    std::array<std::int32_t, kCount> part{};
    int depth = 0;  // dependents from here on hold nothing
};

// Level 0 in lanes: for each dependent, the sets of the eight loops of the
// latest group of loops that placed it (the last loop with a set that is
// not empty placed it last) and their parts.
template <class LaneSets>
struct PendingLanes {
    static constexpr int kCount = static_cast<int>(DependentCount(0));
    typename LaneSets::Stored placedBy[kCount];
    alignas(64) std::int64_t part[kCount][kLanes] = {};
    int depth = 0;  // dependents from here on hold nothing
};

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
    template <int Level>
    using Segment = LoopSegment<Set, Level>;
    // The same sets in the lanes of AVX-512 registers.
    using L = typename Sets::LaneSets;
    using LaneSet = typename L::LaneSet;
    static constexpr bool kHasLanes = !std::is_same_v<L, NoLanes>;

public:
    FastEnumerator(SearchState& state, SearchHooks& hooks, bool lanes, LevelProfile* profile = nullptr,
                   const NarrowerSets& narrower = {})
        : CandidateLoop(state, hooks),
          lanesAsked_(lanes),
          lanes_(lanes && kHasLanes),
          profile_(profile),
          narrower_(narrower) {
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
        CatchUp();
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
        CatchUp();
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

    template <int Level>
    static constexpr auto kDependents = DependentsOf<Level>();
    template <int Level>
    static constexpr auto kPartners = PartnersOf<Level>();
    template <int Level>
    static constexpr auto kClashes = ClashesOf<Level>();
    template <int Level>
    static constexpr int kCount = static_cast<int>(DependentCount(Level));

    template <int Level>
    using Parts = std::array<std::int32_t, static_cast<std::size_t>(DependentCount(Level))>;

    // The limits as the loops test them, refreshed after each solution step,
    // the only one that changes them: the values strictly between them as a
    // set, and as the bounds that Accepts reads.
    void RefreshInRange() {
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

    // The parts of a fast level as its evaluation reads them, one at a time:
    // given, or the parts the level above fixes plus the term of that
    // level's candidate v, added only for the dependents an evaluation
    // reaches (a level-0 loop most often ends after two or three).
    template <int Level>
    struct GivenParts {
        static constexpr int kLevel = Level;
        const Parts<Level>& parts;
        template <int J>
        ZANTHE_INLINE std::int32_t At() const {
            return parts[J];
        }
    };
    template <int Level>
    struct PartsWithTerm {
        static constexpr int kLevel = Level;
        const Parts<Level>& base;
        std::int32_t v;
        template <int J>
        ZANTHE_INLINE std::int32_t At() const {
            return base[J] + kDependents<Level>[J].CoefficientOfLevel(Level + 1) * v;
        }
    };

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
        if constexpr (Level == kFirstFastLevel) SegmentOf<Level>() = nullptr;  // Settle skips the level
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
                if constexpr (Level == 5 || Level == 4) CatchUp();  // the working display shows them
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

    // The candidates v for which dependent J, of value parts[J] + c * v,
    // is free and within the limits.
    template <int Level, int J>
    ZANTHE_INLINE static Set Takes(std::int32_t part, const Allowed<Set>& allowed) {
        constexpr int c = kDependents<Level>[J].CoefficientOfLevel(Level);
        // A negative coefficient looks at the complement 65 - w instead,
        // which is allowed exactly when w is.
        constexpr bool negative = c < 0;
        const std::int32_t q = negative ? kComplementSum - part : part;
        if constexpr (c == 1 || c == -1) {
            return V::ShiftDown(allowed.values, q);
        } else {
            // w = q + 2v: bit v - b of the result (b the value of bit 0) is
            // bit 2(v - b) + q + b of the allowed values, among the even
            // positions when q + b is even and among the odd ones otherwise.
            const std::int32_t t = q + V::kBase;
            const Set odd = V::AllIf((t & 1) != 0);
            return V::ShiftDown((allowed.odd & odd) | (allowed.even & ~odd), t >> 1);
        }
    }

    // The loop values v that solve D * v = rhs, as a set: one value or
    // none, or all of them when D and rhs are both 0.
    template <int D>
    ZANTHE_INLINE static Set SolutionOf(std::int32_t rhs) {
        if constexpr (D == 0) {
            return rhs == 0 ? ~Set{0} : 0;
        } else if constexpr (D < 0) {
            return SolutionOf<-D>(-rhs);
        } else {
            const std::uint32_t bit = ExactQuotient<D>(static_cast<std::uint32_t>(rhs - D * V::kBase));
            return V::BitOrNone(bit);
        }
    }

    // The opening cell of a pair as part + c * v.
    template <int Position, class P>
    ZANTHE_INLINE static std::int32_t PartOf(const P& parts) {
        if constexpr (Position == kLoopCellPosition)
            return 0;
        else
            return parts.template At<Position>();
    }
    template <int Level, int Position>
    static constexpr int CoefficientOf() {
        if constexpr (Position == kLoopCellPosition)
            return 1;
        else
            return kDependents<Level>[Position].CoefficientOfLevel(Level);
    }

    // The candidates refused at dependent J because two of their own pairs
    // clash.
    template <int J, std::size_t E, class P>
    ZANTHE_INLINE static Set ClashAt(const P& parts) {
        constexpr int Level = P::kLevel;
        constexpr Clash clash = kClashes<Level>[E];
        if constexpr (clash.refusedAt != J) {
            return 0;
        } else {
            constexpr int ce = CoefficientOf<Level, clash.earlier>();
            constexpr int cl = CoefficientOf<Level, clash.later>();
            const std::int32_t pe = PartOf<clash.earlier>(parts);
            const std::int32_t pl = PartOf<clash.later>(parts);
            if constexpr (clash.crossed)
                return SolutionOf<ce + cl>(kComplementSum - pe - pl);
            else
                return SolutionOf<cl - ce>(pe - pl);
        }
    }

    template <int J, class P>
    ZANTHE_INLINE static Set ClashesAt(const P& parts) {
        return [&]<std::size_t... E>(std::index_sequence<E...>) {
            return (Set{0} | ... | ClashAt<J, E>(parts));
        }
        (std::make_index_sequence<kClashes<P::kLevel>.size()>{});
    }

    // Dependents J, J + 1, ... for the candidates in `reached`, which have
    // placed dependents 0 ... J - 1; returns the marks of all of them. Each
    // dependent is left pending as the last candidate in loop order that
    // places it leaves it.
    template <int J, class P>
    ZANTHE_INLINE std::uint64_t EvaluateFrom(Segment<P::kLevel>& seg, const P& parts,
                                             const Allowed<Set>& allowed, Set reached, std::uint64_t marks) {
        constexpr int Level = P::kLevel;
        PendingCells<Set, Level>& pending = PendingOf<Level>();
        if constexpr (J == kCount<Level>) {
            seg.survivors = reached;
            seg.depth = J + 1;
            pending.depth = J;
            return marks;
        } else {
            const std::int32_t part = parts.template At<J>();
            if constexpr (kPartners<Level>[J] == kOpensPair)
                reached &= Takes<Level, J>(part, allowed);
            else if constexpr (kPartners<Level>[J] == kLoopCellPosition)
                reached &= allowed.values;
            reached &= ~ClashesAt<J>(parts);
            if (reached == 0) {
                seg.survivors = 0;
                seg.depth = J + 1;
                pending.depth = std::max(pending.depth, J);
                return marks;
            }
            if constexpr (Level > 0) seg.reached[J + 1] = reached;  // Settle reads them
            pending.placedBy[J] = reached;
            pending.part[J] = part;
            marks += static_cast<std::uint64_t>(V::Count(reached));
            return EvaluateFrom<J + 1>(seg, parts, allowed, reached, marks);
        }
    }

    // Tests the loop values in `loopValues` against the pool's free values,
    // leaves the cells as the per-candidate order would, and returns the
    // marks it makes for them. The loop cell ends at the loop's last value;
    // a dependent that no candidate places keeps its value.
    template <class P>
    ZANTHE_INLINE std::uint64_t Evaluate(Segment<P::kLevel>& seg, const P& parts, Set freeValues,
                                         Set loopValues) {
        constexpr int Level = P::kLevel;
        s_.cells[kLoopCell[Level]] = kLastLoopValue;
        const Set loopFree = freeValues & loopValues;
        CountLoops(Level, 1, static_cast<std::uint64_t>(V::Count(loopFree)));
        seg.inRange = inRange_;
        seg.reached[0] = loopFree;
        if (loopFree == 0) {
            seg.survivors = 0;
            seg.depth = 0;
            return 0;
        }
        Allowed<Set> allowed{freeValues & inRange_, 0, 0};
        if constexpr (HasDoubledLoopCell<Level>()) {
            allowed.even = V::Even(allowed.values);
            allowed.odd = V::Odd(allowed.values);
        }
        return EvaluateFrom<0>(seg, parts, allowed, loopFree, static_cast<std::uint64_t>(V::Count(loopFree)));
    }

    template <int Level>
    Segment<Level>*& SegmentOf() {
        return std::get<Level - 1>(segments_);
    }

    template <int Level>
    PendingCells<Set, Level>& PendingOf() {
        return std::get<Level>(pending_);
    }

    // The pending dependents of the fast levels into the cells, and the
    // marks of the lanes into the count, before a hook sees them or the
    // per-candidate order writes them itself.
    template <int Level = kFirstFastLevel>
    void CatchUp() {
        PendingCells<Set, Level>& pending = PendingOf<Level>();
        for (int j = 0; j < pending.depth; ++j) {
            if (pending.placedBy[j] == 0) continue;
            const CellFormula& f = kDependents<Level>[j];
            s_.cells[f.cell] =
                pending.part[j] + f.CoefficientOfLevel(Level) * V::LastInLoopOrder(pending.placedBy[j]);
            pending.placedBy[j] = 0;
        }
        pending.depth = 0;
        if constexpr (Level > 0) {
            CatchUp<Level - 1>();
        } else {
            // The lanes are newer than the level's own pending cells, since
            // a level-0 loop runs by itself only after the lanes are written.
            if constexpr (kHasLanes) {
                if (lanes_) CatchUpLanes();
            }
        }
    }

    [[ZANTHE_LANES, gnu::noinline]] void CatchUpLanes() {
        for (int j = 0; j < pendingLanes_.depth; ++j) {
            const unsigned used = L::NotEmpty(L::Load(pendingLanes_.placedBy[j]));
            if (used == 0) continue;
            const int last = std::bit_width(used) - 1;
            const CellFormula& f = kDependents<0>[j];
            s_.cells[f.cell] =
                static_cast<std::int32_t>(pendingLanes_.part[j][last]) +
                f.CoefficientOfLevel(0) * V::LastInLoopOrder(pendingLanes_.placedBy[j].Lane(last));
            L::Store(pendingLanes_.placedBy[j], L::Empty());
        }
        pendingLanes_.depth = 0;
        const Lanes marks = _mm512_load_si512(laneMarks_);
        marks_ += static_cast<std::uint64_t>(_mm512_reduce_add_epi64(marks));
        _mm512_store_si512(laneMarks_, _mm512_setzero_si512());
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
        SegmentOf<Level>() = &seg;
        Set loopValues = inRange_;  // lowBound + 1 ... 65 - (lowBound + 1)
        if constexpr (Level == 3) loopValues &= V::Between(free[4] + 1, V::kLast);  // c09 must exceed c14
        if constexpr (LeadersOnly) loopValues &= LeadingValues<Level>(free);
        marks_ += Evaluate(seg, GivenParts<Level>{parts}, freeValues, loopValues);
        seg.restCounted = true;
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
            const Set taken = TakenBy<Level>(v, seg.values);
            const std::uint64_t steps = solutionSteps_;
            if constexpr (Level > 1)
                RunFastLevel<Level - 1>(free, WithTerm<Level - 1, Level>(childBase, v), freeValues & ~taken);
            else
                RunFastLevelZero(PartsWithTerm<0>{childBase, v}, freeValues & ~taken);
            Working(Level);
            if (solutionSteps_ != steps) {
                // The lanes' kept test holds while the limits do.
                if constexpr (Level == 1) {
                    if (inRange_ != seg.inRange || unwindLevel_ > Level) laneTest_.remaining = 0;
                }
                if (Unwinding<Level>()) return;
                loopValues &= V::AfterInLoopOrder(v);
                if (inRange_ == seg.inRange) {
                    Resume(seg, parts);
                } else {
                    marks_ += Evaluate(seg, GivenParts<Level>{parts}, freeValues, loopValues);
                    seg.restCounted = true;
                    survivors = seg.survivors;
                }
            }
        }
    }

    // After a solution step that left the limits as they were, the rest of
    // the loop is the part after the current candidate of what the loop's
    // test found: its marks, which Settle took off, count again, and each
    // dependent is pending as the last of the rest that places it leaves
    // it (none: the current candidate, which Settle wrote, is the last).
    template <int Level>
    void Resume(Segment<Level>& seg, const Parts<Level>& parts) {
        const Set after = V::AfterInLoopOrder(seg.current);
        s_.cells[kLoopCell[Level]] = kLastLoopValue;
        if (!seg.restCounted) {
            for (int i = 0; i < seg.depth; ++i)
                marks_ += static_cast<std::uint64_t>(V::Count(seg.reached[i] & after));
            seg.restCounted = true;
        }
        PendingCells<Set, Level>& pending = PendingOf<Level>();
        for (int j = 0; j + 1 < seg.depth; ++j) {
            pending.placedBy[j] = seg.reached[j + 1] & after;
            pending.part[j] = parts[j];
        }
        pending.depth = std::max(pending.depth, seg.depth - 1);
    }

    // The values a candidate v of the level and its dependents hold.
    template <int Level>
    ZANTHE_INLINE static Set TakenBy(std::int32_t v, const Parts<Level>& values) {
        return [&]<std::size_t... J>(std::index_sequence<J...>) {
            return (V::Bit(v) | ... | V::Bit(values[J]));
        }
        (std::make_index_sequence<kCount<Level>>{});
    }

    // -----------------------------------------------------------------------
    // Level 0 for eight candidates of level 1 at once, one loop in each
    // lane of AVX-512 registers, with the same steps as Evaluate.

    // The next eight survivors of level 1 (or fewer: the other lanes hold
    // no free value) run level 0 in lanes. When one of them completes a
    // cube, only the loops before it count, and false says that the next
    // survivor's loop, which completes one, must run by itself; the test of
    // the lanes after it is kept (LaneTest), and the next call takes them
    // from there.
    [[ZANTHE_LANES, gnu::noinline]] bool LevelZeroInLanes(const Parts<1>& parts, const Parts<0>& childBase,
                                                          Set& survivors, Set freeValues) {
        Working(0);
        if (laneTest_.remaining != 0) return TakeTestedLanes(survivors);
        std::int64_t v[kLanes];
        const Set rest = V::TakeFirstInLoopOrder(survivors, v);
        const Lanes candidates = _mm512_set_epi64(v[7], v[6], v[5], v[4], v[3], v[2], v[1], v[0]);
        const LaneSet taken = TakenInLanes(parts, candidates, std::make_index_sequence<kCount<1>>{});
        const auto used = static_cast<__mmask8>((1u << std::min(V::Count(survivors), kLanes)) - 1);
        const LaneSet values = L::Keep(used, L::Without(L::All(freeValues & inRange_), taken));
        const LaneAllowed allowed{values, L::Even(values), L::Odd(values)};
        Lanes marks = L::Count(values);
        if (EvaluateLanesFrom<0>(LaneParts{childBase, candidates}, allowed, values, marks)) {
            std::copy(std::begin(v), std::end(v), std::begin(laneTest_.v));
            laneTest_.rest = rest;
            laneTest_.remaining = used;
            return TakeTestedLanes(survivors);
        }
        Working(1);
        CountLoops(0, static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(used))),
                   Profiled ? static_cast<std::uint64_t>(_mm512_reduce_add_epi64(L::Count(values))) : 0);
        _mm512_store_si512(laneMarks_, _mm512_load_si512(laneMarks_) + marks);
        s_.cells[kLoopCell[0]] = kLastLoopValue;
        survivors = rest;
        return true;
    }

    // The lanes of the kept test not yet taken, up to the first that
    // completes a cube: their marks count and their cells are pending, as
    // for lanes whose loops all end; that lane's loop is then the one that
    // runs by itself, and false says so; it writes the pending cells
    // before its solution step.
    [[ZANTHE_LANES, gnu::noinline]] bool TakeTestedLanes(Set& survivors) {
        LaneTest& test = laneTest_;
        const unsigned complete = test.complete & test.remaining;
        const unsigned done = test.remaining & ((complete & (0 - complete)) - 1);
        int j = 0;
        for (; j < kCount<0>; ++j) {
            const LaneSet placedBy = L::Keep(static_cast<__mmask8>(done), L::Load(test.placedBy[j]));
            if (L::NotEmpty(placedBy) == 0) break;
            L::Store(pendingLanes_.placedBy[j], placedBy);
            _mm512_store_si512(pendingLanes_.part[j], _mm512_load_si512(test.part[j]));
        }
        pendingLanes_.depth = std::max(pendingLanes_.depth, j);
        _mm512_store_si512(laneMarks_, _mm512_load_si512(laneMarks_) +
                                           _mm512_maskz_mov_epi64(static_cast<__mmask8>(done),
                                                                  _mm512_load_si512(test.marks)));
        CountLoops(0, static_cast<std::uint64_t>(std::popcount(done)),
                   Profiled ? static_cast<std::uint64_t>(_mm512_reduce_add_epi64(_mm512_maskz_mov_epi64(
                                  static_cast<__mmask8>(done), L::Count(L::Load(test.values)))))
                            : 0);
        Working(1);
        s_.cells[kLoopCell[0]] = kLastLoopValue;
        if (complete == 0) {
            test.remaining = 0;
            survivors = test.rest;
            return true;
        }
        const int lane = std::countr_zero(complete);
        laneLoop_.reached[0] = test.values.Lane(lane);
        for (int k = 0; k < kCount<0>; ++k) laneLoop_.reached[k + 1] = test.placedBy[k].Lane(lane);
        laneLoop_.marks = static_cast<std::uint64_t>(test.marks[lane]);
        laneLoop_.ready = true;
        for (int d = 0; d < lane; ++d)
            if ((done >> d & 1) != 0) survivors &= ~V::Bit(static_cast<std::int32_t>(test.v[d]));
        test.remaining &= ~((2u << lane) - 1);
        return false;
    }

    // TakenBy<1> in lanes.
    template <std::size_t... J>
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet TakenInLanes(const Parts<1>& parts, Lanes candidates,
                                                               std::index_sequence<J...>) {
        LaneSet taken = LaneBit(candidates);
        ((taken =
              L::Or(taken, LaneBit(_mm512_set1_epi64(parts[J]) +
                                   candidates * _mm512_set1_epi64(kDependents<1>[J].CoefficientOfLevel(1))))),
         ...);
        return taken;
    }

    // Value v in each lane; none when it is not a value of the sets.
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet LaneBit(Lanes v) {
        return L::BitAt(v - _mm512_set1_epi64(V::kBase));
    }

    struct LaneAllowed {
        LaneSet values;
        typename L::HalfSet even;
        typename L::HalfSet odd;
    };

    // The parts of level 0's dependents for the eight candidates v of level 1.
    struct LaneParts {
        const Parts<0>& base;
        Lanes v;
        template <int J>
        [[ZANTHE_LANES]] ZANTHE_INLINE Lanes At() const {
            constexpr int a = kDependents<0>[J].CoefficientOfLevel(1);
            const Lanes b = _mm512_set1_epi64(base[J]);
            if constexpr (a == 0)
                return b;
            else if constexpr (a == 1)
                return _mm512_add_epi64(b, v);
            else if constexpr (a == -1)
                return _mm512_sub_epi64(b, v);
            else
                return _mm512_add_epi64(b, _mm512_mullo_epi64(v, _mm512_set1_epi64(a)));
        }
    };

    template <int J>
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet LaneTakes(Lanes part, const LaneAllowed& allowed) {
        constexpr int c = kDependents<0>[J].CoefficientOfLevel(0);
        const Lanes q = c < 0 ? _mm512_sub_epi64(_mm512_set1_epi64(kComplementSum), part) : part;
        if constexpr (c == 1 || c == -1) {
            return L::ShiftDown(allowed.values, q);
        } else {
            const Lanes t = _mm512_add_epi64(q, _mm512_set1_epi64(V::kBase));
            const __mmask8 odd = _mm512_test_epi64_mask(t, _mm512_set1_epi64(1));
            return L::ShiftDown(L::Pick(odd, allowed.even, allowed.odd), _mm512_srai_epi64(t, 1));
        }
    }

    // SolutionOf in each lane: the quotient as a bit count, which shifts
    // the bit out when it is not a loop value.
    template <int D>
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet LaneSolutionOf(Lanes rhs) {
        if constexpr (D == 0) {
            return L::AllIn(_mm512_cmpeq_epi64_mask(rhs, _mm512_setzero_si512()));
        } else if constexpr (D < 0) {
            return LaneSolutionOf<-D>(_mm512_sub_epi64(_mm512_setzero_si512(), rhs));
        } else {
            Lanes u = _mm512_sub_epi64(rhs, _mm512_set1_epi64(D * V::kBase));
            constexpr std::uint64_t factor = kQuotientFactor<D, std::uint64_t>;
            if constexpr (factor != 1)
                u = _mm512_mullo_epi64(u, _mm512_set1_epi64(static_cast<long long>(factor)));
            if constexpr (kQuotientShift<D> != 0) u = _mm512_ror_epi64(u, kQuotientShift<D>);
            return L::BitAt(u);
        }
    }

    template <int Position>
    [[ZANTHE_LANES]] ZANTHE_INLINE static Lanes LanePartOf(const LaneParts& parts) {
        if constexpr (Position == kLoopCellPosition)
            return _mm512_setzero_si512();
        else
            return parts.template At<Position>();
    }

    template <int J, std::size_t E>
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet LaneClashAt(const LaneParts& parts) {
        constexpr Clash clash = kClashes<0>[E];
        if constexpr (clash.refusedAt != J) {
            return L::Empty();
        } else {
            constexpr int ce = CoefficientOf<0, clash.earlier>();
            constexpr int cl = CoefficientOf<0, clash.later>();
            const Lanes pe = LanePartOf<clash.earlier>(parts);
            const Lanes pl = LanePartOf<clash.later>(parts);
            if constexpr (clash.crossed)
                return LaneSolutionOf<ce + cl>(
                    _mm512_sub_epi64(_mm512_sub_epi64(_mm512_set1_epi64(kComplementSum), pe), pl));
            else
                return LaneSolutionOf<cl - ce>(_mm512_sub_epi64(pe, pl));
        }
    }

    template <int J, std::size_t... E>
    [[ZANTHE_LANES]] ZANTHE_INLINE static LaneSet LaneClashesAt(const LaneParts& parts,
                                                                std::index_sequence<E...>) {
        LaneSet clashes = L::Empty();
        ((clashes = L::Or(clashes, LaneClashAt<J, E>(parts))), ...);
        return clashes;
    }

    // The candidates of the lanes that placed a dependent, and its part.
    struct LanePlaced {
        LaneSet placedBy;
        Lanes part;
    };

    // EvaluateFrom in lanes. False when every loop ends before placing
    // every cell: the dependents that the lanes reach are then pending.
    // True when a lane places every cell: the whole test is then kept.
    template <int J, class... Placed>
    [[ZANTHE_LANES]] ZANTHE_INLINE bool EvaluateLanesFrom(const LaneParts& parts, const LaneAllowed& allowed,
                                                          LaneSet reached, Lanes& marks, Placed... earlier) {
        if constexpr (J == kCount<0>) {
            KeepLaneTest(L::NotEmpty(reached), allowed.values, marks, earlier...);
            return true;
        } else {
            const Lanes part = parts.template At<J>();
            if constexpr (kPartners<0>[J] == kOpensPair)
                reached = L::And(reached, LaneTakes<J>(part, allowed));
            else if constexpr (kPartners<0>[J] == kLoopCellPosition)
                reached = L::And(reached, allowed.values);
            reached =
                L::Without(reached, LaneClashesAt<J>(parts, std::make_index_sequence<kClashes<0>.size()>{}));
            if (L::NotEmpty(reached) == 0) {
                Pend(std::make_index_sequence<sizeof...(Placed)>{}, earlier...);
                pendingLanes_.depth = std::max(pendingLanes_.depth, J);
                return false;
            }
            marks += L::Count(reached);
            return EvaluateLanesFrom<J + 1>(parts, allowed, reached, marks, earlier...,
                                            LanePlaced{reached, part});
        }
    }

    // What dependents 0, 1, ... leave pending.
    template <std::size_t... I, class... Placed>
    [[ZANTHE_LANES]] ZANTHE_INLINE void Pend(std::index_sequence<I...>, Placed... placed) {
        ((L::Store(pendingLanes_.placedBy[I], placed.placedBy),
          _mm512_store_si512(pendingLanes_.part[I], placed.part)),
         ...);
    }

    // A test of the lanes in which some lane completes a cube, kept whole;
    // inline, so that the sets go from their registers straight there.
    template <class... Placed>
    [[ZANTHE_LANES]] ZANTHE_INLINE void KeepLaneTest(unsigned complete, LaneSet values, Lanes marks,
                                                     Placed... placed) {
        LaneTest& test = laneTest_;
        test.complete = complete;
        L::Store(test.values, values);
        _mm512_store_si512(test.marks, marks);
        int j = 0;
        ((L::Store(test.placedBy[j], placed.placedBy), _mm512_store_si512(test.part[j], placed.part), ++j),
         ...);
    }

    // Level 0: counted and left at once unless one candidate completes a
    // cube. The loop that the lanes left because it completes one comes
    // with its test.
    ZANTHE_INLINE void RunFastLevelZero(const PartsWithTerm<0>& parts, Set freeValues) {
        if (laneLoop_.ready) {
            laneLoop_.ready = false;
            CountLoops(0, 1, static_cast<std::uint64_t>(V::Count(laneLoop_.reached[0])));
            RunCompleteCubes(parts, freeValues, laneLoop_.reached, laneLoop_.marks, inRange_);
            return;
        }
        Segment<0> seg;
        Working(0);
        const std::uint64_t marks = Evaluate(seg, parts, freeValues, inRange_);
        if (seg.survivors == 0) {
            marks_ += marks;
            return;
        }
        RunCompleteCubes(parts, freeValues, TestOf(seg), marks, seg.inRange);
    }

    // [0]: the loop values tested; [j + 1]: candidates that place
    // dependent j, which the test left pending; the cells are written from
    // them instead.
    using LoopTest = std::array<Set, kCount<0> + 1>;
    LoopTest TestOf(const Segment<0>& seg) {
        PendingCells<Set, 0>& pending = PendingOf<0>();
        LoopTest test;
        test[0] = seg.reached[0];
        std::copy(pending.placedBy.begin(), pending.placedBy.end(), test.begin() + 1);
        pending.placedBy.fill(0);
        return test;
    }

    // A level-0 loop whose test found candidates that complete a cube: each
    // of them in loop order goes into the cells and the pool, with the
    // outer fast levels' current candidates, for its solution step, and
    // the marks count up to it. The candidates after the last one count as
    // the test found them (its marks, `loopMarks`, less those counted), or
    // are tested afresh when a step narrowed the limits.
    [[gnu::noinline]] void RunCompleteCubes(const PartsWithTerm<0>& parts, Set freeValues, LoopTest reached,
                                            std::uint64_t loopMarks, Set loopValues) {
        PendingCells<Set, 0>& pending = PendingOf<0>();
        CatchUp();
        Settle<kFirstFastLevel>();
        const Parts<0> dependentParts = WithTerm<0, 1>(parts.base, parts.v);
        Set survivors = reached.back();
        Set testedInRange = loopValues;       // the values within the limits when the loop was tested
        Set counted = 0;                      // the candidates whose marks are counted
        std::uint64_t uncounted = loopMarks;  // the marks of the test not yet counted
        for (;;) {
            const std::int32_t v = V::FirstInLoopOrder(survivors);
            const Set after = V::AfterInLoopOrder(v);
            std::uint64_t upToV = 0;
            for (const Set& r : reached) upToV += static_cast<std::uint64_t>(V::Count(r & ~after & ~counted));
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
                reached = TestOf(seg);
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
                for (int j = 0; j < kCount<0>; ++j) {
                    pending.placedBy[j] = reached[j + 1] & after;
                    pending.part[j] = dependentParts[j];
                }
                pending.depth = kCount<0>;
                s_.cells[kLoopCell[0]] = kLastLoopValue;
                break;
            }
        }
        Unsettle<kFirstFastLevel>();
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

    // Before a solution step: the counters, cells and pool as the
    // per-candidate order has them, for each fast level above level 0 and
    // its current candidate.
    template <int Level>
    void Settle() {
        if (SegmentOf<Level>() == nullptr) {  // the level runs candidate by candidate
            if constexpr (Level > 1) Settle<Level - 1>();
            return;
        }
        Segment<Level>& seg = *SegmentOf<Level>();
        if (seg.restCounted) {
            const Set after = V::AfterInLoopOrder(seg.current);
            for (int i = 0; i < seg.depth; ++i)
                marks_ -= static_cast<std::uint64_t>(V::Count(seg.reached[i] & after));
            seg.restCounted = false;
        }
        s_.cells[kLoopCell[Level]] = seg.current;
        PoolEntry(seg.current) = 0;
        for (std::size_t j = 0; j < seg.values.size(); ++j) {
            s_.cells[kDependents<Level>[j].cell] = seg.values[j];
            PoolEntry(seg.values[j]) = 0;
        }
        if constexpr (Level > 1) Settle<Level - 1>();
    }

    template <int Level>
    void Unsettle() {
        if (const Segment<Level>* seg = SegmentOf<Level>()) {
            PoolEntry(seg->current) = 1;
            for (std::int32_t w : seg->values) PoolEntry(w) = 1;
        }
        if constexpr (Level > 1) Unsettle<Level - 1>();
    }

    std::int64_t low_ = 0;                                          // lowBound
    std::uint64_t span_ = 0;                                        // highBound - lowBound - 1, at least 0
    Set inRange_ = 0;                                               // the values strictly between the limits
    std::uint64_t solutionSteps_ = 0;                               // solution steps run so far
    std::tuple<Segment<1>*, Segment<2>*, Segment<3>*> segments_{};  // the fast levels' current loops
    std::tuple<PendingCells<Set, 0>, PendingCells<Set, 1>, PendingCells<Set, 2>, PendingCells<Set, 3>>
        pending_{};
    PendingLanes<L> pendingLanes_;
    // A test of eight loops of level 0 in lanes in which a loop completes a
    // cube: the lanes after that loop are taken from here once it has run,
    // while the limits stay as they were (a solution step without
    // reduction leaves them).
    struct LaneTest {
        typename L::Stored placedBy[kCount<0>];  // candidates that place each dependent
        alignas(64) std::int64_t part[kCount<0>][kLanes];
        typename L::Stored values;               // the loop values tested
        alignas(64) std::int64_t marks[kLanes];  // the marks of each lane's loop
        unsigned complete = 0;                   // the lanes whose loops complete a cube
        unsigned remaining = 0;                  // the lanes not yet taken; none: no test is kept
        std::int64_t v[kLanes];                  // the candidates of level 1 in the lanes
        Set rest;                                // the survivors of level 1 after them
    } laneTest_;
    struct {
        bool ready = false;                             // the next loop of level 0 by itself is this one
        LoopTest reached;                               // as TestOf gives it
        std::uint64_t marks = 0;                        // the marks of its test
    } laneLoop_;                                        // the loop the lanes left because it completes a cube
    alignas(64) std::uint64_t laneMarks_[kLanes] = {};  // marks of the lanes not yet in marks_
    const bool lanesAsked_;                             // the run asked for level 0 in lanes
    const bool lanes_;                                  // level 0 runs in AVX-512 lanes
    LevelProfile* const profile_;
    const NarrowerSets narrower_;
    bool narrowerHolds_ = false;           // the narrower sets hold the limits: hand the run over
    bool handedOver_ = false;              // the narrower sets ran the rest of the run
    bool exhaustedAfterHandOver_ = false;  // and exhausted it
};

// The enumeration of a prepared state with the sets Sets, level 0 in lanes
// when `lanes` (and the sets have them); compiled once per width and kind
// of run, each in a file of its own. With `from`, the rest of a run from
// the candidate (*from)[level] of `level` on (FastEnumerator::RunFrom).
template <class Sets, bool Profiled, bool LeadersOnly>
bool RunEnumeration(SearchState& state, SearchHooks& hooks, bool lanes, LevelProfile* profile,
                    const NarrowerSets& narrower, int level, const FreeCells* from) {
    FastEnumerator<Sets, Profiled, LeadersOnly> enumerator(state, hooks, lanes, profile, narrower);
    return from != nullptr ? enumerator.RunFrom(level, *from) : enumerator.Run();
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

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
