// The four-word sets in an AVX-512 register and their lanes against the
// four-word arrays of the words variant, which hold the same values bit for
// bit: each operation gives in the register, and in every lane of the lane
// sets, what the arrays' own operation gives.
// The enumeration's header with the lane instructions throughout, as the
// files of the register sets compile it.
// clang-format off
#include "engine/lane_sets.h"
#define ZANTHE_ENUMERATION_TARGET ZANTHE_LANE_TARGET
#include "engine/fast_enumerator.h"
// clang-format on

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/processor.h"

namespace zanthe::detail {
namespace {

using Registers = RegisterSets<4>;
using Arrays = WordArraySets<4>;
using L = Registers::LaneSets;
using Words = std::array<std::uint64_t, 4>;

[[ZANTHE_LANES]] Registers::Set InRegister(const Words& w) { return Registers::Set::FromWords(w.data()); }
[[ZANTHE_LANES]] Words OfRegister(Registers::Set s) {
    std::uint64_t w[8];
    s.ToWords(w);
    return {w[0], w[1], w[2], w[3]};
}
// The word sets' operations (compiled, as the header here has it, with the
// lane instructions).
[[ZANTHE_LANES]] Words ArrayShiftedDown(const Words& w, std::int32_t s, bool half, bool odd) {
    Arrays::Set from;
    from.word = w;
    if (half) from = odd ? Arrays::Odd(from) : Arrays::Even(from);
    return Arrays::ShiftDown(from, s).word;
}
[[ZANTHE_LANES]] Words ArrayHalf(const Words& w, bool odd) {
    Arrays::Set from;
    from.word = w;
    return (odd ? Arrays::Odd(from) : Arrays::Even(from)).word;
}
[[ZANTHE_LANES]] Words ArrayBit(std::uint32_t i) { return Arrays::BitAt(i).word; }
[[ZANTHE_LANES]] int ArrayCount(const Words& w) {
    Arrays::Set from;
    from.word = w;
    return Arrays::Count(from);
}
Words Combined(const Words& a, const Words& b, std::uint64_t (*op)(std::uint64_t, std::uint64_t)) {
    Words r;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = op(a[i], b[i]);
    return r;
}

// Sets with bits at the words' ends, one word only, none, all, and random
// ones of every density.
std::vector<Words> SampleSets() {
    std::vector<Words> sets = {
        {0, 0, 0, 0},
        {~0ull, ~0ull, ~0ull, ~0ull},
        {1, 0, 0, 0},
        {0, 0, 0, 1ull << 63},
        {1ull << 63, 1, 1ull << 63, 1},
        {0, ~0ull, 0, 0},
        {0, 0, 0xFFFF'FFFF'0000'0000, 0},
    };
    std::mt19937_64 random(20261217);
    for (int i = 0; i < 25; ++i) {
        Words w;
        for (std::uint64_t& x : w) x = random() & random() & (i % 3 == 0 ? random() : ~0ull);
        sets.push_back(w);
    }
    return sets;
}

// Shift counts on either side of every word boundary, both ways, and
// counts that shift every bit out.
constexpr std::int32_t kShifts[] = {
    0,  1,   31,  32,  63,  64,  65,   100,  127,  128,  129,  191,  192,  255,  256,  257,     900,
    -1, -31, -32, -63, -64, -65, -127, -128, -129, -191, -192, -255, -256, -257, -900, 1 << 30, -(1 << 30)};

class FourWordLanes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Processor().laneInstructions)
            GTEST_SKIP() << "this processor lacks AVX-512 F, DQ, VPOPCNTDQ or VBMI2";
    }
};

// Eight sets in lanes, lane k from sets[k], and back.
[[ZANTHE_LANES]] L::LaneSet InLanes(const std::array<Words, kLanes>& sets) {
    L::Stored stored;
    for (int k = 0; k < kLanes; ++k)
        for (int i = 0; i < 4; ++i) stored.word[i][k] = sets[k][i];
    return L::Load(stored);
}
[[ZANTHE_LANES]] std::array<Words, kLanes> OfLanes(const L::LaneSet& a) {
    L::Stored stored;
    L::Store(stored, a);
    std::array<Words, kLanes> sets;
    for (int k = 0; k < kLanes; ++k) sets[k] = OfRegister(stored.Lane(k));
    return sets;
}
[[ZANTHE_LANES]] Lanes CountsIn(const std::array<std::int64_t, kLanes>& c) {
    return _mm512_loadu_si512(c.data());
}

