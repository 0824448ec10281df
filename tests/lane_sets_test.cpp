// The three- and four-word sets in an AVX-512 register and their lanes
// against the arrays of as many words of the words variant, which hold the
// same values bit for bit: each operation gives in the register, and in
// every lane of the lane sets, what the arrays' own operation gives.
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

// Shift counts on either side of every word boundary, both ways, and
// counts that shift every bit out.
constexpr std::int32_t kShifts[] = {0,    1,    31,   32,   63,   64,   65,   96,      100,
                                    127,  128,  129,  191,  192,  255,  256,  257,     900,
                                    -1,   -31,  -32,  -63,  -64,  -65,  -96,  -127,    -128,
                                    -129, -191, -192, -255, -256, -257, -900, 1 << 30, -(1 << 30)};

// The sets of W words in a register, in lanes and in arrays, and the
// operations of each, compiled (as the header here has it) with the lane
// instructions.
template <int W>
struct Width {
    using Registers = RegisterSets<W>;
    using Arrays = WordArraySets<W>;
    using L = typename Registers::LaneSets;
    using Words = std::array<std::uint64_t, W>;
    using InLanes = std::array<Words, kLanes>;
    using Counts = std::array<std::int64_t, kLanes>;
    using V = ValueSets<Registers>;
    using ArrayValues = ValueSets<Arrays>;

    [[ZANTHE_LANES]] static typename Registers::Set InRegister(const Words& w) {
        return Registers::Set::FromWords(w.data());
    }
    [[ZANTHE_LANES]] static Words OfRegister(typename Registers::Set s) {
        std::uint64_t w[8];
        s.ToWords(w);
        Words r;
        std::copy(w, w + W, r.begin());
        return r;
    }
    static typename Arrays::Set InArray(const Words& w) {
        typename Arrays::Set a;
        a.word = w;
        return a;
    }

    [[ZANTHE_LANES]] static Words ArrayShiftedDown(const Words& w, std::int32_t s, bool half, bool odd) {
        typename Arrays::Set from = InArray(w);
        if (half) from = odd ? Arrays::Odd(from) : Arrays::Even(from);
        return Arrays::ShiftDown(from, s).word;
    }
    [[ZANTHE_LANES]] static Words ArrayHalf(const Words& w, bool odd) {
        return (odd ? Arrays::Odd(InArray(w)) : Arrays::Even(InArray(w))).word;
    }
    [[ZANTHE_LANES]] static Words ArrayBit(std::uint32_t i) { return Arrays::BitAt(i).word; }
    [[ZANTHE_LANES]] static int ArrayCount(const Words& w) { return Arrays::Count(InArray(w)); }
    // The first and last value in loop order, by the arrays.
    [[ZANTHE_LANES]] static std::pair<std::int32_t, std::int32_t> ArrayEnds(const Words& w) {
        return {ArrayValues::FirstInLoopOrder(InArray(w)), ArrayValues::LastInLoopOrder(InArray(w))};
    }
    static Words Combined(const Words& a, const Words& b, std::uint64_t (*op)(std::uint64_t, std::uint64_t)) {
        Words r;
        for (std::size_t i = 0; i < r.size(); ++i) r[i] = op(a[i], b[i]);
        return r;
    }

    [[ZANTHE_LANES]] static Words RegisterShiftedDown(const Words& w, std::int32_t s) {
        return OfRegister(Registers::ShiftDown(InRegister(w), s));
    }
    [[ZANTHE_LANES]] static Words RegisterHalf(const Words& w, bool odd) {
        return OfRegister(odd ? Registers::Odd(InRegister(w)) : Registers::Even(InRegister(w)));
    }
    [[ZANTHE_LANES]] static Words RegisterComplement(const Words& w) { return OfRegister(~InRegister(w)); }
    [[ZANTHE_LANES]] static std::pair<std::int32_t, std::int32_t> RegisterEnds(const Words& w) {
        return {V::FirstInLoopOrder(InRegister(w)), V::LastInLoopOrder(InRegister(w))};
    }
    [[ZANTHE_LANES]] static std::pair<Words, Words> LoopOrderAndBack(const Words& w) {
        std::uint64_t order[W];
        Registers::InLoopOrder(InRegister(w), order);
        Words inOrder;
        std::copy(order, order + W, inOrder.begin());
        return {inOrder, OfRegister(Registers::FromLoopOrder(order))};
    }
    [[ZANTHE_LANES]] static Words FirstTaken(const Words& w, Counts& first) {
        typename V::LoopOrderWords order;
        V::InLoopOrder(InRegister(w), order);
        _mm512_storeu_si512(first.data(), V::TakeFirstInLoopOrder(order));
        return OfRegister(V::FromLoopOrder(order));
    }

