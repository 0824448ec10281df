#include "driver/checkpoint.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string_view>
#include <nlohmann/json.hpp>

#include "driver/readable_text.h"
#include "driver/run_records.h"
#include "engine/cube_model.h"

namespace zanthe::driver {

namespace {

using nlohmann::json;

// 3: with its checksum; 4: the start values as --start takes them (3 wrote
// them as an array of five numbers, which still reads back).
constexpr int kFormat = 4;
constexpr int kOldestFormat = 3;

// The resumed run adds its own work to the counts it carries on (solutions,
// values marked, working displays and the census's cubes, the largest of
// its counts): each below 2^62, years of every core, so that no sum wraps.
constexpr std::int64_t kMostCarried = (std::int64_t{1} << 62) - 1;

// The members a checkpoint has, each read by a checker that refuses what
// does not fit.
class Reader {
public:
    explicit Reader(const json& object) : object_(object) {}

    template <class Int>
    bool Integer(const char* name, Int& target, std::int64_t low, std::int64_t high) {
        const json* value = Find(name);
        if (value == nullptr) return false;
        if (value->is_number_unsigned() && value->get<std::uint64_t>() <= static_cast<std::uint64_t>(high) &&
            static_cast<std::int64_t>(value->get<std::uint64_t>()) >= low) {
            target = static_cast<Int>(value->get<std::uint64_t>());
            return true;
        }
        if (value->is_number_integer() && !value->is_number_unsigned() && value->get<std::int64_t>() >= low &&
            value->get<std::int64_t>() <= high) {
            target = static_cast<Int>(value->get<std::int64_t>());
            return true;
        }
        return Refuse(name,
                      "is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }

    bool Count(const char* name, std::uint64_t& target) {
        const json* value = Find(name);
        if (value == nullptr) return false;
        if (!value->is_number_unsigned()) return Refuse(name, "is not a count");
        target = value->get<std::uint64_t>();
        return true;
    }

    bool Boolean(const char* name, bool& target) {
        const json* value = Find(name);
        if (value == nullptr) return false;
        if (!value->is_boolean()) return Refuse(name, "is not true or false");
        target = value->get<bool>();
        return true;
    }

    bool Seconds(const char* name, double& target) {
        const json* value = Find(name);
        if (value == nullptr) return false;
        if (!value->is_number() || !(value->get<double>() >= 0) || value->get<double>() > kMostSeconds)
            return Refuse(name, "is not a time in seconds");
        target = value->get<double>();
        return true;
    }

    // null, or a whole number in range.
    bool OptionalInteger(const char* name, std::optional<std::int32_t>& target, std::int64_t low,
                         std::int64_t high) {
        const json* value = Find(name);
        if (value == nullptr) return false;
        if (value->is_null()) {
            target.reset();
            return true;
        }
        std::int32_t v = 0;
        if (!Integer(name, v, low, high)) return false;
        target = v;
        return true;
    }

    // null, or the start values "c04,c11,c10,c14,c09" (in format 3 five
    // numbers in that order, read as the text they stand for).
    bool Start(const char* name, std::optional<StartValues>& target, std::int32_t upperBound, int format) {
        const json* value = Find(name);
        if (value == nullptr) return false;
        if (value->is_null()) {
            target.reset();
            return true;
        }
        std::string text;
        if (value->is_string()) {
            text = value->get<std::string>();
        } else if (format == 3 && value->is_array()) {
            for (const json& v : *value) {
                if (!text.empty()) text += ',';
                text += v.dump();
            }
        } else {
            return Refuse(name, "is not null or the start values");
        }
        StartValues start;
        if (std::string problem = ReadStartValuesText(text, upperBound, Quoted(name, '"'), start);
            !problem.empty()) {
            if (error.empty()) error = problem;
            return false;
        }
        target = start;
        return true;
    }

    bool Refuse(const std::string& name, const std::string& what) {
        if (error.empty()) error = "\"" + name + "\" " + what;
        return false;
    }

    std::string error;

private:
    const json* Find(const char* name) {
        const auto it = object_.find(name);
        if (it == object_.end()) {
            Refuse(name, "is missing");
            return nullptr;
        }
        return &*it;
    }

    const json& object_;
};

}  // namespace

Checkpoint CheckpointOf(const RunSettings& settings) {
    Checkpoint c;
    c.upperBound = settings.upperBound;
    c.start = settings.start;
    c.shard = settings.shard;
    c.shards = settings.shards;
    c.json = settings.json;
    c.quiet = settings.quiet;
    c.census = settings.census;
    c.classes = settings.classes;
    return c;
}

std::string CheckpointText(const Checkpoint& c) {
    json start = nullptr;
    if (c.start) start = StartValuesText(*c.start);
    const json command = {{"upperBound", c.upperBound}, {"start", start},      {"shard", c.shard},
                          {"shards", c.shards},         {"json", c.json},      {"quiet", c.quiet},
                          {"census", c.census},         {"classes", c.classes}};
    json smallest = nullptr;
    if (c.smallestUpperBound) smallest = *c.smallestUpperBound;
    const json text = {{"checkpoint", kFormat},      {"command", command},
                       {"unitsDone", c.unitsDone},   {"units", c.units},
                       {"freshStart", c.freshStart}, {"outputBytes", c.outputBytes},
                       {"solutions", c.solutions},   {"smallestUpperBound", smallest},
                       {"marks", c.marks},           {"workingDisplays", c.workingDisplays},
                       {"seconds", c.seconds},       {"classesBytes", c.classesBytes}};
    json whole = text;
    whole["census"] = c.census ? json::parse(CensusObject(c.censusRows, c.upperBound)) : json(nullptr);
    whole["crc32"] = CheckpointChecksum(whole);
    return whole.dump() + "\n";
}

std::string CheckpointChecksum(const json& withoutChecksum) {
    const std::string text = withoutChecksum.dump();
    const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), text.size());
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08lx", static_cast<unsigned long>(crc));
    return digits;
}

CheckpointReading ReadCheckpoint(std::string_view text) {
    const json whole = json::parse(text.begin(), text.end(), nullptr, false);
    if (whole.is_discarded()) return {std::nullopt, "not valid JSON"};
    if (!whole.is_object()) return {std::nullopt, "not a JSON object"};
    Reader top(whole);
    std::int32_t format = 0;
    if (!top.Integer("checkpoint", format, kOldestFormat, kFormat)) return {std::nullopt, top.error};
    // Whatever changed a byte of its contents, a full disk, an editor or
    // another program, the checkpoint is not the one this program wrote.
    const auto checksum = whole.find("crc32");
    if (checksum == whole.end() || !checksum->is_string())
        return {std::nullopt, "\"crc32\" is missing: the checkpoint carries no checksum of its contents"};
    json contents = whole;
    contents.erase("crc32");
    if (checksum->get_ref<const std::string&>() != CheckpointChecksum(contents))
        return {std::nullopt, "\"crc32\" does not match its contents: the checkpoint was changed or damaged"};
    const auto command = whole.find("command");
    if (command == whole.end() || !command->is_object())
        return {std::nullopt, "\"command\" is not an object"};
    Checkpoint c;
    Reader cmd(*command);
    const bool commandRead =
        cmd.Integer("upperBound", c.upperBound, 1, 1000000) && cmd.Start("start", c.start, c.upperBound, format) &&
        cmd.Integer("shards", c.shards, 1, std::int64_t{1} << 40) &&
        cmd.Integer("shard", c.shard, 1, c.shards) && cmd.Boolean("json", c.json) &&
        cmd.Boolean("quiet", c.quiet) && cmd.Boolean("census", c.census) && cmd.Boolean("classes", c.classes);
    if (!commandRead) return {std::nullopt, "command: " + cmd.error};
    const bool read = top.Count("units", c.units) && top.Count("unitsDone", c.unitsDone) &&
                      top.Integer("freshStart", c.freshStart, 0, 1) &&
                      top.Count("outputBytes", c.outputBytes) &&
                      top.Integer("solutions", c.solutions, 0, kMostCarried) &&
                      top.OptionalInteger("smallestUpperBound", c.smallestUpperBound, 32, c.upperBound) &&
                      top.Integer("marks", c.marks, 0, kMostCarried) &&
                      top.Integer("workingDisplays", c.workingDisplays, 0, kMostCarried) &&
                      top.Seconds("seconds", c.seconds) && top.Count("classesBytes", c.classesBytes);
    if (!read) return {std::nullopt, top.error};
    const auto census = whole.find("census");
    if (census == whole.end()) return {std::nullopt, "\"census\" is missing"};
    if (c.census) {
        if (std::string problem = ReadCensusObject(*census, c.upperBound, c.censusRows); !problem.empty())
            return {std::nullopt, problem};
        std::uint64_t cubes = 0;
        for (const auto& [bound, row] : c.censusRows)
            if (__builtin_add_overflow(cubes, row.cubes, &cubes) || cubes > std::uint64_t{kMostCarried})
                return {std::nullopt, "the census counts more cubes than a resumed run can add to"};
    } else if (!census->is_null()) {
        return {std::nullopt, "a census in the checkpoint of a run without one"};
    }
    if (!c.classes && c.classesBytes != 0) return {std::nullopt, "\"classesBytes\" without a classes file"};
    if (c.unitsDone > c.units) return {std::nullopt, "\"unitsDone\" exceeds \"units\""};
    if ((c.solutions == 0) != !c.smallestUpperBound)
        return {std::nullopt, "\"smallestUpperBound\" does not fit the number of solutions"};
    return {c, {}};
}

std::string CommandDifference(const Checkpoint& checkpoint, const RunSettings& settings) {
    const Checkpoint wanted = CheckpointOf(settings);
    auto differs = [](const char* what) { return std::string("it belongs to a run with another ") + what; };
    if (checkpoint.upperBound != wanted.upperBound) return differs("upper bound");
    if (checkpoint.start != wanted.start) return differs("start");
    if (checkpoint.shard != wanted.shard || checkpoint.shards != wanted.shards) return differs("shard");
    if (checkpoint.json != wanted.json || checkpoint.quiet != wanted.quiet) return differs("output format");
    if (checkpoint.census != wanted.census || checkpoint.classes != wanted.classes)
        return differs("census or classes file");
    return {};
}

namespace {

// The output's last bytes before `bytes` (at most `longest` of them), or
// what is wrong with them: they must end in a line break.
std::string Tail(std::ifstream& in, std::uint64_t bytes, std::size_t longest, std::string& tail) {
    const std::uint64_t from = bytes > longest ? bytes - longest : 0;
    tail.assign(static_cast<std::size_t>(bytes - from), '\0');
    in.seekg(static_cast<std::streamoff>(from));
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (static_cast<std::size_t>(in.gcount()) != tail.size()) return "the output cannot be read";
    if (tail.back() != '\n') return "\"outputBytes\" does not end a line of the output";
    return {};
}

// What a resumed run must agree with about the output's last solution: its
// number, the smallest upper bound it reports (none where the text form
// does not show it) and the cells that place it in a work unit.
struct LastSolution {
    std::int64_t number = 0;
    std::optional<std::int64_t> bound;
    std::int32_t c04 = 0;
    std::int32_t c11 = 0;
};

// A JSON solution line.
bool ReadSolutionLine(const std::string& line, LastSolution& last) {
    const json value = json::parse(line, nullptr, false);
    if (!value.is_object()) return false;
    const auto n = value.find("solution"), b = value.find("smallestUpperBound"), cells = value.find("cells");
    if (n == value.end() || !n->is_number_integer() || b == value.end() || !b->is_number_integer() ||
        cells == value.end() || !cells->is_array() || cells->size() != 64 || !(*cells)[3].is_number_integer() ||
        !(*cells)[10].is_number_integer())
        return false;
    last.number = n->get<std::int64_t>();
    last.bound = b->get<std::int64_t>();
    last.c04 = (*cells)[3].get<std::int32_t>();
    last.c11 = (*cells)[10].get<std::int32_t>();
    return true;
}

// A solution as text, the last of `tail`: "solution no.: N", maybe with
// "    smallest upper bound: S", then the four rows of the four layers side
// by side, then an empty line.
bool ReadSolutionText(const std::string& tail, LastSolution& last) {
    const auto at = tail.rfind("solution no.: ");
    if (at == std::string::npos || !tail.ends_with("\n\n")) return false;
    const char* text = tail.c_str() + at;
    long long number = 0, bound = 0;
    int used = 0;
    if (std::sscanf(text, "solution no.: %lld%n", &number, &used) != 1) return false;
    text += used;
    if (std::sscanf(text, "    smallest upper bound: %lld%n", &bound, &used) == 1) {
        last.bound = bound;
        text += used;
    }
    if (*text != '\n') return false;
    CubeCells cells{};
    for (int row = 1; row <= 4; ++row)
        for (int layer = 1; layer <= 4; ++layer)
            for (int column = 1; column <= 4; ++column)
                if (std::sscanf(text, "%d%n", &cells[CellNumber(layer, row, column)], &used) != 1)
                    return false;
                else
                    text += used;
    if (std::string_view(text) != "\n\n") return false;
    last.number = number;
    last.c04 = cells[4];
    last.c11 = cells[11];
    return true;
}

}  // namespace

std::string RunDifference(const Checkpoint& c, const RunSettings& settings, const std::string& output,
                          const std::vector<WorkUnit>& runUnits, std::size_t firstUnit, std::size_t units,
                          std::size_t& emptyFrom) {
    emptyFrom = firstUnit + static_cast<std::size_t>(std::min<std::uint64_t>(c.unitsDone, units));
    if (c.units != units)
        return "\"units\" is " + std::to_string(c.units) + ", this run has " + std::to_string(units) +
               " work units";
    if (!c.start && c.freshStart != 1) return "\"freshStart\" is 0, but the run has no start values";
    if (c.start && c.unitsDone == 0 && c.freshStart != 0)
        return "\"freshStart\" is 1 before the first unit, which begins at the start values";
    // A solution is found only after the loop of c09 has begun, which ends
    // the start values' use.
    if (c.freshStart == 0 && c.solutions > 0)
        return "\"freshStart\" is 0, but the run has found solutions past the start values";
    std::ifstream in(output, std::ios::binary | std::ios::ate);
    if (!in) return "the output cannot be read";
    const auto size = static_cast<std::uint64_t>(in.tellg());
    if (size < c.outputBytes)
        return "\"outputBytes\" is " + std::to_string(c.outputBytes) + ", the output holds only " +
               std::to_string(size) + " bytes";
    // Nothing but solutions is written before the run ends.
    if (c.outputBytes == 0) {
        if (c.solutions != 0 && !settings.quiet)
            return "\"solutions\" is " + std::to_string(c.solutions) + ", the output holds none";
        // Every unit done is empty; while the start values may still be in
        // use, a unit run again alone would not begin where the run did.
        if (!settings.quiet && !c.start) emptyFrom = firstUnit;
        return {};
    }
    if (settings.quiet) return "\"outputBytes\" is not 0, but a quiet run writes only at its end";
    // A solution line is some 300 bytes, a solution as text 6 lines.
    std::string tail;
    if (std::string problem = Tail(in, c.outputBytes, 4096, tail); !problem.empty()) return problem;
    LastSolution last;
    if (settings.json) {
        tail.pop_back();
        if (!ReadSolutionLine(tail.substr(tail.rfind('\n') + 1), last))
            return "\"outputBytes\" does not end a solution of the output";
    } else if (!ReadSolutionText(tail, last)) {
        return "\"outputBytes\" does not end a solution of the output";
    }
    if (last.number != c.solutions)
        return "\"solutions\" is " + std::to_string(c.solutions) + ", the output's last solution is " +
               std::to_string(last.number);
    if (!c.smallestUpperBound || (last.bound && *last.bound != *c.smallestUpperBound))
        return "\"smallestUpperBound\" differs from the output's last solution's";
    // The last solution lies in one of the units done, else a resumed run
    // would write it again.
    const auto done = runUnits.begin() + static_cast<std::ptrdiff_t>(firstUnit + c.unitsDone);
    const auto lastUnit = std::find_if(runUnits.begin() + static_cast<std::ptrdiff_t>(firstUnit), done, [&](const WorkUnit& u) {
        return u.c04 == last.c04 && (!u.c11 || *u.c11 == last.c11);
    });
    if (lastUnit == done)
        return "\"unitsDone\" is " + std::to_string(c.unitsDone) +
               ", but the output's last solution lies in a later unit";
    // After a solution the start values are used up (freshStart is 1).
    emptyFrom = static_cast<std::size_t>(lastUnit - runUnits.begin()) + 1;
    return {};
}

}  // namespace zanthe::driver
