// What the hooks see of the fast enumeration: exactly the reference engine's
// marks, working displays, cells and pool, although levels 3 to 0 test a
// whole loop at once and write neither cells nor marks as they go. The
// enumeration tells this view what each test found; the view writes the
// cells and counts from there only before a hook or a solution step can
// see them, settles the fast levels' current candidates into the cells
// and pool for a solution step, and takes the rest of a loop from its test
// after one. Internal to the engine; fast_enumerator.h includes it within
// its instruction-set region.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "engine/candidate_loop.h"
#include "engine/cell_pairs.h"
#include "engine/cube_model.h"
#include "engine/lane_sets.h"

namespace zanthe::detail {

// Levels from this one down to 0 try all values of their loop cell at once;
// the first loop of this level in a run that uses the start values tries
// one candidate after another.
constexpr int kFirstFastLevel = 3;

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
// not empty placed it last) and their parts. A test of a group writes each
// dependent it places here as it goes, so that the sets leave their
// registers at once. A group in which a loop completes a cube writes them
// too, with that loop's; the cells that they leave pending are those of
// level 0, which that cube's solution step writes before any hook sees
// them.
template <class LaneSets>
struct PendingLanes {
    static constexpr int kCount = static_cast<int>(DependentCount(0));
    typename LaneSets::Stored placedBy[kCount];
    alignas(64) std::int64_t part[kCount][kLanes] = {};
    int depth = 0;  // dependents from here on hold nothing
};

// V: the value sets (ValueSets in fast_enumerator.h); L: the same sets in
// lanes, or NoLanes.
template <class V, class L>
class HookView {
    using Set = typename V::Set;
    using LaneSet = typename L::LaneSet;
    static constexpr bool kHasLanes = !std::is_same_v<L, NoLanes>;

public:
    template <int Level>
    using Segment = LoopSegment<Set, Level>;
    // [0]: the loop values tested; [j + 1]: candidates that place
    // dependent j, which the test left pending; the cells are written from
    // them instead.
    using LoopTest = std::array<Set, kCount<0> + 1>;

    HookView(SearchState& state, bool lanes)
        : s_(state), pool_(state.valuePool.Entries()), poolFirst_(state.valuePool.First()), lanes_(lanes) {}

    // The fast level's current loop; none while the level runs candidate by
    // candidate, which Settle then skips.
    template <int Level>
    void Track(Segment<Level>* seg) {
        std::get<Level - 1>(segments_) = seg;
    }

    // What the test of one loop finds, recorded as it goes: the candidates
    // that place each dependent into the segment (Settle reads them), and
    // each dependent pending as the last candidate in loop order that
    // places it leaves it.
    template <int Level>
    struct LoopRecorder {
        Segment<Level>& seg;
        PendingCells<Set, Level>& pending;

        template <int J>
        ZANTHE_INLINE void Places(const Set& reached, std::int32_t part) {
            if constexpr (Level > 0) seg.reached[J + 1] = reached;
            pending.placedBy[J] = reached;
            pending.part[J] = part;
        }
        template <int J>
        ZANTHE_INLINE void Ends() {
            seg.survivors = 0;
            seg.depth = J + 1;
            pending.depth = std::max(pending.depth, J);
        }
        ZANTHE_INLINE void Completes(const Set& reached, const Set&, std::uint64_t) {
            seg.survivors = reached;
            seg.depth = kCount<Level> + 1;
            pending.depth = kCount<Level>;
        }
    };
    template <int Level>
    ZANTHE_INLINE LoopRecorder<Level> RecorderOf(Segment<Level>& seg) {
        return {seg, PendingOf<Level>()};
    }

    // What the test of eight loops in lanes finds: each dependent placed,
    // pending as it goes; when a lane places every cell, the whole test
    // with the candidates of level 1 in the lanes (v), those after them
    // (rest) and the lanes used, kept for TakeTestedLanes.
    struct LanesRecorder {
        HookView& view;
        const std::int64_t (&v)[kLanes];
        Set rest;
        unsigned used;