    // Eight sets in lanes, lane k from sets[k], and back.
    [[ZANTHE_LANES]] static typename L::LaneSet ToLanes(const InLanes& sets) {
        typename L::Stored stored;
        for (int k = 0; k < kLanes; ++k)
            for (int i = 0; i < W; ++i) stored.word[i][k] = sets[k][i];
        return L::Load(stored);
    }
    [[ZANTHE_LANES]] static InLanes OfLanes(const typename L::LaneSet& a) {
        typename L::Stored stored;
        L::Store(stored, a);
        InLanes sets;
        for (int k = 0; k < kLanes; ++k) sets[k] = OfRegister(stored.Lane(k));
        return sets;
    }
    [[ZANTHE_LANES]] static InLanes LanesShiftedDown(const InLanes& sets, const Counts& s, bool half,
                                                     bool odd) {
        const typename L::LaneSet a = ToLanes(sets);
        const Lanes counts = _mm512_loadu_si512(s.data());
        if (!half) return OfLanes(L::ShiftDown(a, counts));
        return OfLanes(L::ShiftDown(odd ? L::Odd(a) : L::Even(a), counts));
    }
    [[ZANTHE_LANES]] static InLanes LaneBits(const Counts& i) {
        return OfLanes(L::BitAt(_mm512_loadu_si512(i.data())));
    }
    struct LaneResults {
        InLanes both, either, without, kept, all;
        Counts count;
        unsigned notEmpty;
    };
    [[ZANTHE_LANES]] static LaneResults Operations(const InLanes& a, const InLanes& b, __mmask8 keep,
                                                   const Words& every) {
        const typename L::LaneSet x = ToLanes(a), y = ToLanes(b);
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

    // Sets with bits at the words' ends and the middle, one word only,
    // none, all, and random ones of every density.
    static std::vector<Words> SampleSets() {
        std::vector<Words> sets;
        Words w{};
        sets.push_back(w);
        w.fill(~0ull);
        sets.push_back(w);
        for (int bit : {0, 31, 32, 63, 64, 95, 96, 127, 128, 64 * W - 1}) {
            w.fill(0);
            w[static_cast<std::size_t>(bit / 64)] = std::uint64_t{1} << bit % 64;
            sets.push_back(w);
        }
        w.fill(0);
        w[1] = ~0ull;
        sets.push_back(w);
        std::mt19937_64 random(20261217);
        for (int i = 0; i < 25; ++i) {
            for (std::uint64_t& x : w) x = random() & random() & (i % 3 == 0 ? random() : ~0ull);
            sets.push_back(w);
        }
        return sets;
    }
    static bool BitOf(const Words& w, int i) {
        return (w[static_cast<std::size_t>(i / 64)] >> (i % 64) & 1) != 0;
    }
};

template <class Words>
class RegisterLanes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Processor().laneInstructions)
            GTEST_SKIP() << "this processor lacks AVX-512 F, DQ, BW, VPOPCNTDQ or VBMI2";
    }
};
using Widths = ::testing::Types<Width<3>, Width<4>>;
TYPED_TEST_SUITE(RegisterLanes, Widths);

// Every shift count in some lane of every sample set, each lane with a
// count of its own; the halves as the word sets take them for a loop cell
// with coefficient 2.
TYPED_TEST(RegisterLanes, ShiftDownGivesInEachLaneWhatTheWordSetsGive) {
    using T = TypeParam;
    const auto sets = T::SampleSets();
    for (std::size_t first = 0; first < sets.size(); ++first) {
        for (std::size_t start = 0; start < std::size(kShifts); start += kLanes) {
            typename T::InLanes lanes;
            typename T::Counts counts;
            for (std::size_t k = 0; k < lanes.size(); ++k) {
                lanes[k] = sets[(first + k) % sets.size()];
                counts[k] = kShifts[(start + k) % std::size(kShifts)];
            }
            for (const auto& [half, odd] : {std::pair{false, false}, {true, false}, {true, true}}) {
                const typename T::InLanes shifted = T::LanesShiftedDown(lanes, counts, half, odd);
                for (std::size_t k = 0; k < lanes.size(); ++k) {
                    const auto s = static_cast<std::int32_t>(counts[k]);
                    EXPECT_EQ(shifted[k], T::ArrayShiftedDown(lanes[k], s, half, odd))
                        << "set " << (first + k) % sets.size() << " shifted by " << s << (half ? " half" : "")
                        << (odd ? " odd" : "");
                }
            }
        }
    }
}

