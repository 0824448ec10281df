// What both enumerations share: the state a loop level reads at every
// candidate, and the steps that are the same whether a level tries its
// candidates one by one or all at once. Internal to the engine.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "engine/search.h"

#define ZANTHE_INLINE [[gnu::always_inline]] inline

namespace zanthe::detail {

// unwindLevel beyond the outermost level: every loop ends at once, freeing
// its cells on the way out. Used when a hook ends the run.
inline constexpr std::int32_t kAbandonRun = kLevelCount;

// The values of the free cells chosen so far, indexed by level.
using FreeCells = std::array<std::int32_t, kLevelCount>;

class CandidateLoop {
protected:
    CandidateLoop(SearchState& state, SearchHooks& hooks)
        : s_(state),
          hooks_(hooks),
          pool_(state.valuePool.Entries()),
          poolFirst_(state.valuePool.First()),
          marks_(state.counters.marks),
          stop_(hooks.StopFlag()) {}

    // The end of a run: the counters back into the state, unwinding over.
    // True when the enumeration was exhausted, false when a hook ended it.
    bool Finish() {
        s_.counters.marks = marks_;
        const bool abandoned = unwindLevel_ == kAbandonRun;
        s_.unwindLevel = 0;
        return !abandoned;
    }

    ZANTHE_INLINE std::int32_t& PoolEntry(std::int32_t v) const { return pool_[v - poolFirst_]; }

    // A complete cube: the solution step, which may narrow the limits.
    void SolutionStep() {
        s_.counters.marks = marks_;
        if (!RunSolutionStep(s_, hooks_)) s_.unwindLevel = kAbandonRun;
        unwindLevel_ = s_.unwindLevel;
    }

    // Whether the loop of c04 ends after the value v.
    bool LastOuterValue(std::int32_t v) const { return v >= s_.c04Slice.last; }

    // Whether the loop of a level ends after the value v: at 33, or at once
    // in the loop of c11 when the slice holds one value of it.
    template <int Level>
    ZANTHE_INLINE bool LastLoopValue(std::int32_t v) const {
        if constexpr (Level == 6) {
            if (s_.c04Slice.c11Loop != C04Slice::C11Loop::all) return true;
        }
        return v == kLastLoopValue;
    }

    // Whether the loop of c11 is empty in the slice.
    bool SkipsC11Loop() const { return s_.c04Slice.c11Loop == C04Slice::C11Loop::none; }

    // Step 7 of a level: after an unwind to an outer level the loop ends at
    // once; otherwise unwinding is over and the loop may go on.
    template <int Level>
    ZANTHE_INLINE bool Unwinding() {
        if (unwindLevel_ > Level) return true;
        if (unwindLevel_ != 0) {
            unwindLevel_ = 0;
            s_.unwindLevel = 0;
        }
        return false;
    }

    // Where the loop of a level starts: at the slice's value of c11 when it
    // holds one, at its start value while the loops of c04 ... c09 still use
    // them, else just above the lower limit.
    template <int Level>
    std::int32_t FirstValue() const {
        if constexpr (Level == kOuterLevel) {
            return FirstC04(s_);
        } else if constexpr (Level >= 3) {
            if constexpr (Level == 6) {
                if (s_.c04Slice.c11Loop == C04Slice::C11Loop::one) return s_.c04Slice.c11;
            }
            if (s_.freshStart == 0) {
                const StartValues& start = s_.startValues;
                if constexpr (Level == 6) return start.c11;
                if constexpr (Level == 5) return start.c10;
                if constexpr (Level == 4) return start.c14;
                if constexpr (Level == 3) return start.c09;
            }
        }
        return s_.lowBound + 1;
    }

    template <int Level>
    ZANTHE_INLINE bool LoopCellPasses(std::int32_t v, const FreeCells& free) const {
        if constexpr (Level == 3) {
            if (v <= free[4]) return false;  // c09 must exceed c14
        }
        return PoolEntry(v) != 0;
    }

    // Levels 5 and 4 show the working values and let the window breathe
    // for every accepted value of c10 and c14; false when a hook ended the run.
    template <int Level>
    bool ContinueAfterWorkingDisplay() {
        if constexpr (Level == 5 || Level == 4) {
            ++s_.counters.workingDisplays;
            s_.counters.marks = marks_;
            hooks_.ShowWorkingValues();
            if (!hooks_.PumpEvents()) {
                unwindLevel_ = s_.unwindLevel = kAbandonRun;
                return false;
            }
        }
        return true;
    }

    // Whether a stop was asked for between two working displays (a signal,
    // in the driver); the run is then abandoned as when a hook ends it.
    // Checked once a loop of an inner level, so that a stop takes effect
    // within milliseconds at every bound.
    ZANTHE_INLINE bool StopAsked() {
        if (stop_ == nullptr || !stop_->load(std::memory_order_relaxed)) return false;
        unwindLevel_ = s_.unwindLevel = kAbandonRun;
        return true;
    }

    SearchState& s_;
    SearchHooks& hooks_;
    // Copies of what the loops read at every candidate, in types that the
    // stores into cells and pool entries cannot alias, so that they stay
    // in registers.
    std::int32_t* const pool_;      // the value pool's entries
    const std::int64_t poolFirst_;  // the value of the first entry
    std::int64_t unwindLevel_ = 0;  // unwindLevel
    std::uint64_t marks_;           // counters.marks
    const std::atomic<bool>* const stop_;  // SearchHooks::StopFlag, or none
};

}  // namespace zanthe::detail
