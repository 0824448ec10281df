#include "driver/merge.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <limits>
#include <map>
#include <thread>

#include "driver/census_output.h"
#include "driver/shard_reader.h"
#include "driver/solution_output.h"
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

struct Shard {
    std::string file;
    ShardSummary summary;
};

// Reads one shard file through, giving each solution to `take`; returns an
// empty string or "FILE:LINE: what is wrong".
std::string ReadShardFile(const std::string& file, const TakeSolution& take, ShardSummary& summary) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return file + ": cannot be read";
    if (std::string problem = ReadShard(in, take, summary); !problem.empty()) return file + ":" + problem;
    return {};
}

// The first reading: the whole file is checked, nothing is kept but its
// summary, so that a wrong set is refused before anything is printed.
std::string CheckShardFile(const std::string& file, ShardSummary& summary) {
    CubeCheck check(kMaxUpperBound);  // the run's bound is known only at the summary
    if (std::string problem = ReadShardFile(file, std::ref(check), summary); !problem.empty()) return problem;
    const std::string at = file + ":" + std::to_string(summary.line) + ": ";
    if (check.Largest() > summary.upperBound)
        return file + ":" + std::to_string(check.LargestAt().line) + ": solution " +
               std::to_string(check.LargestAt().number) + " fails its check: it needs the upper bound " +
               std::to_string(check.Largest()) + ", the run's is " + std::to_string(summary.upperBound);
    if (summary.smallestUpperBound != check.Smallest())
        return at + "the summary's smallest upper bound differs from the one its solutions reach";
    if (!summary.complete) return at + "shard " + std::to_string(summary.shard) + " did not run to its end";
    return {};
}

}  // namespace

std::string MergeShards(const std::vector<std::string>& files, std::ostream& out, Census* census) {
    // The first reading takes the files on as many threads as the machine
    // has cores; a problem is told for the first file given that has one.
    std::vector<Shard> shards(files.size());
    std::vector<std::string> problems(files.size());
    std::atomic<std::size_t> next = 0;
    auto checkFiles = [&] {
        for (std::size_t i; (i = next++) < files.size();) {
            shards[i].file = files[i];
            problems[i] = CheckShardFile(files[i], shards[i].summary);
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
    std::int64_t solutions = 0;
    for (const Shard& s : shards) {
        if (s.summary.shards != first.shards || s.summary.upperBound != first.upperBound ||
            s.summary.start != first.start)
            return s.file + " belongs to another run than " + shards.front().file +
                   " (shards, upper bound or start values differ)";
        if (const auto [it, fresh] = byNumber.emplace(s.summary.shard, &s); !fresh)
            return "shard " + std::to_string(s.summary.shard) + " is given twice: " + it->second->file +
                   " and " + s.file;
        solutions += s.summary.solutions;
    }
    std::string missing;
    for (std::int64_t k = 1; k <= first.shards && missing.size() < 200; ++k)
        if (!byNumber.count(k)) missing += (missing.empty() ? "" : ", ") + std::to_string(k);
    if (!missing.empty()) return "shards missing of " + std::to_string(first.shards) + ": " + missing;
    if (solutions > std::numeric_limits<std::int32_t>::max()) return "more solutions than one run can number";
    if (census != nullptr && first.start)
        return "--census counts only complete runs, and these shards ran from the start values " +
               *first.start;

    // The second reading prints, checking every cube once more against the
    // run's bound: a file changed since the first reading is refused too.
    RunView run{first.upperBound, 0, std::nullopt, 0, 0, 0, true};
    // The lines go out in blocks of a megabyte: one write each, where a
    // line at a time would cost a system call every few kilobytes.
    std::string block;
    auto put = [&](const std::string& line) {
        block += line;
        if (block.size() >= kShardChunkBytes) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    };
    for (const auto& [k, shard] : byNumber) {
        CubeCheck check(first.upperBound);
        auto print = [&](const ShardSolution& s) {
            std::string problem = check(s);
            if (problem.empty()) {
                const std::int32_t bound = UpperBoundOf(s.cells);
                run.smallestUpperBound = std::min(run.smallestUpperBound.value_or(bound), bound);
                put(SolutionJson(
                    {static_cast<std::int32_t>(++run.solutions), *run.smallestUpperBound, s.cells}));
                if (census != nullptr) census->Add(s.cells);
            }
            return problem;
        };
        ShardSummary again;
        std::string problem = ReadShardFile(shard->file, print, again);
        if (problem.empty() && again != shard->summary) problem = shard->file + ": its summary";
        if (!problem.empty()) return problem + " (the file changed while it was merged)";
        run.marks += shard->summary.marks;
        run.workingDisplays += shard->summary.workingDisplays;
        run.seconds += shard->summary.seconds;
    }
    if (census != nullptr) put(CensusJson(*census, first.upperBound));
    put(SummaryJson(run));
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    return {};
}

}  // namespace zanthe::driver
