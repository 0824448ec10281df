#include "driver/split_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "driver/progress_line.h"
#include "driver/readable_text.h"
#include "driver/stop_signals.h"

namespace zanthe::driver {

namespace {

using Clock = std::chrono::steady_clock;

// How many units past the next one to combine the workers may run, which
// bounds the solutions held for the ordered output.
constexpr std::size_t kUnitsAheadPerThread = 16;

struct UnitSlot {
    std::unique_ptr<UnitSink> sink;
    UnitOutcome outcome;
    bool done = false;
};

class Progress {
public:
    Progress(const SplitPlan& plan, std::uint64_t unitsDone) : plan_(plan), startDone_(unitsDone) {
        for (std::size_t i = plan.first; i < plan.end; ++i) total_ += plan.work[i];
    }

    // Units done, the rate of values marked and, until the last line, the
    // time left from the expected work of the units still to run.
    void Show(std::uint64_t unitsDone, std::uint64_t marks, bool last) {
        const auto now = Clock::now();
        if (!last && !line_.Due(now)) return;
        const double seconds = std::chrono::duration<double>(now - started_).count();
        double doneNow = 0, doneAll = 0;
        for (std::uint64_t i = 0; i < unitsDone; ++i) {
            const double w = plan_.work[plan_.first + i];
            doneAll += w;
            if (i >= startDone_) doneNow += w;
        }
        const std::uint64_t count = plan_.end - plan_.first;
        char units[96];
        std::snprintf(
            units, sizeof units, "%llu of %llu units done (%.0f %%)",
            static_cast<unsigned long long>(unitsDone), static_cast<unsigned long long>(count),
            count > 0 ? 100.0 * static_cast<double>(unitsDone) / static_cast<double>(count) : 100.0);
        std::string text = std::string(units) + " | values marked at " +
                           RateText(seconds > 0 ? static_cast<double>(marks - startMarks_) / seconds : 0.0) +
                           " | " + DurationText(seconds);
        if (!last) {
            const std::optional<double> left = SecondsLeft(seconds, doneNow, total_ - doneAll);
            text += left ? " | about " + DurationText(*left) + " left" : std::string(" | estimating");
        }
        line_.Write(text, now, last);
    }
    void StartMarks(std::uint64_t marks) { startMarks_ = marks; }

private:
    const SplitPlan& plan_;
    std::uint64_t startDone_;
    std::uint64_t startMarks_ = 0;
    double total_ = 0;
    Clock::time_point started_ = Clock::now();
    ProgressLine line_;
};

void Add(SearchCounters& to, const SearchCounters& from) {
    to.marks += from.marks;
    to.workingDisplays += from.workingDisplays;
}

}  // namespace

SplitPlan PlanSplit(const SearchState& state, const RunSettings& settings) {
    SplitPlan plan;
    plan.units = WorkUnitsOf(state);
    plan.end = plan.units.size();
    if (settings.shards > 1 || settings.progress) plan.work = ExpectedWork(state, plan.units);
    if (settings.shards > 1)
        std::tie(plan.first, plan.end) = ShardUnits(plan.work, settings.shard, settings.shards);
    return plan;
}

SplitOutcome RunSplit(const SearchState& state, const RunSettings& settings, const SplitPlan& plan,
                      UnitConsumer& consumer, const SplitPosition& from, const SaveProgress& save) {
    const int threads = settings.threads;
    SplitOutcome outcome;
    SplitPosition& position = outcome.position;
    position = from;
    std::atomic<bool> cancelled{false};
    bool refused = false;
    std::optional<Progress> progress;
    if (settings.progress) {
        progress.emplace(plan, position.unitsDone);
        progress->StartMarks(position.counters.marks);
    }
    // Hands a finished unit to the consumer, in order.
    auto combine = [&](UnitSink& sink, const UnitOutcome& unit) {
        Add(position.counters, unit.counters);
        position.freshStart = unit.freshStartAfter;
        ++position.unitsDone;
        if (!consumer.Combine(sink) || !save(position, false)) {
            refused = true;
            cancelled = true;
            return;
        }
        if (progress) progress->Show(position.unitsDone, position.counters.marks, false);
    };
    const std::size_t resumeAt = plan.first + position.unitsDone;

    // While the start values are in use, each value of c04 depends on the
    // one before: those run one after another (a later shard runs the ones
    // before its part too, to learn where its first unit starts, and drops
    // what they find). A resumed run knows from its checkpoint.
    std::size_t next = resumeAt;
    bool halted = false;              // by a stop signal
    std::optional<UnitSlot> stopped;  // the unit a stop signal ended, when it is the next in order
    // The position's freshStart is always that of its next unit: a stop
    // inside a unit leaves it as the unit found it, so that a resumed run
    // starts that unit again as it began.
    if (position.unitsDone == 0) position.freshStart = state.freshStart;
    std::int32_t freshStart = position.freshStart;
    if (freshStart == 0) {
        if (position.unitsDone == 0) next = 0;
        for (; next < plan.end && freshStart == 0 && !refused; ++next) {
            if (StopSignals::StopSignal() != 0) {
                halted = true;
                break;
            }
            std::unique_ptr<UnitSink> sink = consumer.NewSink();
            const UnitOutcome unit =
                RunUnit(state, settings.engine, plan.units[next], freshStart, *sink, cancelled);
            freshStart = unit.freshStartAfter;
            if (next < plan.first) continue;
            if (!unit.complete) {
                halted = true;
                stopped = UnitSlot{std::move(sink), unit, true};
                break;
            }
            combine(*sink, unit);
        }
        if (next < plan.first) next = plan.first;
    }

    // The rest run on the threads, each claiming the next unit; the main
    // thread combines them in order as they finish.
    std::vector<UnitSlot> slots(plan.end);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t claim = next;
    std::size_t combining = next;  // the next unit to combine
    const std::size_t ahead = kUnitsAheadPerThread * static_cast<std::size_t>(std::max(threads, 1));
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads && !halted && !refused; ++t) {
            workers.emplace_back([&] {
                for (;;) {
                    std::size_t i;
                    {
                        std::unique_lock lock(mutex);
                        changed.wait(lock, [&] {
                            return cancelled || claim >= plan.end || claim < combining + ahead;
                        });
                        if (cancelled || claim >= plan.end || StopSignals::StopSignal() != 0) return;
                        i = claim++;
                    }
                    std::unique_ptr<UnitSink> sink = consumer.NewSink();
                    const UnitOutcome unit =
                        RunUnit(state, settings.engine, plan.units[i], 1, *sink, cancelled);
                    const std::lock_guard lock(mutex);
                    slots[i] = {std::move(sink), unit, true};
                    changed.notify_all();
                }
            });
        }
        for (std::size_t& i = combining; i < plan.end && !workers.empty() && !cancelled;) {
            std::unique_lock lock(mutex);
            const bool done =
                changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return slots[i].done; });
            if (StopSignals::StopSignal() != 0) cancelled = true;
            // A stopped unit, or one whose solution failed its check, is
            // handed on below.
            if (cancelled || (done && !slots[i].outcome.complete)) break;
            if (!done) {
                lock.unlock();
                if (progress) progress->Show(position.unitsDone, position.counters.marks, false);
                continue;
            }
            UnitSlot slot = std::move(slots[i]);
            lock.unlock();
            combine(*slot.sink, slot.outcome);
            lock.lock();
            ++i;
            changed.notify_all();
        }
        {
            const std::lock_guard lock(mutex);
            cancelled = true;
            changed.notify_all();
        }
    }
    // An interrupted run: the units that finished in order before the stop,
    // the checkpoint, then what the first unfinished one found (which a
    // resumed run runs again from its start).
    for (std::size_t& i = combining; i < plan.end && slots[i].done && !refused; ++i) {
        if (!slots[i].outcome.complete) {
            stopped = std::move(slots[i]);
            break;
        }
        combine(*slots[i].sink, slots[i].outcome);
    }
    if (!refused && !save(position, true)) refused = true;
    if (stopped && !refused) {
        if (!consumer.Combine(*stopped->sink)) refused = true;
        Add(outcome.counters, stopped->outcome.counters);
    }
    outcome.complete = !refused && !stopped && plan.first + position.unitsDone == plan.end;
    if (progress) progress->Show(position.unitsDone, position.counters.marks, true);
    Add(outcome.counters, position.counters);
    return outcome;
}

}  // namespace zanthe::driver
