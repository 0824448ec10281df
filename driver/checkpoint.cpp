#include "driver/checkpoint.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace zanthe::driver {

namespace {

using nlohmann::json;

constexpr int kFormat = 2;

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
        if (!value->is_number() || !(value->get<double>() >= 0) || value->get<double>() > 1e12)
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

    // null, or the five start values c04, c11, c10, c14, c09.
    bool Start(const char* name, std::optional<StartValues>& target, std::int32_t upperBound) {
        const json* value = Find(name);
        if (value == nullptr) return false;
        if (value->is_null()) {
            target.reset();
            return true;
        }
        if (!value->is_array() || value->size() != 5) return Refuse(name, "is not null or five start values");
        StartValues start;
        std::int32_t* const cells[] = {&start.c04, &start.c11, &start.c10, &start.c14, &start.c09};
        for (std::size_t i = 0; i < 5; ++i) {
            const json& v = (*value)[i];
            if (!v.is_number_integer() || v.get<std::int64_t>() < 64 - upperBound ||
                v.get<std::int64_t>() > upperBound + 1)
                return Refuse(name, "holds a value outside " + std::to_string(64 - upperBound) + " ... " +
                                        std::to_string(upperBound + 1));
            *cells[i] = static_cast<std::int32_t>(v.get<std::int64_t>());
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

std::string SystemProblem(const std::string& path, const char* what) {
    return path + ": " + what + " (" + std::strerror(errno) + ")";
}

}  // namespace

Checkpoint CheckpointOf(const Options& options) {
    Checkpoint c;
    c.upperBound = options.upperBound;
    c.start = options.start;
    c.shard = options.shard;
    c.shards = options.shards;
    c.json = options.json;
    c.quiet = options.quiet;
    c.census = options.census;
    c.classes = options.classesFile.has_value();
    return c;
}

std::string CheckpointText(const Checkpoint& c) {
    json start = nullptr;
    if (c.start) start = {c.start->c04, c.start->c11, c.start->c10, c.start->c14, c.start->c09};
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
    return whole.dump() + "\n";
}

CheckpointReading ReadCheckpoint(std::string_view text) {
    const json whole = json::parse(text.begin(), text.end(), nullptr, false);
    if (whole.is_discarded()) return {std::nullopt, "not valid JSON"};
    if (!whole.is_object()) return {std::nullopt, "not a JSON object"};
    Reader top(whole);
    std::int32_t format = 0;
    if (!top.Integer("checkpoint", format, kFormat, kFormat)) return {std::nullopt, top.error};
    const auto command = whole.find("command");
    if (command == whole.end() || !command->is_object())
        return {std::nullopt, "\"command\" is not an object"};
    Checkpoint c;
    Reader cmd(*command);
    const bool commandRead =
        cmd.Integer("upperBound", c.upperBound, 1, 1000000) && cmd.Start("start", c.start, c.upperBound) &&
        cmd.Integer("shards", c.shards, 1, std::int64_t{1} << 40) &&
        cmd.Integer("shard", c.shard, 1, c.shards) && cmd.Boolean("json", c.json) &&
        cmd.Boolean("quiet", c.quiet) && cmd.Boolean("census", c.census) && cmd.Boolean("classes", c.classes);
    if (!commandRead) return {std::nullopt, "command: " + cmd.error};
    const bool read = top.Count("units", c.units) && top.Count("unitsDone", c.unitsDone) &&
                      top.Integer("freshStart", c.freshStart, 0, 1) &&
                      top.Count("outputBytes", c.outputBytes) &&
                      top.Integer("solutions", c.solutions, 0, INT64_MAX) &&
                      top.OptionalInteger("smallestUpperBound", c.smallestUpperBound, 32, c.upperBound) &&
                      top.Count("marks", c.marks) && top.Count("workingDisplays", c.workingDisplays) &&
                      top.Seconds("seconds", c.seconds) && top.Count("classesBytes", c.classesBytes);
    if (!read) return {std::nullopt, top.error};
    const auto census = whole.find("census");
    if (census == whole.end()) return {std::nullopt, "\"census\" is missing"};
    if (c.census) {
        if (std::string problem = ReadCensusObject(*census, c.upperBound, c.censusRows); !problem.empty())
            return {std::nullopt, problem};
    } else if (!census->is_null()) {
        return {std::nullopt, "a census in the checkpoint of a run without one"};
    }
    if (!c.classes && c.classesBytes != 0) return {std::nullopt, "\"classesBytes\" without a classes file"};
    if (c.unitsDone > c.units) return {std::nullopt, "\"unitsDone\" exceeds \"units\""};
    if ((c.solutions == 0) != !c.smallestUpperBound)
        return {std::nullopt, "\"smallestUpperBound\" does not fit the number of solutions"};
    return {c, {}};
}

std::string CommandDifference(const Checkpoint& checkpoint, const Options& options) {
    const Checkpoint wanted = CheckpointOf(options);
    auto differs = [](const char* what) { return std::string("it belongs to a run with another ") + what; };
    if (checkpoint.upperBound != wanted.upperBound) return differs("upper bound");
    if (checkpoint.start != wanted.start) return differs("start");
    if (checkpoint.shard != wanted.shard || checkpoint.shards != wanted.shards) return differs("shard");
    if (checkpoint.json != wanted.json || checkpoint.quiet != wanted.quiet) return differs("output format");
    if (checkpoint.census != wanted.census || checkpoint.classes != wanted.classes)
        return differs("census or classes file");
    return {};
}

std::string ReplaceFile(const std::string& path, std::string_view text) {
    const std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    // A fresh name beside the file, created with the permissions the umask
    // leaves, as the output's are: mkstemp would make it readable by its
    // owner only.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = path + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return SystemProblem(path, "no temporary file can be made beside it");
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<std::size_t>(n);
    }
    written = written && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string problem = SystemProblem(path, "cannot be replaced");
        unlink(temporary.c_str());
        return problem;
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

}  // namespace zanthe::driver
