#include "driver/show.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "driver/census_output.h"
#include "driver/census_shard.h"
#include "driver/readable_text.h"
#include "driver/shard_reader.h"
#include "driver/stop_signals.h"
#include "engine/cube_check.h"
#include "engine/solution_text.h"

namespace zanthe::driver {

namespace {

// What a file of the program holds, told by its first line: a classes file
// (numbered, or the log of a resumable run; empty when a census found no
// class), a census shard, or anything else, which is read as a run's output.
enum class Kind { classes, classLog, censusShard, runOutput };

// `in` is back at its start afterwards.
Kind KindOf(std::istream& in) {
    // A line of a classes file or a census shard is far shorter than this.
    std::string line(kShardChunkBytes, '\0');
    in.read(line.data(), static_cast<std::streamsize>(line.size()));
    line.resize(static_cast<std::size_t>(in.gcount()));
    in.clear();
    in.seekg(0);
    if (line.empty()) return Kind::classes;
    line.resize(std::min(line.find('\n'), line.size()));
    if (LooksLikeCensusShard(line)) return Kind::censusShard;
    const nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
    if (value.is_object() && value.contains("stabiliser"))
        return value.contains("class") ? Kind::classes : Kind::classLog;
    return Kind::runOutput;
}

// The heading of a cube and its four layers.
std::string CubeText(const std::string& file, std::int64_t line, std::string_view what, std::int64_t number,
                     const CubeCells& cells) {
    return file + ":" + std::to_string(line) + ": " + std::string(what) + " " + std::to_string(number) +
           ", bound " + std::to_string(UpperBoundOf(cells)) + "\n" + LayersText(cells) + "\n";
}

std::string Stopped() { return "stopped by a signal"; }

// A classes file: ReadClassLines checks every class as a cube of its bound.
std::string ShowClasses(const std::string& file, std::istream& in, bool numbered, RunOutput& out) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<CubeClass> classes;
    if (std::string problem = ReadClassLines(text, numbered, classes); !problem.empty())
        return file + ":" + problem;
    std::int64_t line = 0;
    for (const CubeClass& c : classes) {
        if (StopSignals::StopSignal() != 0) return Stopped();
        ++line;
        out.Write(CubeText(file, line, "class", line, c.cells));
    }
    if (classes.empty()) out.Write(file + ": no cubes\n");
    return {};
}

std::string ShowCensusShard(const std::string& file, std::istream& in, RunOutput& out) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (const CensusShardReading reading = ReadCensusShard(text); !reading.shard)
        return file + ":" + reading.error;
    out.Write(file + ": no cubes\n");
    return {};
}

// A run's or a shard's output, read twice: first every cube is checked
// within the value range it needs, and that against the run's own bound,
// which the summary at the end gives; then each cube is checked within the
// run's range and written.
std::string ShowRunOutput(const std::string& file, std::istream& in, std::uint64_t fileBytes, RunOutput& out) {
    ShardSummary summary;
    std::optional<ShardSolution> widest;  // the cube that needs the largest bound
    const auto check = [&](const ShardSolution& s) {
        if (StopSignals::StopSignal() != 0) return Stopped();
        const std::int32_t needed = UpperBoundOf(s.cells);
        if (std::string fault = FindWrittenCubeFault(s.cells, 64 - needed, needed + 1); !fault.empty())
            return "solution " + std::to_string(s.number) + " fails its check: " + fault;
        if (!widest || needed > UpperBoundOf(widest->cells)) widest = s;
        return std::string();
    };
    if (std::string problem = ReadRunOutput(in, check, summary, fileBytes); !problem.empty())
        return file + ":" + problem;
    if (widest && UpperBoundOf(widest->cells) > summary.upperBound)
        return file + ":" + std::to_string(widest->line) + ": solution " + std::to_string(widest->number) +
               " fails its check: it needs the upper bound " + std::to_string(UpperBoundOf(widest->cells)) +
               ", the run's is " + std::to_string(summary.upperBound);
    if (!widest) {
        out.Write(file + ": no cubes\n");
        return {};
    }

    const std::int32_t upperBound = summary.upperBound;
    const auto write = [&](const ShardSolution& s) {
        if (StopSignals::StopSignal() != 0) return Stopped();
        if (std::string fault = FindWrittenCubeFault(s.cells, 64 - upperBound, upperBound + 1);
            !fault.empty())
            return "solution " + std::to_string(s.number) + " fails its check: " + fault;
        out.Write(CubeText(file, s.line, "solution", s.number, s.cells));
        return out.Failed() ? out.Problem() : std::string();
    };
    in.clear();
    in.seekg(0);
    ShardSummary again;
    if (std::string problem = ReadRunOutput(in, write, again, fileBytes); !problem.empty()) return file + ":" + problem;
    if (again != summary) return file + ":" + std::to_string(again.line) + ": changed while it was shown";
    return {};
}

std::string ShowFile(const std::string& name, RunOutput& out) {
    const std::string file = Printable(name);
    // Read twice, a file must stay where it is: a pipe would be empty the
    // second time (and opening one would wait for a writer), and reading a
    // device such as /dev/zero would never end.
    struct stat status;
    if (stat(name.c_str(), &status) != 0) return file + ": cannot be read (" + std::strerror(errno) + ")";
    if (!S_ISREG(status.st_mode))
        return file + ": not a regular file; --show reads its files twice, so save a pipe's output first";
    std::ifstream in(name, std::ios::binary);
    if (!in) return file + ": cannot be read";
    switch (KindOf(in)) {
        case Kind::classes:
            return ShowClasses(file, in, true, out);
        case Kind::classLog:
            return ShowClasses(file, in, false, out);
        case Kind::censusShard:
            return ShowCensusShard(file, in, out);
        case Kind::runOutput:
            break;
    }
    return ShowRunOutput(file, in, static_cast<std::uint64_t>(status.st_size), out);
}

}  // namespace

std::string ShowFiles(const std::vector<std::string>& files, RunOutput& out) {
    for (const std::string& file : files) {
        if (std::string problem = ShowFile(file, out); !problem.empty()) return problem;
        if (out.Failed()) return out.Problem();
    }
    return {};
}

}  // namespace zanthe::driver
