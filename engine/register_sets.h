// Sets of values in one AVX-512 register: W = 3, 4 or 8 of its 64-bit
// words, values 33 - 32W ... 32 + 32W (three words: -63 ... 128, upper
// bounds 97 ... 128; four: -95 ... 160; eight: -223 ... 288), the words
// above W empty, each operation a few vector instructions instead of a loop
// over words. For processors with the enumeration's lane instructions
// (AVX-512 F, DQ, BW, VPOPCNTDQ and VBMI2); the file that compiles the
// enumeration with these sets enables them for all of it. Three and four
// words run level 0 in lanes, a register per word of a set (WordLanes).
// Internal to the engine.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "engine/intrinsics.h"
#include "engine/lane_sets.h"

namespace zanthe::detail {

template <int W>
struct RegisterSets {
    static_assert(W == 3 || W == 4 || W == 8);
    static constexpr int kWords = W;
    static constexpr int kBase = 33 - 32 * kWords;
    static constexpr int kBits = 64 * kWords;
    static constexpr int kHalf = kBits / 2;  // in the middle of word 1 for three words
    static constexpr __mmask8 kWordsUsed = static_cast<__mmask8>((1u << W) - 1);
    // The words that hold values of the low half, and of the high half.
    static constexpr unsigned kLowWords = (1u << (W + 1) / 2) - 1;
    static constexpr unsigned kHighWords = kWordsUsed & ~((1u << W / 2) - 1);

    struct Set {
        __m512i word{};

        Set() = default;
        // The values of word 0 only, as the one-word sets write them (0 for
        // the empty set).
        [[ZANTHE_LANES]] ZANTHE_INLINE Set(std::uint64_t low)
            : word(_mm512_maskz_set1_epi64(1, static_cast<long long>(low))) {}
        [[ZANTHE_LANES]] ZANTHE_INLINE explicit Set(__m512i w) : word(w) {}

        // The words one by one, for the lanes.
        [[ZANTHE_LANES]] ZANTHE_INLINE static Set FromWords(const std::uint64_t* words) {
            return Set(_mm512_maskz_loadu_epi64(kWordsUsed, words));
        }
        [[ZANTHE_LANES]] ZANTHE_INLINE void ToWords(std::uint64_t (&words)[8]) const {
            _mm512_storeu_si512(words, word);
        }

        [[ZANTHE_LANES]] ZANTHE_INLINE friend Set operator&(Set a, Set b) { return Set(_mm512_and_si512(a.word, b.word)); }
        [[ZANTHE_LANES]] ZANTHE_INLINE friend Set operator|(Set a, Set b) { return Set(_mm512_or_si512(a.word, b.word)); }
        // The words above W stay empty.
        [[ZANTHE_LANES]] ZANTHE_INLINE friend Set operator~(Set a) {
            return Set(_mm512_maskz_ternarylogic_epi64(kWordsUsed, a.word, a.word, a.word, 0x55));
        }
        [[ZANTHE_LANES]] ZANTHE_INLINE Set& operator&=(Set b) { return *this = *this & b; }
        [[ZANTHE_LANES]] ZANTHE_INLINE Set& operator|=(Set b) { return *this = *this | b; }
        [[ZANTHE_LANES]] ZANTHE_INLINE friend bool operator==(Set a, Set b) {
            return _mm512_cmpneq_epi64_mask(a.word, b.word) == 0;
        }
    };
    using LaneSets = std::conditional_t<W <= 4, WordLanes<W, Set>, NoLanes>;

    // 64 * i in word i.
    [[ZANTHE_LANES]] ZANTHE_INLINE static __m512i WordStarts() { return _mm512_set_epi64(448, 384, 320, 256, 192, 128, 64, 0); }

    [[ZANTHE_LANES]] ZANTHE_INLINE static int Count(Set s) {
        return static_cast<int>(_mm512_reduce_add_epi64(_mm512_popcnt_epi64(s.word)));
    }
    // The values of `within` that the first n of `sets` hold, all told: the
    // words' counts add up in the register, and only their sum is reduced
    // across it.
    [[ZANTHE_LANES]] ZANTHE_INLINE static std::uint64_t CountWithin(const Set* sets, int n, Set within) {
        __m512i counts = _mm512_setzero_si512();
        for (int i = 0; i < n; ++i)
            counts = _mm512_add_epi64(counts, _mm512_popcnt_epi64(_mm512_and_si512(sets[i].word, within.word)));
        return static_cast<std::uint64_t>(_mm512_reduce_add_epi64(counts));
    }

