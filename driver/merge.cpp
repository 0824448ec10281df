#include "driver/merge.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <thread>

#include "driver/census_output.h"
#include "driver/census_shard.h"
#include "driver/readable_text.h"
#include "driver/shard_reader.h"
#include "driver/solution_output.h"
#include "driver/stop_signals.h"
#include "driver/work_units.h"
#include "engine/cube_check.h"
#include "engine/number_text.h"

namespace zanthe::driver {

namespace {

// Checks each cube of one shard as a single run checks a solution before it
// prints it, and follows the smallest upper bound the solutions report.
class CubeCheck {
public:
    explicit CubeCheck(std::int32_t upperBound) : upperBound_(upperBound) {}

    std::string operator()(const ShardSolution& s) {
        std::string fault = FindWrittenCubeFault(s.cells, 64 - upperBound_, upperBound_ + 1);
        const std::int32_t needed = UpperBoundOf(s.cells);
        if (fault.empty()) {
            smallest_ = std::min(smallest_.value_or(needed), needed);
            if (s.smallestUpperBound != *smallest_)
                fault = "it reports the smallest upper bound " + std::to_string(s.smallestUpperBound) +
                        ", the shard's solutions so far reach " + std::to_string(*smallest_);
        }
        if (!fault.empty()) return "solution " + std::to_string(s.number) + " fails its check: " + fault;
        if (needed > largest_) {
            largest_ = needed;
            largestAt_ = s;
        }
        return {};
    }

    std::optional<std::int32_t> Smallest() const { return smallest_; }
    // The solution that needs the largest upper bound, and that bound.
    std::int32_t Largest() const { return largest_; }
    const ShardSolution& LargestAt() const { return largestAt_; }

private:
    std::int32_t upperBound_;
    std::optional<std::int32_t> smallest_;
    std::int32_t largest_ = std::numeric_limits<std::int32_t>::min();
    ShardSolution largestAt_{};
};

// Where a value comes in the loop of levels 6 to 0: x, 65 - x, x + 1, ...
// up to 33 (NextLoopValue's order).
constexpr std::int32_t LoopRank(std::int32_t v) { return v <= 32 ? 2 * v : 2 * (65 - v) + 1; }

// A cube's place in the enumeration's order: c04, then the ranks of the
// loop cells of levels 6 to 0.
using OrderKey = std::array<std::int32_t, kLevelCount>;
OrderKey OrderOf(const CubeCells& cells) {
    OrderKey key{};
    key[0] = cells[kLoopCell[kOuterLevel]];
    for (int level = kOuterLevel - 1; level >= 0; --level)
        key[kOuterLevel - level] = LoopRank(cells[kLoopCell[level]]);
    return key;
}

// The work unit a cube belongs to, compared in the order of the units:
// c04 and the rank of c11 (none for units of a whole value of c04).
using UnitKey = std::pair<std::int32_t, std::int32_t>;

// The first cube of a shard met under each work unit, in order.
struct UnitEntry {
    UnitKey unit;
    std::int64_t line;
    std::int64_t number;
    std::int32_t c11;
};

// Follows the cubes of one shard file: each must come after the one before
// it in the enumeration's order, so that none is there twice.
class OrderCheck {
public:
    std::string operator()(const ShardSolution& s) {
        const OrderKey key = OrderOf(s.cells);
        if (!entries.empty() && !(key > last_))
            return "solution " + std::to_string(s.number) +
                   " does not come after the solution before it in the enumeration's order";
        last_ = key;
        const UnitKey unit{key[0], key[1]};
        if (entries.empty() || entries.back().unit != unit)
            entries.push_back({unit, s.line, s.number, s.cells[kLoopCell[kOuterLevel - 1]]});
        return {};
    }

