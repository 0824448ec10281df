#include "engine/cube_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>

#include "engine/intrinsics.h"
#include "engine/processor.h"

namespace zanthe {

namespace {

std::string CellName(int k) { return (k < 10 ? "c0" : "c") + std::to_string(k); }

// The lines with each repeated cell read from the stored cell it repeats.
constexpr std::array<Line, 76> kLines = AllLines();
constexpr std::array<Line, 76> kStoredLines = [] {
    std::array<Line, 76> lines = kLines;
    for (Line& line : lines)
        for (int& k : line) k = DisplayedCell(k);
    return lines;
}();

// Non-zero when a line does not sum to 130: each line's cells are
// constants, so the sums need no table at run time.
template <std::size_t... I>
std::uint64_t WrongLineSums(const CubeCells& cells, std::index_sequence<I...>) {
    return (std::uint64_t{0} | ... |
            static_cast<std::uint64_t>(std::int64_t{cells[kStoredLines[I][0]]} + cells[kStoredLines[I][1]] +
                                       cells[kStoredLines[I][2]] + cells[kStoredLines[I][3]] - kLineSum));
}

// Whether the cube passes every check of FindCubeFault, in one pass without
// a branch per line or cell: nearly every cube checked is sound, and the
// search for the first fault's name runs only for one that is not. The
// repeats are told by two words of bits, bit (32 - v) mod 128 for each
// smaller value v of a pair (at most 32): a repeated value sets one bit
// twice, so 26 bits set mean 26 distinct values at any bound. Below -95
// (upper bounds above 160) two distinct values may share a bit; the cube
// then fails the pass and the full check decides.
constexpr int kSeenWords = 2;

template <std::size_t... I>
bool PassesEveryCheck(const CubeCells& cells, std::int32_t lowBound, std::int32_t highBound,
                      std::index_sequence<I...> pairs) {
    const std::array<std::int64_t, pairs.size()> first{cells[kComplementPairs[I][0]]...};
    const std::array<std::int64_t, pairs.size()> second{cells[kComplementPairs[I][1]]...};
    const auto span =
        static_cast<std::uint64_t>(std::max<std::int64_t>(std::int64_t{highBound} - lowBound - 1, 0));
    std::uint64_t wrong = WrongLineSums(cells, std::make_index_sequence<kStoredLines.size()>{});
    std::uint64_t seen[kSeenWords] = {};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::int64_t a = first[i], b = second[i];
        wrong |= static_cast<std::uint64_t>(a + b - kComplementSum);
        wrong |= std::uint64_t{static_cast<std::uint64_t>(a - lowBound - 1) >= span};
        wrong |= std::uint64_t{static_cast<std::uint64_t>(b - lowBound - 1) >= span};
        const auto place = static_cast<std::uint64_t>(32 - std::min(a, b));
        seen[place / 64 % kSeenWords] |= std::uint64_t{1} << (place % 64);
    }
    int distinct = 0;
    for (const std::uint64_t word : seen) distinct += std::popcount(word);
    return wrong == 0 && distinct == static_cast<int>(pairs.size());
}

// ---------------------------------------------------------------------------
// The same check in AVX-512 registers, sixteen cells to a register: the
// 64 cells in four registers, and sixteen lines (or pairs) at a time, the
// t-th cells of which are picked from them by permutes whose indices come
// from the tables above. Lines and pairs are padded to whole registers with
// copies of the first one.

template <std::size_t Groups, std::size_t Cells, std::size_t N, std::size_t Width>
constexpr auto LaneIndices(const std::array<std::array<int, Width>, N>& sets) {
    // [group][t][lane]: cell index (0 for c01) of the t-th cell of set
    // 16 * group + lane.
    static_assert(16 * Groups >= N && Cells == Width);
    std::array<std::array<std::array<std::int32_t, 16>, Cells>, Groups> index{};
    for (std::size_t g = 0; g < Groups; ++g)
        for (std::size_t t = 0; t < Cells; ++t)
            for (std::size_t lane = 0; lane < 16; ++lane) {
                const std::size_t i = 16 * g + lane;
                index[g][t][lane] = sets[i < N ? i : 0][t] - 1;
            }
    return index;
}
alignas(64) constexpr auto kLineIndices = LaneIndices<5, 4>(kStoredLines);
alignas(64) constexpr auto kPairIndices = LaneIndices<2, 2>(kComplementPairs);

// The stored cells among cells 16r + 1 ... 16r + 16, bit i for cell 16r + i + 1.
constexpr std::array<std::uint16_t, 4> kStoredInRegister = [] {
    std::array<std::uint16_t, 4> stored{};
    for (int k : kStoredCells)
        stored[static_cast<std::size_t>((k - 1) / 16)] |= static_cast<std::uint16_t>(1u << ((k - 1) % 16));
    return stored;
}();

#define ZANTHE_CHECK_LANES gnu::target("avx512f,popcnt")

// The cells at the 16 indices (0 ... 63) from the four registers.
[[ZANTHE_CHECK_LANES]] inline __m512i Pick(const __m512i (&cube)[4], const std::array<std::int32_t, 16>& at) {
    const __m512i index = _mm512_load_si512(at.data());
    const __m512i low = _mm512_permutex2var_epi32(cube[0], index, cube[1]);
    const __m512i high = _mm512_permutex2var_epi32(cube[2], index, cube[3]);
    return _mm512_mask_blend_epi32(_mm512_cmpge_epi32_mask(index, _mm512_set1_epi32(32)), low, high);
}

[[ZANTHE_CHECK_LANES]] bool PassesEveryCheckInLanes(const CubeCells& cells, std::int32_t lowBound,
                                                    std::int32_t highBound) {
    __m512i cube[4];
    for (int r = 0; r < 4; ++r)
        cube[r] = _mm512_loadu_si512(&cells.value[static_cast<std::size_t>(16 * r + 1)]);
    __mmask16 wrong = 0;
    for (const auto& group : kLineIndices) {
        const __m512i sum = _mm512_add_epi32(_mm512_add_epi32(Pick(cube, group[0]), Pick(cube, group[1])),
                                             _mm512_add_epi32(Pick(cube, group[2]), Pick(cube, group[3])));
        wrong |= _mm512_cmpneq_epi32_mask(sum, _mm512_set1_epi32(kLineSum));
    }
    const __m512i low = _mm512_set1_epi32(lowBound), high = _mm512_set1_epi32(highBound);
    for (int r = 0; r < 4; ++r)
        wrong |= static_cast<__mmask16>(
            kStoredInRegister[static_cast<std::size_t>(r)] &
            ~(_mm512_cmpgt_epi32_mask(cube[r], low) & _mm512_cmplt_epi32_mask(cube[r], high)));
    // The smaller values of the pairs, as bit 32 - v of the words of bits
    // (word w shifts by 64w less): a value below -95 shifts its bit out of
    // both, and the cube fails the pass (as do values outside the limits,
    // refused above).
    __m512i seen[kSeenWords] = {};
    for (const auto& group : kPairIndices) {
        const __m512i first = Pick(cube, group[0]), second = Pick(cube, group[1]);
        wrong |= _mm512_cmpneq_epi32_mask(_mm512_add_epi32(first, second), _mm512_set1_epi32(kComplementSum));
        const __m512i place = _mm512_sub_epi32(_mm512_set1_epi32(32), _mm512_min_epi32(first, second));
        for (const __m256i half : {_mm512_castsi512_si256(place), _mm512_extracti64x4_epi64(place, 1)}) {
            const __m512i at = _mm512_cvtepu32_epi64(half);
            for (int w = 0; w < kSeenWords; ++w)
                seen[w] |=
                    _mm512_sllv_epi64(_mm512_set1_epi64(1), _mm512_sub_epi64(at, _mm512_set1_epi64(64 * w)));
        }
    }
    int distinct = 0;
    for (const __m512i words : seen)
        distinct += std::popcount(static_cast<std::uint64_t>(_mm512_reduce_or_epi64(words)));
    return wrong == 0 && distinct == static_cast<int>(kComplementPairs.size());
}

}  // namespace

