#include "driver/split_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace zanthe::driver {

namespace {

struct TaskResult {
    std::vector<CubeCells> solutions;
    SearchCounters counters;
    std::int32_t freshStartAfter = 1;
    bool done = false;
};

// Keeps the solutions of one task; ends the task when the run is cancelled.
class CollectingHooks : public SearchHooks {
public:
    CollectingHooks(const SearchState& state, TaskResult& result, const std::atomic<bool>& cancelled)
        : state_(state), result_(result), cancelled_(cancelled) {}

    bool ReduceUpperBound() override { return false; }
    bool PumpEvents() override { return !cancelled_.load(std::memory_order_relaxed); }
    bool ReportSolution() override {
        result_.solutions.push_back(state_.cells);
        return true;
    }

private:
    const SearchState& state_;
    TaskResult& result_;
    const std::atomic<bool>& cancelled_;
};

// The loop of c04 for the single value c04, from a copy of the prepared state.
TaskResult RunTask(const SearchState& prepared, const Options& options, std::int32_t c04,
                   std::int32_t freshStart, const std::atomic<bool>& cancelled) {
    SearchState state = prepared;
    state.freshStart = freshStart;
    state.c04Slice = {true, c04, c04};
    TaskResult result;
    CollectingHooks hooks(state, result, cancelled);
    ChosenEngine(options)(state, hooks);
    result.counters = state.counters;
    result.freshStartAfter = state.freshStart;
    result.done = true;
    return result;
}

void ShowSplitProgress(std::size_t done, std::size_t total, double seconds) {
    const double left =
        done > 0 ? seconds / static_cast<double>(done) * static_cast<double>(total - done) : 0;
    std::fprintf(stderr, "\r%zu of %zu tasks done (%.0f %%) | %.1f s | about %.0f s left   ", done, total,
                 100.0 * static_cast<double>(done) / static_cast<double>(total), seconds, left);
    std::fflush(stderr);
}

}  // namespace

SplitOutcome RunSplit(SearchState& state, const Options& options, int threads, SolutionPrinter& printer) {
    // The tasks: every value the loop of c04 takes, in its order.
    std::vector<std::int32_t> tasks{FirstC04(state)};
    while (tasks.back() < state.c04Slice.last) tasks.push_back(tasks.back() + 1);

    const auto started = std::chrono::steady_clock::now();
    auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };

    SplitOutcome outcome;
    std::vector<TaskResult> results(tasks.size());
    std::atomic<bool> cancelled{false};
    bool stopped = false;
    // Hands a finished task's solutions to the printer, in order.
    auto collect = [&](TaskResult& r) {
        outcome.counters.marks += r.counters.marks;
        outcome.counters.workingDisplays += r.counters.workingDisplays;
        for (const CubeCells& cells : r.solutions) {
            if (!printer.Take(cells, 0)) {
                stopped = true;
                cancelled = true;
                break;
            }
        }
        r.solutions.clear();
    };

    // This run's slice of the tasks: all of them, or one shard's.
    const auto count = static_cast<std::int64_t>(tasks.size());
    const auto begin = static_cast<std::size_t>((options.shard - 1) * count / options.shards);
    const auto end = static_cast<std::size_t>(options.shard * count / options.shards);

    // While the start values are in use, each value of c04 depends on the
    // one before: those run one after another (a later shard runs the ones
    // before its slice too, to learn where its first task starts, and drops
    // what they find).
    std::size_t next = 0;
    std::int32_t freshStart = state.freshStart;
    while (next < end && freshStart == 0 && !stopped) {
        results[next] = RunTask(state, options, tasks[next], freshStart, cancelled);
        freshStart = results[next].freshStartAfter;
        if (next >= begin) collect(results[next]);
        ++next;
    }
    next = std::max(next, begin);

    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> claim{next};
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = claim++) < end && !cancelled;) {
                TaskResult r = RunTask(state, options, tasks[i], 1, cancelled);
                const std::lock_guard lock(mutex);
                results[i] = std::move(r);
                finished.notify_all();
            }
        });
    }
    for (std::size_t i = next; i < end && !stopped; ++i) {
        std::unique_lock lock(mutex);
        while (!results[i].done) {
            finished.wait_for(lock, std::chrono::milliseconds(250));
            if (options.progress) ShowSplitProgress(i - begin, end - begin, seconds());
        }
        lock.unlock();
        collect(results[i]);
    }
    cancelled = true;
    workers.clear();
    if (options.progress) {
        ShowSplitProgress(end - begin, end - begin, seconds());
        std::fputc('\n', stderr);
    }
    state.solutionCount = printer.Count();
    outcome.complete = !stopped;
    return outcome;
}

}  // namespace zanthe::driver