        template <int J>
        [[ZANTHE_LANES]] ZANTHE_INLINE void Places(const LaneSet& reached, Lanes part) {
            L::Store(view.pendingLanes_.placedBy[J], reached);
            _mm512_store_si512(view.pendingLanes_.part[J], part);
        }
        template <int J>
        [[ZANTHE_LANES]] ZANTHE_INLINE void Ends() {
            view.pendingLanes_.depth = std::max(view.pendingLanes_.depth, J);
        }
        [[ZANTHE_LANES]] ZANTHE_INLINE void Completes(const LaneSet& reached, const LaneSet& values,
                                                      Lanes marks) {
            LaneTest& test = view.laneTest_;
            test.complete = L::NotEmpty(reached);
            L::Store(test.values, values);
            _mm512_store_si512(test.marks, marks);
            const PendingLanes<L>& placed = view.pendingLanes_;
            for (int j = 0; j < kCount<0>; ++j) {
                L::Store(test.placedBy[j], L::Load(placed.placedBy[j]));
                _mm512_store_si512(test.part[j], _mm512_load_si512(placed.part[j]));
            }
            std::copy(std::begin(v), std::end(v), std::begin(test.v));
            test.rest = rest;
            test.remaining = used;
        }
    };

    // The pending dependents of the fast levels into the cells, and the
    // marks of the lanes into the count, before a hook sees them or the
    // per-candidate order writes them itself.
    template <int Level = kFirstFastLevel>
    void CatchUp(std::uint64_t& marks) {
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
            CatchUp<Level - 1>(marks);
        } else {
            // The lanes are newer than the level's own pending cells, since
            // a level-0 loop runs by itself only after the lanes are written.
            if constexpr (kHasLanes) {
                if (lanes_) CatchUpLanes(marks);
            }
        }
    }

    // Before a solution step: the counters, cells and pool as the
    // per-candidate order has them, for each fast level above level 0 and
    // its current candidate.
    template <int Level = kFirstFastLevel>
    void Settle(std::uint64_t& marks) {
        if (std::get<Level - 1>(segments_) == nullptr) {
            if constexpr (Level > 1) Settle<Level - 1>(marks);
            return;
        }
        Segment<Level>& seg = *std::get<Level - 1>(segments_);
        if (seg.restCounted) {
            const Set after = V::AfterInLoopOrder(seg.current);
            for (int i = 0; i < seg.depth; ++i)
                marks -= static_cast<std::uint64_t>(V::Count(seg.reached[i] & after));
            seg.restCounted = false;
        }
        s_.cells[kLoopCell[Level]] = seg.current;
        PoolEntry(seg.current) = 0;
        for (std::size_t j = 0; j < seg.values.size(); ++j) {
            s_.cells[kDependents<Level>[j].cell] = seg.values[j];
            PoolEntry(seg.values[j]) = 0;
        }
        if constexpr (Level > 1) Settle<Level - 1>(marks);
    }

    // After the solution step: the current candidates back into the pool,
    // their cells keeping the values.
    template <int Level = kFirstFastLevel>
    void Unsettle() {
        if (const Segment<Level>* seg = std::get<Level - 1>(segments_)) {
            PoolEntry(seg->current) = 1;
            for (std::int32_t w : seg->values) PoolEntry(w) = 1;
        }
        if constexpr (Level > 1) Unsettle<Level - 1>();
    }

    // After a solution step that left the limits as they were, the rest of
    // the loop is the part after the current candidate of what the loop's
    // test found: its marks, which Settle took off, count again, and each
    // dependent is pending as the last of the rest that places it leaves
    // it (none: the current candidate, which Settle wrote, is the last).
    template <int Level>
    void Resume(Segment<Level>& seg, const Parts<Level>& parts, std::uint64_t& marks) {
        const Set after = V::AfterInLoopOrder(seg.current);
        s_.cells[kLoopCell[Level]] = kLastLoopValue;
        if (!seg.restCounted) {
            for (int i = 0; i < seg.depth; ++i)
                marks += static_cast<std::uint64_t>(V::Count(seg.reached[i] & after));
            seg.restCounted = true;
        }
        PendingCells<Set, Level>& pending = PendingOf<Level>();
        for (int j = 0; j + 1 < seg.depth; ++j) {
            pending.placedBy[j] = seg.reached[j + 1] & after;
            pending.part[j] = parts[j];
        }
        pending.depth = std::max(pending.depth, seg.depth - 1);
    }