std::string FindCubeFault(const CubeCells& cells, std::int32_t lowBound, std::int32_t highBound) {
    return FindCubeFaultWith(cells, lowBound, highBound, CheckVariant::kLanes);
}

std::string FindCubeFaultWith(const CubeCells& cells, std::int32_t lowBound, std::int32_t highBound,
                              CheckVariant variant) {
    const bool lanesRun = Processor().avx512f && Processor().popcnt;
    if (variant == CheckVariant::kLanes && lanesRun
            ? PassesEveryCheckInLanes(cells, lowBound, highBound)
            : PassesEveryCheck(cells, lowBound, highBound,
                               std::make_index_sequence<kComplementPairs.size()>{}))
        return {};
    for (std::size_t i = 0; i < kStoredLines.size(); ++i) {
        std::int64_t sum = 0;
        for (int k : kStoredLines[i]) sum += cells[k];
        if (sum != kLineSum) {
            const Line& line = kLines[i];
            return "the line " + CellName(line[0]) + " " + CellName(line[1]) + " " + CellName(line[2]) + " " +
                   CellName(line[3]) + " sums to " + std::to_string(sum);
        }
    }
    for (const CellPair& pair : kComplementPairs)
        if (std::int64_t{cells[pair[0]]} + cells[pair[1]] != kComplementSum)
            return "the pair " + CellName(pair[0]) + " " + CellName(pair[1]) + " does not add up to 65";
    for (int k : kStoredCells)
        if (cells[k] <= lowBound || cells[k] >= highBound)
            return CellName(k) + " = " + std::to_string(cells[k]) + " lies outside the value range";
    // The 52 stored values are the 26 pairs x, 65 - x, and x = 65 - x has no
    // whole solution: they are distinct when the smaller values of the pairs
    // are. Those are at most 32: when they lie within 64 values of it, a word
    // of bits tells repeats, otherwise all pairs of them are compared.
    std::array<std::int32_t, kComplementPairs.size()> smaller;
    for (std::size_t i = 0; i < smaller.size(); ++i)
        smaller[i] = std::min(cells[kComplementPairs[i][0]], cells[kComplementPairs[i][1]]);
    bool repeated = false;
    if (32 - std::int64_t{*std::min_element(smaller.begin(), smaller.end())} < 64) {
        std::uint64_t seen = 0;
        for (std::int32_t v : smaller) {
            const std::uint64_t bit = std::uint64_t{1} << (32 - v);
            repeated |= (seen & bit) != 0;
            seen |= bit;
        }
    } else {
        int equal = 0;
        for (std::int32_t a : smaller)
            for (std::int32_t b : smaller) equal += a == b;
        repeated = equal > static_cast<int>(smaller.size());
    }
    if (repeated) return "two stored cells hold the same value";
    return {};
}

std::string FindWrittenCubeFault(const CubeCells& written, std::int32_t lowBound, std::int32_t highBound) {
    for (const RepeatedCell& r : kRepeatedCells)
        if (written[r.cell] != written[r.source])
            return CellName(r.cell) + " = " + std::to_string(written[r.cell]) + " does not repeat " +
                   CellName(r.source) + " = " + std::to_string(written[r.source]);
    return FindCubeFault(written, lowBound, highBound);
}

std::int32_t UpperBoundOf(const CubeCells& cells) {
    std::int32_t low = std::numeric_limits<std::int32_t>::max();
    std::int32_t high = std::numeric_limits<std::int32_t>::min();
    for (int k : kStoredCells) {
        low = std::min(low, cells[k]);
        high = std::max(high, cells[k]);
    }
    return std::max(high, kComplementSum - low);
}

}  // namespace zanthe