[[ZANTHE_LANES]] std::array<Words, kLanes> LanesShiftedDown(const std::array<Words, kLanes>& sets,
                                                            const std::array<std::int64_t, kLanes>& s,
                                                            bool half, bool odd) {
    const L::LaneSet a = InLanes(sets);
    if (!half) return OfLanes(L::ShiftDown(a, CountsIn(s)));
    return OfLanes(L::ShiftDown(odd ? L::Odd(a) : L::Even(a), CountsIn(s)));
}

// Every shift count in some lane of every sample set, each lane with a
// count of its own; the halves as the word sets take them for a loop cell
// with coefficient 2.
TEST_F(FourWordLanes, ShiftDownGivesInEachLaneWhatTheWordSetsGive) {
    const std::vector<Words> sets = SampleSets();
    constexpr int kCounts = static_cast<int>(std::size(kShifts));
    for (std::size_t first = 0; first < sets.size(); ++first) {
        for (int start = 0; start < kCounts; start += kLanes) {
            std::array<Words, kLanes> lanes;
            std::array<std::int64_t, kLanes> counts;
            for (std::size_t k = 0; k < lanes.size(); ++k) {
                lanes[k] = sets[(first + k) % sets.size()];
                counts[k] = kShifts[(static_cast<std::size_t>(start) + k) % std::size(kShifts)];
            }
            for (const auto& [half, odd] : {std::pair{false, false}, {true, false}, {true, true}}) {
                const std::array<Words, kLanes> shifted = LanesShiftedDown(lanes, counts, half, odd);
                for (std::size_t k = 0; k < lanes.size(); ++k) {
                    const auto s = static_cast<std::int32_t>(counts[k]);
                    EXPECT_EQ(shifted[k], ArrayShiftedDown(lanes[k], s, half, odd))
                        << "set " << (first + k) % sets.size() << " shifted by " << s << (half ? " half" : "")
                        << (odd ? " odd" : "");
                }
            }
        }
    }
}

[[ZANTHE_LANES]] Words RegisterShiftedDown(const Words& w, std::int32_t s) {
    return OfRegister(Registers::ShiftDown(InRegister(w), s));
}
[[ZANTHE_LANES]] Words RegisterEven(const Words& w, bool odd) {
    return OfRegister(odd ? Registers::Odd(InRegister(w)) : Registers::Even(InRegister(w)));
}
[[ZANTHE_LANES]] Words RegisterComplement(const Words& w) { return OfRegister(~InRegister(w)); }

TEST_F(FourWordLanes, TheRegisterSetsShiftAndHalveAsTheWordSets) {
    for (const Words& w : SampleSets()) {
        for (std::int32_t s : kShifts)
            EXPECT_EQ(RegisterShiftedDown(w, s), ArrayShiftedDown(w, s, false, false)) << "shifted by " << s;
        EXPECT_EQ(RegisterEven(w, false), ArrayHalf(w, false));
        EXPECT_EQ(RegisterEven(w, true), ArrayHalf(w, true));
        EXPECT_EQ(RegisterComplement(w), Combined(w, w, [](std::uint64_t x, std::uint64_t) { return ~x; }))
            << "the words above four stay empty";
    }
}

[[ZANTHE_LANES]] std::array<Words, kLanes> LaneBits(const std::array<std::int64_t, kLanes>& i) {
    return OfLanes(L::BitAt(CountsIn(i)));
}

// Bit i in each lane: none for a negative i or one of 256 or more.
TEST_F(FourWordLanes, BitAtIsTheWordSetsBit) {
    constexpr std::int64_t kBitsAt[] = {0,   1,   63,  64,  65,   127, 128, 191,
                                        192, 255, 256, 257, 1000, -1,  -64, -200};
    for (std::size_t start = 0; start < std::size(kBitsAt); start += kLanes) {
        std::array<std::int64_t, kLanes> at;
        for (std::size_t k = 0; k < at.size(); ++k) at[k] = kBitsAt[(start + k) % std::size(kBitsAt)];
        const std::array<Words, kLanes> bits = LaneBits(at);
        for (std::size_t k = 0; k < at.size(); ++k)
            EXPECT_EQ(bits[k], ArrayBit(static_cast<std::uint32_t>(at[k]))) << "bit " << at[k];
    }
}