    std::vector<UnitEntry> entries;

private:
    OrderKey last_{};
};

struct Shard {
    std::string file;
    ShardSummary summary;
    std::vector<UnitEntry> units;  // the units its cubes lie in
    std::uint64_t bytes = 0;       // its size at the first reading
};

// A merge reads each cube shard twice and stops at a signal: a pipe, a
// device or a folder named as a shard is refused before it is opened
// (opening a pipe would wait for a writer, and reading /dev/zero never
// ends).
// `bytes`, if given, becomes the file's size.
std::string NotAFileProblem(const std::string& file, std::uint64_t* bytes = nullptr) {
    struct stat status;
    if (stat(file.c_str(), &status) != 0) return Printable(file) + ": cannot be read (" + std::strerror(errno) + ")";
    if (!S_ISREG(status.st_mode)) return Printable(file) + ": not a regular file, as a shard's output is";
    if (bytes != nullptr) *bytes = static_cast<std::uint64_t>(status.st_size);
    return {};
}

// Reads one shard file through, no further than its first `bytes`, giving
// each solution to `take`; returns an empty string or "FILE:LINE: what is
// wrong". A stop signal ends the reading.
std::string ReadShardFile(const std::string& file, const TakeSolution& take, ShardSummary& summary,
                          std::uint64_t bytes) {
    if (std::string problem = NotAFileProblem(file); !problem.empty()) return problem;
    std::ifstream in(file, std::ios::binary);
    if (!in) return Printable(file) + ": cannot be read";
    auto takeUntilStopped = [&](const ShardSolution& s) {
        if (StopSignals::StopSignal() != 0) return std::string("stopped by a signal");
        return take(s);
    };
    if (std::string problem = ReadShard(in, takeUntilStopped, summary, bytes); !problem.empty())
        return Printable(file) + ":" + problem;
    return {};
}

// The first reading: the whole file is checked, nothing is kept but its
// summary and the first cube under each work unit, so that a wrong set is
// refused before anything is printed. Its size now is all of it that either
// reading takes: a shard that another program appends to is refused.
std::string CheckShardFile(const std::string& file, ShardSummary& summary, std::vector<UnitEntry>& units,
                           std::uint64_t& bytes) {
    CubeCheck check(kMaxUpperBound);  // the run's bound is known only at the summary
    OrderCheck order;
    auto take = [&](const ShardSolution& s) {
        std::string problem = check(s);
        return problem.empty() ? order(s) : problem;
    };
    if (std::string problem = NotAFileProblem(file, &bytes); !problem.empty()) return problem;
    if (std::string problem = ReadShardFile(file, take, summary, bytes); !problem.empty()) return problem;
    units = std::move(order.entries);
    const std::string at = Printable(file) + ":" + std::to_string(summary.line) + ": ";
    if (check.Largest() > summary.upperBound)
        return Printable(file) + ":" + std::to_string(check.LargestAt().line) + ": solution " +
               std::to_string(check.LargestAt().number) + " fails its check: it needs the upper bound " +
               std::to_string(check.Largest()) + ", the run's is " + std::to_string(summary.upperBound);
    if (summary.smallestUpperBound != check.Smallest())
        return at + "the summary's smallest upper bound differs from the one its solutions reach";
    if (!summary.complete) return at + "shard " + std::to_string(summary.shard) + " did not run to its end";
    return {};
}

// Every cube of a shard lies in one of its shard's work units: the slice of
// the run's units that the same run with --shard K/N runs. So no cube can
// be counted twice, nor a shard stand in for another.
std::string CheckSlices(const std::vector<Shard>& shards) {
    const ShardSummary& run = shards.front().summary;
    SearchState state;
    PrepareSearchState(state, run.upperBound, run.start ? &*run.start : nullptr);
    const std::vector<WorkUnit> units = WorkUnitsOf(state);
    const std::vector<double> work = ExpectedWork(state, units);
    if (work.size() != units.size()) return "stopped by a signal";
    auto keyOf = [](const WorkUnit& u) { return UnitKey{u.c04, u.c11 ? LoopRank(*u.c11) : 0}; };
    for (const Shard& shard : shards) {
        const auto [first, end] = ShardUnits(work, shard.summary.shard, shard.summary.shards);
        if (shard.summary.slice != ShardSlice{first, end, units.size()})
            return Printable(shard.file) + ":" + std::to_string(shard.summary.line) + ": shard " +
                   std::to_string(shard.summary.shard) + " ran work units " + std::to_string(shard.summary.slice.first) +
                   " ... " + std::to_string(shard.summary.slice.end) + " of " + std::to_string(shard.summary.slice.of) +
                   ", its slice of the run is " + std::to_string(first) + " ... " + std::to_string(end) + " of " +
                   std::to_string(units.size());
        for (const UnitEntry& e : shard.units) {
            const UnitKey unit = units.front().c11 ? e.unit : UnitKey{e.unit.first, 0};
            if (first < end && unit >= keyOf(units[first]) && unit <= keyOf(units[end - 1])) continue;
            std::string where = "c04 = " + std::to_string(e.unit.first);
            if (units.front().c11) where += ", c11 = " + std::to_string(e.c11);
            return Printable(shard.file) + ":" + std::to_string(e.line) + ": solution " + std::to_string(e.number) +
                   " lies outside shard " + std::to_string(shard.summary.shard) + "'s slice: " + where +
                   " is not one of its work units";
        }
    }
    return {};
}

}  // namespace

std::string MergeShards(const std::vector<std::string>& files, RunOutput& out, Census* census) {
    // The first reading takes the files on as many threads as the machine
    // has cores; a problem is told for the first file given that has one.
    std::vector<Shard> shards(files.size());
    std::vector<std::string> problems(files.size());
    std::atomic<std::size_t> next = 0;
    auto checkFiles = [&] {
        for (std::size_t i; (i = next++) < files.size();) {
            shards[i].file = files[i];
            problems[i] = CheckShardFile(files[i], shards[i].summary, shards[i].units, shards[i].bytes);
        }
    };
    {
        const std::size_t threads =
            std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), files.size());
        std::vector<std::jthread> helpers;
        for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(checkFiles);
        checkFiles();
    }
    for (const std::string& problem : problems)
        if (!problem.empty()) return problem;

    const ShardSummary& first = shards.front().summary;
    std::map<std::int64_t, const Shard*> byNumber;
    // The whole run's summary, made before anything is printed.
    RunSummary run{first.upperBound, 0, std::nullopt, 0, 0, 0, true};
    for (const Shard& s : shards) {
        if (s.summary.shards != first.shards || s.summary.upperBound != first.upperBound ||
            s.summary.start != first.start)
            return Printable(s.file) + " belongs to another run than " + Printable(shards.front().file) +
                   " (shards, upper bound or start values differ)";
        if (const auto [it, fresh] = byNumber.emplace(s.summary.shard, &s); !fresh)
            return "shard " + std::to_string(s.summary.shard) + " is given twice: " + it->second->file +
                   " and " + s.file;
        if (std::string problem = AddShardSummary(run, s.summary, std::numeric_limits<std::int64_t>::max());
            !problem.empty())
            return problem;
    }
    std::string missing;
    for (std::int64_t k = 1; k <= first.shards && missing.size() < 200; ++k)
        if (!byNumber.count(k)) missing += (missing.empty() ? "" : ", ") + std::to_string(k);
    if (!missing.empty()) return "shards missing of " + std::to_string(first.shards) + ": " + missing;
    if (census != nullptr && first.start)
        return "--census counts only complete runs, and these shards ran from the start values " +
               StartValuesText(*first.start);
    if (std::string problem = CheckSlices(shards); !problem.empty()) return problem;

    // The second reading prints, checking every cube once more against the
    // run's bound: a file changed since the first reading is refused too.
    // Each shard's solutions are numbered after those of the shards before.
    std::int64_t before = 0;
    std::optional<std::int32_t> smallest;
    // The lines go out in blocks of a megabyte: one write each, where a
    // line at a time would cost a system call every few kilobytes.
    std::string block;
    auto put = [&](const std::string& line) {
        block += line;
        if (block.size() >= kShardChunkBytes) {
            out.Write(block);
            block.clear();
        }
    };
    for (const auto& [k, shard] : byNumber) {
        CubeCheck check(first.upperBound);
        auto print = [&](const ShardSolution& s) {
            std::string problem = check(s);
            if (problem.empty()) {
                const std::int32_t bound = UpperBoundOf(s.cells);
                smallest = std::min(smallest.value_or(bound), bound);
                put(SolutionJson({before + s.number, *smallest, s.cells}));
                if (census != nullptr) census->Add(s.cells);
            }
            return problem;
        };
        ShardSummary again;
        std::string problem = ReadShardFile(shard->file, print, again, shard->bytes);
        if (problem.empty() && again != shard->summary) problem = Printable(shard->file) + ": its summary";
        if (!problem.empty()) return problem + " (the file changed while it was merged)";
        before += shard->summary.solutions;
    }
    if (census != nullptr) put(CensusJson(*census, first.upperBound));
    put(SummaryJson(run));
    out.Write(block);
    return {};
}

