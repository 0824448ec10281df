// Sets of values in one AVX-512 register: eight 64-bit words, values
// -223 ... 288 (upper bounds 97 ... 288), each operation a few vector
// instructions instead of a loop over words. For processors with the
// enumeration's lane instructions (AVX-512 F, DQ, VPOPCNTDQ and VBMI2); the
// file that compiles the enumeration with these sets enables them for all of
// it. Internal to the engine.
#pragma once

#include <bit>
#include <cstdint>

#include "engine/intrinsics.h"
#include "engine/lane_sets.h"

namespace zanthe::detail {

struct RegisterSets {
    static constexpr int kWords = 8;
    static constexpr int kBase = 33 - 32 * kWords;
    static constexpr int kBits = 64 * kWords;
    static constexpr int kHalf = kBits / 2;  // the low half is words 0 ... 3
    using LaneSets = NoLanes;

    struct Set {
        __m512i word{};

        Set() = default;
        // The values of word 0 only, as the one-word sets write them (0 for
        // the empty set).
        [[ZANTHE_LANES]] ZANTHE_INLINE Set(std::uint64_t low)
            : word(_mm512_maskz_set1_epi64(1, static_cast<long long>(low))) {}
        [[ZANTHE_LANES]] ZANTHE_INLINE explicit Set(__m512i w) : word(w) {}

        [[ZANTHE_LANES]] ZANTHE_INLINE friend Set operator&(Set a, Set b) { return Set(_mm512_and_si512(a.word, b.word)); }
        [[ZANTHE_LANES]] ZANTHE_INLINE friend Set operator|(Set a, Set b) { return Set(_mm512_or_si512(a.word, b.word)); }
        [[ZANTHE_LANES]] ZANTHE_INLINE friend Set operator~(Set a) { return Set(_mm512_ternarylogic_epi64(a.word, a.word, a.word, 0x55)); }
        [[ZANTHE_LANES]] ZANTHE_INLINE Set& operator&=(Set b) { return *this = *this & b; }
        [[ZANTHE_LANES]] ZANTHE_INLINE Set& operator|=(Set b) { return *this = *this | b; }
        [[ZANTHE_LANES]] ZANTHE_INLINE friend bool operator==(Set a, Set b) {
            return _mm512_cmpneq_epi64_mask(a.word, b.word) == 0;
        }
    };

    // 64 * i in word i.
    [[ZANTHE_LANES]] ZANTHE_INLINE static __m512i WordStarts() { return _mm512_set_epi64(448, 384, 320, 256, 192, 128, 64, 0); }

    [[ZANTHE_LANES]] ZANTHE_INLINE static int Count(Set s) {
        return static_cast<int>(_mm512_reduce_add_epi64(_mm512_popcnt_epi64(s.word)));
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
        const unsigned used = Used(s) & 0x0Fu;
        if (used == 0) return kHalf;
        const int i = std::countr_zero(used);
        return 64 * i + std::countr_zero(WordAt(s, i));
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static int HighLeading(Set s) {
        const unsigned used = Used(s) & 0xF0u;
        if (used == 0) return kHalf;
        const int i = 31 - std::countl_zero(used);
        return 64 * (kWords - 1 - i) + std::countl_zero(WordAt(s, i));
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static int LowLeading(Set s) {
        const unsigned used = Used(s) & 0x0Fu;
        if (used == 0) return kHalf;
        const int i = 31 - std::countl_zero(used);
        return kHalf - 64 * i - std::bit_width(WordAt(s, i));
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static int HighTrailing(Set s) {
        const unsigned used = Used(s) & 0xF0u;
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
        return Set(_mm512_maskz_sllv_epi64(InWord(at), _mm512_set1_epi64(1), at));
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
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set AllIf(bool condition) { return Set(_mm512_set1_epi64(-static_cast<long long>(condition))); }

    // set >> s for s >= 0 and set << -s for s < 0, the bits that leave the
    // set dropped. With s = 64q + b (q rounded down, 0 <= b < 64) word i of
    // the result is words i + q and i + q + 1 shifted down by b, either way;
    // words outside the set are empty.
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set ShiftDown(Set set, std::int32_t s) {
        const __m512i from = _mm512_add_epi64(_mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0), _mm512_set1_epi64(s >> 6));
        const __m512i next = _mm512_add_epi64(from, _mm512_set1_epi64(1));
        const __m512i words = _mm512_set1_epi64(kWords);
        const __m512i low =
            _mm512_maskz_permutexvar_epi64(_mm512_cmplt_epu64_mask(from, words), from, set.word);
        const __m512i high =
            _mm512_maskz_permutexvar_epi64(_mm512_cmplt_epu64_mask(next, words), next, set.word);
        return Set(_mm512_shrdv_epi64(low, high, _mm512_set1_epi64(s & 63)));
    }

private:
    // The words whose shift count lies in 0 ... 63.
    [[ZANTHE_LANES]] ZANTHE_INLINE static __mmask8 InWord(__m512i count) {
        return _mm512_cmplt_epu64_mask(count, _mm512_set1_epi64(64));
    }
    [[ZANTHE_LANES]] ZANTHE_INLINE static Set Paired(__m512i halves) {
        const __m512i even = _mm512_maskz_permutexvar_epi64(0x0F, _mm512_set_epi64(0, 0, 0, 0, 6, 4, 2, 0), halves);
        const __m512i odd = _mm512_maskz_permutexvar_epi64(0x0F, _mm512_set_epi64(0, 0, 0, 0, 7, 5, 3, 1), halves);
        return Set(even | _mm512_slli_epi64(odd, 32));
    }
};

}  // namespace zanthe::detail