struct LaneResults {
    std::array<Words, kLanes> both, either, without, kept, all;
    std::array<std::int64_t, kLanes> count;
    unsigned notEmpty;
};
[[ZANTHE_LANES]] LaneResults Combined(const std::array<Words, kLanes>& a, const std::array<Words, kLanes>& b,
                                      __mmask8 keep, const Words& every) {
    const L::LaneSet x = InLanes(a), y = InLanes(b);
    LaneResults r;
    r.both = OfLanes(L::And(x, y));
    r.either = OfLanes(L::Or(x, y));
    r.without = OfLanes(L::Without(x, y));
    r.kept = OfLanes(L::Keep(keep, x));
    r.all = OfLanes(L::Or(L::All(InRegister(every)), L::AllIn(keep)));
    _mm512_storeu_si512(r.count.data(), L::Count(x));
    r.notEmpty = L::NotEmpty(x);
    return r;
}

// The operations of one set with another, lane by lane.
TEST_F(FourWordLanes, TheOtherOperationsGoLaneByLane) {
    const std::vector<Words> sets = SampleSets();
    constexpr __mmask8 kKeep = 0b1010'0110;
    constexpr Words kAll = {~0ull, ~0ull, ~0ull, ~0ull};
    for (std::size_t first = 0; first < sets.size(); ++first) {
        std::array<Words, kLanes> a, b;
        for (std::size_t k = 0; k < a.size(); ++k) {
            a[k] = sets[(first + k) % sets.size()];
            b[k] = sets[(first + 3 * k + 1) % sets.size()];
        }
        const Words& every = sets[(first + 5) % sets.size()];
        const LaneResults r = Combined(a, b, kKeep, every);
        for (std::size_t k = 0; k < a.size(); ++k) {
            const bool kept = (kKeep >> k & 1) != 0;
            EXPECT_EQ(r.both[k],
                      Combined(a[k], b[k], [](std::uint64_t x, std::uint64_t y) { return x & y; }));
            EXPECT_EQ(r.either[k],
                      Combined(a[k], b[k], [](std::uint64_t x, std::uint64_t y) { return x | y; }));
            EXPECT_EQ(r.without[k],
                      Combined(a[k], b[k], [](std::uint64_t x, std::uint64_t y) { return x & ~y; }));
            EXPECT_EQ(r.kept[k], kept ? a[k] : Words{});
            EXPECT_EQ(r.all[k], kept ? kAll : every);
            EXPECT_EQ(r.count[k], ArrayCount(a[k]));
            EXPECT_EQ((r.notEmpty >> k & 1) != 0, a[k] != Words{});
        }
    }
}

using V = ValueSets<Registers>;

[[ZANTHE_LANES]] std::pair<Words, Words> LoopOrderAndBack(const Words& w) {
    std::uint64_t order[4];
    Registers::InLoopOrder(InRegister(w), order);
    return {{order[0], order[1], order[2], order[3]}, OfRegister(Registers::FromLoopOrder(order))};
}
[[ZANTHE_LANES]] Words FirstTaken(const Words& w, std::array<std::int64_t, kLanes>& first) {
    std::int64_t values[kLanes];
    const Words rest = OfRegister(V::TakeFirstInLoopOrder(InRegister(w), values));
    std::copy(std::begin(values), std::end(values), first.begin());
    return rest;
}
[[ZANTHE_LANES]] std::int32_t FirstInLoopOrder(const Words& w) { return V::FirstInLoopOrder(InRegister(w)); }

bool BitOf(const Words& w, int i) { return (w[static_cast<std::size_t>(i / 64)] >> (i % 64) & 1) != 0; }

// Bit 2k of the loop order is value kBase + k, bit 2k + 1 value kLast - k;
// the first eight in that order are the ones FirstInLoopOrder gives in turn.
TEST_F(FourWordLanes, TheRegisterSetsInLoopOrder) {
    for (const Words& w : SampleSets()) {
        const auto [order, back] = LoopOrderAndBack(w);
        for (int k = 0; k < Registers::kHalf; ++k) {
            ASSERT_EQ(BitOf(order, 2 * k), BitOf(w, k)) << "value " << V::kBase + k;
            ASSERT_EQ(BitOf(order, 2 * k + 1), BitOf(w, Registers::kBits - 1 - k))
                << "value " << V::kLast - k;
        }
        EXPECT_EQ(back, w);

        std::array<std::int64_t, kLanes> first;
        const Words rest = FirstTaken(w, first);
        Words left = w;
        for (std::int64_t v : first) {
            if (left == Words{}) break;  // the lanes after the set's values run no loop
            const std::int32_t expected = FirstInLoopOrder(left);
            EXPECT_EQ(v, expected);
            const int bit = expected - V::kBase;
            left[static_cast<std::size_t>(bit / 64)] &= ~(std::uint64_t{1} << (bit % 64));
        }
        EXPECT_EQ(rest, left);
    }
}

}  // namespace
}  // namespace zanthe::detail