    // The same for a level-0 loop after its last complete cube: the
    // candidates after it, as its test found them.
    void ResumeLevelZero(const LoopTest& test, Set after, const Parts<0>& parts) {
        PendingCells<Set, 0>& pending = PendingOf<0>();
        for (int j = 0; j < kCount<0>; ++j) {
            pending.placedBy[j] = test[j + 1] & after;
            pending.part[j] = parts[j];
        }
        pending.depth = kCount<0>;
        s_.cells[kLoopCell[0]] = kLastLoopValue;
    }

    // The test of a level-0 loop, its pending cells taken over.
    LoopTest TestOf(const Segment<0>& seg) {
        PendingCells<Set, 0>& pending = PendingOf<0>();
        LoopTest test;
        test[0] = seg.reached[0];
        std::copy(pending.placedBy.begin(), pending.placedBy.end(), test.begin() + 1);
        pending.placedBy.fill(0);
        return test;
    }

    // The marks of eight loops of level 0 in lanes whose loops all end; the
    // loop cell as they leave it.
    [[ZANTHE_LANES]] ZANTHE_INLINE void CountLanes(Lanes marks) {
        _mm512_store_si512(laneMarks_, _mm512_load_si512(laneMarks_) + marks);
        s_.cells[kLoopCell[0]] = kLastLoopValue;
    }

    // Whether a kept test of lanes is waiting to be taken; it holds while
    // the limits do, and is dropped when a solution step narrows them or
    // ends the loops of level 1.
    bool HasLaneTest() const { return laneTest_.remaining != 0; }
    void DropLaneTest() { laneTest_.remaining = 0; }

    // The lanes of the kept test not yet taken, up to the first that
    // completes a cube: their marks count and their cells are pending, as
    // for lanes whose loops all end (`done` says which). That lane's loop
    // is then the one that runs by itself, with its test (TakeLaneLoop),
    // and false says so, the survivors of level 1 left at it; it writes
    // the pending cells before its solution step. True when no lane
    // completes a cube: the survivors are those after the lanes.
    [[ZANTHE_LANES, gnu::noinline]] bool TakeTestedLanes(Set& survivors, unsigned& done) {
        LaneTest& test = laneTest_;
        const unsigned complete = test.complete & test.remaining;
        done = test.remaining & ((complete & (0 - complete)) - 1);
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

    // The loop values the kept test held in the lanes of `lanes`, all told.
    [[ZANTHE_LANES]] std::uint64_t TestedInLanes(unsigned lanes) const {
        return static_cast<std::uint64_t>(_mm512_reduce_add_epi64(
            _mm512_maskz_mov_epi64(static_cast<__mmask8>(lanes), L::Count(L::Load(laneTest_.values)))));
    }

    // The loop of level 0 that the lanes left because it completes a cube,
    // with its test and marks, when it is the one to run next; once.
    const LoopTest* TakeLaneLoop(std::uint64_t& marks) {
        if (!laneLoop_.ready) return nullptr;
        laneLoop_.ready = false;
        marks = laneLoop_.marks;
        return &laneLoop_.reached;
    }

private:
    ZANTHE_INLINE std::int32_t& PoolEntry(std::int32_t v) const { return pool_[v - poolFirst_]; }

    template <int Level>
    PendingCells<Set, Level>& PendingOf() {
        return std::get<Level>(pending_);
    }

    [[ZANTHE_LANES, gnu::noinline]] void CatchUpLanes(std::uint64_t& marks) {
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
        marks += static_cast<std::uint64_t>(_mm512_reduce_add_epi64(_mm512_load_si512(laneMarks_)));
        _mm512_store_si512(laneMarks_, _mm512_setzero_si512());
    }

    SearchState& s_;
    std::int32_t* const pool_;                                      // the value pool's entries
    const std::int64_t poolFirst_;                                  // the value of the first entry
    const bool lanes_;                                              // level 0 runs in AVX-512 lanes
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
};

}  // namespace zanthe::detail