namespace {

// What two runs of one census shard may differ in: nothing but their time.
std::string Disagreement(const CensusShard& a, const CensusShard& b) {
    if (a.slice != b.slice) return "their work units differ";
    for (std::int32_t m = kSmallestCubeBound; m <= a.upperBound; ++m) {
        const auto rowA = a.rows.find(m), rowB = b.rows.find(m);
        const CensusRow x = rowA == a.rows.end() ? CensusRow{} : rowA->second;
        const CensusRow y = rowB == b.rows.end() ? CensusRow{} : rowB->second;
        if (x == y) continue;
        const std::string at = "at bound " + std::to_string(m) + ", ";
        if (x.leaderDigest != y.leaderDigest) return at + "the digests of their class leaders differ";
        return at + "their counts differ (classes " + std::to_string(x.allClasses) + " against " +
               std::to_string(y.allClasses) + ", line classes " + std::to_string(x.classes) + " against " +
               std::to_string(y.classes) + ", solutions " + std::to_string(x.solutions) + " against " +
               std::to_string(y.solutions) + ")";
    }
    if (a.summary.solutions != b.summary.solutions || a.summary.marks != b.summary.marks ||
        a.summary.workingDisplays != b.summary.workingDisplays)
        return "their summaries count differently";
    return {};
}

// "1, 3-5, 8": shard numbers, runs of consecutive ones as ranges.
std::string NumberList(const std::vector<std::int64_t>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        text += (text.empty() ? "" : ", ") + std::to_string(numbers[i]);
        if (j > i) text.append(1, '-').append(std::to_string(numbers[j]));
        i = j + 1;
    }
    return text.empty() ? "none" : text;
}

}  // namespace