    // As the word sets: zeros below the lowest bit of the low half, above
    // the highest of the high half, above the highest of the low half and
    // below the lowest of the high half; kHalf when the half is empty. The
    // words that are not empty come from a mask, the word itself from a
    // permutation.
    [[ZANTHE_LANES]] ZANTHE_INLINE static __mmask8 Used(Set s) { return _mm512_test_epi64_mask(s.word, s.word); }
    [[ZANTHE_LANES]] ZANTHE_INLINE static std::uint64_t WordAt(Set s, int i) {
        return static_cast<std::uint64_t>(
            _mm_cvtsi128_si64(_mm512_castsi512_si128(_mm512_permutexvar_epi64(_mm512_set1_epi64(i), s.word))));
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static int LowTrailing(Set s) {
        s = LowHalf(s);
        const unsigned used = Used(s) & kLowWords;
        if (used == 0) return kHalf;
        const int i = std::countr_zero(used);
        return 64 * i + std::countr_zero(WordAt(s, i));
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static int HighLeading(Set s) {
        s = HighHalf(s);
        const unsigned used = Used(s) & kHighWords;
        if (used == 0) return kHalf;
        const int i = 31 - std::countl_zero(used);
        return 64 * (kWords - 1 - i) + std::countl_zero(WordAt(s, i));
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static int LowLeading(Set s) {
        s = LowHalf(s);
        const unsigned used = Used(s) & kLowWords;
        if (used == 0) return kHalf;
        const int i = 31 - std::countl_zero(used);
        return kHalf - 64 * i - std::bit_width(WordAt(s, i));
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static int HighTrailing(Set s) {
        s = HighHalf(s);
        const unsigned used = Used(s) & kHighWords;
        if (used == 0) return kHalf;
        const int i = std::countr_zero(used);
        return 64 * i + std::countr_zero(WordAt(s, i)) - kHalf;
    }

    // Bit i: bit 2i, and bit 2i + 1. The even bits of each word gather in
    // its low 32 bits; word k of the result takes those of words 2k and
    // 2k + 1.
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set Even(Set s) { return Paired(EvenBitsOfLanes(s.word)); }
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set Odd(Set s) { return Paired(EvenBitsOfLanes(_mm512_srli_epi64(s.word, 1))); }

    // Bit i alone; none when i is kBits or more (or, as unsigned, below 0).
    // Each word shifts by i less its first bit's position, kept only where
    // that lies in 0 ... 63.
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set BitAt(std::uint32_t i) {
        const __m512i at = _mm512_sub_epi64(_mm512_set1_epi64(static_cast<long long>(i)), WordStarts());
        return Set(_mm512_maskz_sllv_epi64(InWord(at) & kWordsUsed, _mm512_set1_epi64(1), at));
    }
    // Bits a ... b, 0 <= a <= b < kBits: the bits from a on, less those
    // above b, word by word.
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set Range(int a, int b) {
        const __m512i ones = _mm512_set1_epi64(-1);
        const __m512i fromA = _mm512_sub_epi64(_mm512_set1_epi64(a), WordStarts());
        const __m512i aboveB = _mm512_sub_epi64(WordStarts(), _mm512_set1_epi64(b - 63));
        // A word that starts at a or later keeps all its bits, one that ends
        // before a none; likewise for b.
        const __m512i from = _mm512_mask_mov_epi64(
            _mm512_maskz_sllv_epi64(InWord(fromA), ones, fromA),
            _mm512_cmplt_epi64_mask(fromA, _mm512_setzero_si512()), ones);
        const __m512i upTo = _mm512_mask_mov_epi64(
            _mm512_maskz_srlv_epi64(InWord(aboveB), ones, aboveB),
            _mm512_cmplt_epi64_mask(aboveB, _mm512_setzero_si512()), ones);
        return Set(from & upTo);
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set AllIf(bool condition) {
        return Set(_mm512_maskz_set1_epi64(kWordsUsed, -static_cast<long long>(condition)));
    }

    // set >> s for s >= 0 and set << -s for s < 0, the bits that leave the
    // set dropped. With s = 64q + b (q rounded down, 0 <= b < 64) word i of
    // the result is words i + q and i + q + 1 shifted down by b, either way;
    // words outside the set are empty.
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set ShiftDown(Set set, std::int32_t s) {
        const __m512i from = _mm512_add_epi64(_mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0), _mm512_set1_epi64(s >> 6));
        const __m512i next = _mm512_add_epi64(from, _mm512_set1_epi64(1));
        const __m512i words = _mm512_set1_epi64(kWords);  // words W ... 7 are empty
        const __m512i low =
            _mm512_maskz_permutexvar_epi64(_mm512_cmplt_epu64_mask(from, words), from, set.word);
        const __m512i high =
            _mm512_maskz_permutexvar_epi64(_mm512_cmplt_epu64_mask(next, words), next, set.word);
        return Set(_mm512_maskz_shrdv_epi64(kWordsUsed, low, high, _mm512_set1_epi64(s & 63)));
    }

    // For level 0 in lanes, as the two-word sets: the set in loop order (bit
    // 2k for value kBase + k of the low half, bit 2k + 1 for kLast - k of the
    // high half) as words, and back. Once per eight loops of level 0, word
    // by word in general registers: the vector register loaded from words
    // just stored one by one would wait for the stores.
    [[ZANTHE_LANES]] ZANTHE_INLINE static void InLoopOrder(Set s, std::uint64_t (&order)[W]) {
        std::uint64_t w[8];
        s.ToWords(w);
        for (int m = 0; m < W; ++m) {
            const unsigned at = 32 * (m & 1);
            const auto low = static_cast<std::uint32_t>(w[m / 2] >> at);
            const auto reversedHigh = static_cast<std::uint32_t>(ReversedWord(w[W - 1 - m / 2]) >> at);
            order[m] = _pdep_u64(low, kEvenWordBits) | _pdep_u64(reversedHigh, ~kEvenWordBits);
        }
    }
    // Word m of the loop order holds 32 bits of each half: bits 32m ...
    // 32m + 31 of the low half and of the high half reversed.
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set FromLoopOrder(const std::uint64_t (&order)[W]) {
        std::uint64_t low[W] = {}, reversedHigh[W] = {};
        for (int m = 0; m < W; ++m) {
            low[m / 2] |= _pext_u64(order[m], kEvenWordBits) << 32 * (m & 1);
            reversedHigh[m / 2] |= _pext_u64(order[m], ~kEvenWordBits) << 32 * (m & 1);
        }
        std::uint64_t w[8] = {};
        for (int i = 0; i < W; ++i) w[i] = low[i] | ReversedWord(reversedHigh[W - 1 - i]);
        return Set(_mm512_set_epi64(static_cast<long long>(w[7]), static_cast<long long>(w[6]),
                                    static_cast<long long>(w[5]), static_cast<long long>(w[4]),
                                    static_cast<long long>(w[3]), static_cast<long long>(w[2]),
                                    static_cast<long long>(w[1]), static_cast<long long>(w[0])));
    }

private:
    static constexpr std::uint64_t kEvenWordBits = 0x5555'5555'5555'5555;
    // The bits of word i that belong to the low half.
    static constexpr std::uint64_t LowMask(int i) {
        const int from = 64 * i;
        if (from + 64 <= kHalf) return ~std::uint64_t{0};
        if (from >= kHalf) return 0;
        return (std::uint64_t{1} << (kHalf - from)) - 1;
    }
    // The set's values in the low half only, and in the high half; with an
    // even number of words kLowWords and kHighWords alone tell them apart.
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set LowHalf(Set s) {
        if constexpr (W % 2 == 0) return s;
        return s & Set(_mm512_maskz_set1_epi64(static_cast<__mmask8>(1u << W / 2),
                                               static_cast<long long>(LowMask(W / 2))) |
                       _mm512_maskz_set1_epi64(static_cast<__mmask8>((1u << W / 2) - 1), -1));
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set HighHalf(Set s) {
        if constexpr (W % 2 == 0) return s;
        return s & Set(_mm512_maskz_set1_epi64(static_cast<__mmask8>(1u << W / 2),
                                               static_cast<long long>(~LowMask(W / 2))) |
                       _mm512_maskz_set1_epi64(static_cast<__mmask8>(kWordsUsed & ~((2u << W / 2) - 1)), -1));
    }
    // The bits of a word in the opposite order.
    ZANTHE_INLINE static std::uint64_t ReversedWord(std::uint64_t x) {
        x = __builtin_bswap64(x);
        x = (x >> 4 & 0x0F0F'0F0F'0F0F'0F0F) | (x & 0x0F0F'0F0F'0F0F'0F0F) << 4;
        x = (x >> 2 & 0x3333'3333'3333'3333) | (x & 0x3333'3333'3333'3333) << 2;
        return (x >> 1 & kEvenWordBits) | (x & kEvenWordBits) << 1;
    }
    // The words whose shift count lies in 0 ... 63.
    [[ZANTHE_LANES]] ZANTHE_INLINE static __mmask8 InWord(__m512i count) {
        return _mm512_cmplt_epu64_mask(count, _mm512_set1_epi64(64));
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set Paired(__m512i halves) {
        constexpr __mmask8 kHalfWords = static_cast<__mmask8>(kLowWords);
        const __m512i even = _mm512_maskz_permutexvar_epi64(kHalfWords, _mm512_set_epi64(0, 0, 0, 0, 6, 4, 2, 0), halves);
        const __m512i odd = _mm512_maskz_permutexvar_epi64(kHalfWords, _mm512_set_epi64(0, 0, 0, 0, 7, 5, 3, 1), halves);
        return Set(even | _mm512_slli_epi64(odd, 32));
    }
};

}  // namespace zanthe::detail