// The register's own operations, and the values first and last in loop
// order, which tell the halves apart in the middle of a word for three.
TYPED_TEST(RegisterLanes, TheRegisterSetsShiftHalveAndOrderAsTheWordSets) {
    using T = TypeParam;
    for (const auto& w : T::SampleSets()) {
        for (std::int32_t s : kShifts)
            EXPECT_EQ(T::RegisterShiftedDown(w, s), T::ArrayShiftedDown(w, s, false, false))
                << "shifted by " << s;
        EXPECT_EQ(T::RegisterHalf(w, false), T::ArrayHalf(w, false));
        EXPECT_EQ(T::RegisterHalf(w, true), T::ArrayHalf(w, true));
        EXPECT_EQ(T::RegisterComplement(w),
                  T::Combined(w, w, [](std::uint64_t x, std::uint64_t) { return ~x; }))
            << "the words above W stay empty";
        if (w != typename T::Words{}) {
            EXPECT_EQ(T::RegisterEnds(w), T::ArrayEnds(w));
        }
    }
}

// Bit i in each lane: none for a negative i or one of 64W or more.
TYPED_TEST(RegisterLanes, BitAtIsTheWordSetsBit) {
    using T = TypeParam;
    constexpr std::int64_t kBitsAt[] = {0,   1,   63,  64,  65,   127, 128, 191,
                                        192, 255, 256, 257, 1000, -1,  -64, -200};
    for (std::size_t start = 0; start < std::size(kBitsAt); start += kLanes) {
        typename T::Counts at;
        for (std::size_t k = 0; k < at.size(); ++k) at[k] = kBitsAt[(start + k) % std::size(kBitsAt)];
        const typename T::InLanes bits = T::LaneBits(at);
        for (std::size_t k = 0; k < at.size(); ++k)
            EXPECT_EQ(bits[k], T::ArrayBit(static_cast<std::uint32_t>(at[k]))) << "bit " << at[k];
    }
}

// The operations of one set with another, lane by lane.
TYPED_TEST(RegisterLanes, TheOtherOperationsGoLaneByLane) {
    using T = TypeParam;
    using Words = typename T::Words;
    const auto sets = T::SampleSets();
    constexpr __mmask8 kKeep = 0b1010'0110;
    Words all;
    all.fill(~0ull);
    for (std::size_t first = 0; first < sets.size(); ++first) {
        typename T::InLanes a, b;
        for (std::size_t k = 0; k < a.size(); ++k) {
            a[k] = sets[(first + k) % sets.size()];
            b[k] = sets[(first + 3 * k + 1) % sets.size()];
        }
        const Words& every = sets[(first + 5) % sets.size()];
        const auto r = T::Operations(a, b, kKeep, every);
        for (std::size_t k = 0; k < a.size(); ++k) {
            const bool kept = (kKeep >> k & 1) != 0;
            EXPECT_EQ(r.both[k],
                      T::Combined(a[k], b[k], [](std::uint64_t x, std::uint64_t y) { return x & y; }));
            EXPECT_EQ(r.either[k],
                      T::Combined(a[k], b[k], [](std::uint64_t x, std::uint64_t y) { return x | y; }));
            EXPECT_EQ(r.without[k],
                      T::Combined(a[k], b[k], [](std::uint64_t x, std::uint64_t y) { return x & ~y; }));
            EXPECT_EQ(r.kept[k], kept ? a[k] : Words{});
            EXPECT_EQ(r.all[k], kept ? all : every);
            EXPECT_EQ(r.count[k], T::ArrayCount(a[k]));
            EXPECT_EQ((r.notEmpty >> k & 1) != 0, a[k] != Words{});
        }
    }
}

// Bit 2k of the loop order is value kBase + k, bit 2k + 1 value kLast - k;
// the first eight in that order are the ones FirstInLoopOrder gives in turn.
TYPED_TEST(RegisterLanes, TheRegisterSetsInLoopOrder) {
    using T = TypeParam;
    using Words = typename T::Words;
    for (const Words& w : T::SampleSets()) {
        const auto [order, back] = T::LoopOrderAndBack(w);
        for (int k = 0; k < T::Registers::kHalf; ++k) {
            ASSERT_EQ(T::BitOf(order, 2 * k), T::BitOf(w, k)) << "value " << T::V::kBase + k;
            ASSERT_EQ(T::BitOf(order, 2 * k + 1), T::BitOf(w, T::Registers::kBits - 1 - k))
                << "value " << T::V::kLast - k;
        }
        EXPECT_EQ(back, w);

        typename T::Counts first;
        const Words rest = T::FirstTaken(w, first);
        Words left = w;
        for (std::int64_t v : first) {
            if (left == Words{}) break;  // the lanes after the set's values run no loop
            const std::int32_t expected = T::ArrayEnds(left).first;
            EXPECT_EQ(v, expected);
            const int bit = expected - T::V::kBase;
            left[static_cast<std::size_t>(bit / 64)] &= ~(std::uint64_t{1} << (bit % 64));
        }
        EXPECT_EQ(rest, left);
    }
}

}  // namespace
}  // namespace zanthe::detail