std::string AddShardSummary(RunSummary& run, const RunSummary& shard, std::int64_t mostSolutions) {
    RunSummary sum = run;
    if (__builtin_add_overflow(sum.solutions, shard.solutions, &sum.solutions) || sum.solutions > mostSolutions)
        return "more solutions than one run can count";
    if (__builtin_add_overflow(sum.marks, shard.marks, &sum.marks) ||
        __builtin_add_overflow(sum.workingDisplays, shard.workingDisplays, &sum.workingDisplays))
        return "more values marked or working displays than a count holds";
    // Each time is at most kMostSeconds: any number of them add up to a
    // finite sum.
    sum.seconds += shard.seconds;
    if (shard.smallestUpperBound)
        sum.smallestUpperBound = std::min(sum.smallestUpperBound.value_or(*shard.smallestUpperBound), *shard.smallestUpperBound);
    run = sum;
    return {};
}

bool IsCensusShardFile(const std::string& file) {
    if (!NotAFileProblem(file).empty()) return false;
    std::ifstream in(file, std::ios::binary);
    char start[64] = {};
    in.read(start, sizeof start);
    return LooksLikeCensusShard(std::string_view(start, static_cast<std::size_t>(in.gcount())));
}

std::string MergeCensusShards(const std::vector<std::string>& files, const std::vector<std::string>& replicas,
                              RunOutput& out, std::string& report) {
    struct Read {
        std::string file;
        CensusShard shard;
    };
    std::vector<Read> all;
    for (const std::string& file : files) all.push_back({file, {}});
    for (const std::string& file : replicas) all.push_back({file, {}});
    // A census shard is a few kilobytes: no more than this is read of one.
    constexpr std::size_t kMostBytes = std::size_t{1} << 24;
    for (Read& r : all) {
        if (StopSignals::StopSignal() != 0) return "stopped by a signal";
        if (std::string problem = NotAFileProblem(r.file); !problem.empty()) return problem;
        std::ifstream in(r.file, std::ios::binary);
        if (!in) return Printable(r.file) + ": cannot be read";
        std::string text(kMostBytes + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMostBytes) return Printable(r.file) + ": too long for a census shard";
        CensusShardReading reading = ReadCensusShard(text);
        if (!reading.shard) return Printable(r.file) + ":" + reading.error;
        r.shard = std::move(*reading.shard);
    }
    const CensusShard& first = all.front().shard;
    // Each shard's runs, told apart by their identity: a file with the id of
    // one already read is a copy of that run (or the same file twice) and
    // counts once; a second run must agree with the first in every count.
    std::map<std::int64_t, std::vector<const Read*>> byNumber;
    std::vector<std::string> copies;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Read& r = all[i];
        const CensusShard& s = r.shard;
        if (s.upperBound != first.upperBound || s.shards != first.shards || s.slice.of != first.slice.of)
            return Printable(r.file) + " belongs to another run than " + Printable(all.front().file) +
                   " (upper bound, shards or work units differ)";
        if (!s.summary.complete)
            return Printable(r.file) + ": shard " + std::to_string(s.shard) + " did not run to its end";
        auto& runs = byNumber[s.shard];
        if (i >= files.size() && runs.empty())
            return Printable(r.file) + ": a second run of shard " + std::to_string(s.shard) +
                   ", which is not among the shards merged";
        const auto same = std::find_if(runs.begin(), runs.end(), [&](const Read* o) { return o->shard.run == s.run; });
        const Read* compared = same != runs.end() ? *same : runs.empty() ? nullptr : runs.front();
        // A copy that differs from its run was changed since.
        if (compared != nullptr)
            if (const std::string why = Disagreement(compared->shard, s); !why.empty())
                return "shard " + std::to_string(s.shard) + ": " + Printable(compared->file) + " and " +
                       Printable(r.file) + " disagree: " + why;
        if (same != runs.end())
            copies.push_back(Printable(r.file) + " (of " + Printable((*same)->file) + ")");
        else
            runs.push_back(&r);
    }
    std::vector<std::int64_t> missing, twice, once;
    for (std::int64_t k = 1; k <= first.shards && missing.size() < 50; ++k) {
        const auto it = byNumber.find(k);
        if (it == byNumber.end())
            missing.push_back(k);
        else
            (it->second.size() > 1 ? twice : once).push_back(k);
    }
    if (!missing.empty())
        return "shards missing of " + std::to_string(first.shards) + ": " + NumberList(missing);
    // The slices are worked out again from the run, as the shards' runs
    // work them out.
    SearchState state;
    PrepareSearchState(state, first.upperBound, nullptr);
    const std::vector<WorkUnit> units = WorkUnitsOf(state);
    if (units.size() != first.slice.of)
        return Printable(all.front().file) + ": the run counts " + std::to_string(first.slice.of) +
               " work units, the run with upper bound " + std::to_string(first.upperBound) + " has " +
               std::to_string(units.size());
    const std::vector<double> work = ExpectedWork(state, units);
    if (work.size() != units.size()) return "stopped by a signal";
    for (const auto& [k, runs] : byNumber) {
        const CensusShard& s = runs.front()->shard;
        const auto [slicesFirst, slicesEnd] = ShardUnits(work, k, first.shards);
        if (s.slice.first != slicesFirst || s.slice.end != slicesEnd)
            return Printable(runs.front()->file) + ": shard " + std::to_string(k) + " holds work units " +
                   std::to_string(s.slice.first) + " ... " + std::to_string(s.slice.end) + ", its slice is " +
                   std::to_string(slicesFirst) + " ... " + std::to_string(slicesEnd);
    }

    Census census;
    RunSummary run{first.upperBound, 0, std::nullopt, 0, 0, 0, true};
    for (const auto& [k, runs] : byNumber) {
        const CensusShard& s = runs.front()->shard;
        for (const auto& [bound, row] : s.rows) census.AddRow(bound, row);
        // Four cubes a solution: the census's cube counts must not wrap.
        if (std::string problem = AddShardSummary(run, s.summary, static_cast<std::int64_t>(UINT64_MAX / 4));
            !problem.empty())
            return problem;
    }
    if (!replicas.empty() || !twice.empty() || !copies.empty())
        report = "run twice and compared: shards " + NumberList(twice) + " (" + std::to_string(twice.size()) +
                 " of " + std::to_string(first.shards) + "); run once: " + NumberList(once);
    if (!copies.empty()) {
        report += "; copies of a run already read, compared with nothing:";
        for (const std::string& copy : copies) report += " " + copy;
    }
    out.Write(CensusJson(census, first.upperBound) + SummaryJson(run));
    return {};
}

}  // namespace zanthe::driver
