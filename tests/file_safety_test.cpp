// What the driver's files must survive: two runs on one checkpoint, a merge
// that is refused, stopped or killed, a damaged or forged checkpoint or
// shard, a full disk, a reader that goes away, paths that are links,
// devices or pipes. One table row per case: the files before, the command,
// the exit status, a word of the message and the files after.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "driver/checkpoint.h"
#include "run_driver.h"

namespace zanthe::driver {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Folder() { return ::testing::TempDir() + "zanthe-files-" + std::to_string(getpid()); }

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// "{dir}" in a command stands for the case's folder.
std::string InDir(std::string text, const std::string& dir) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
    return text;
}

// A checkpoint changed as a careless user or a forger would, and given the
// checksum of its new contents, so that the checks behind the checksum are
// what must refuse it.
void Forge(const std::string& path, const std::function<void(nlohmann::json&)>& change, bool reseal = true) {
    nlohmann::json value = nlohmann::json::parse(ReadFile(path));
    change(value);
    if (reseal) {
        value.erase("crc32");
        value["crc32"] = CheckpointChecksum(value);
    }
    Write(path, value.dump() + "\n");
}

// A census shard changed line by line: its first line, its census and its
// summary, each as JSON.
auto ForgedCensus(const std::string& file, std::function<void(nlohmann::json& header, nlohmann::json& census,
                                                              nlohmann::json& summary)> change) {
    return [file, change](const std::string& dir) {
        std::istringstream in(ReadFile(dir + "/" + file));
        nlohmann::json lines[3];
        for (nlohmann::json& line : lines) {
            std::string text;
            std::getline(in, text);
            line = nlohmann::json::parse(text);
        }
        change(lines[0]["censusShard"], lines[1]["census"], lines[2]["summary"]);
        Write(dir + "/" + file, lines[0].dump() + "\n" + lines[1].dump() + "\n" + lines[2].dump() + "\n");
    };
}

// A census row under the names of older files, which --merge still reads:
// "classes" there are the line classes, "allClasses" the classes.
nlohmann::json WithOldNames(const nlohmann::json& row) {
    static const std::map<std::string, std::string> kOld = {
        {"classes", "allClasses"},           {"symmetricClasses", "allSymmetricClasses"},
        {"lineClasses", "classes"},          {"symmetricLineClasses", "symmetricClasses"},
        {"lineStabilisers", "stabilisers"}};
    nlohmann::json old = nlohmann::json::object();
    for (const auto& [name, value] : row.items()) old[kOld.contains(name) ? kOld.at(name) : name] = value;
    return old;
}

auto OldCensusNames(const std::string& file) {
    return ForgedCensus(file, [](nlohmann::json&, nlohmann::json& census, nlohmann::json&) {
        for (nlohmann::json& row : census["bounds"]) row = WithOldNames(row);
        census["total"] = WithOldNames(census["total"]);
    });
}

// A cube shard's summary changed: `from` replaced by `to` in its last line.
auto ForgedSummary(const std::string& file, const std::string& from, const std::string& to) {
    return [file, from, to](const std::string& dir) {
        std::string text = ReadFile(dir + "/" + file);
        const auto at = text.rfind(from);
        ASSERT_NE(at, std::string::npos) << from;
        Write(dir + "/" + file, text.replace(at, from.size(), to));
    };
}

// The id of a process that has ended.
pid_t EndedProcess() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

// A run from start values, with its checkpoint.
const std::string kFromStart =
    "-u 59 --no-reduce --json --start 13,7,57,20,23 -o {dir}/start.json --checkpoint {dir}/start.ckpt";

// A census run, with its checkpoint.
const std::string kCensusRun = "-u 58 --no-reduce --census -q -o {dir}/census.json --checkpoint {dir}/census.ckpt";

// The files the cases start from, each made once per process when a case
// first needs it: the shards of one U = 58 run (JSON) and their merge, the
// census shards of one U = 58 run, and a finished U = 59 run with its
// checkpoint.
const std::string& Made(const std::string& name) {
    static const std::map<std::string, std::string> kMade = {
        {"s1.json", "-u 58 --no-reduce --json --shard 1/3 -o {dir}/s1.json"},
        {"s2.json", "-u 58 --no-reduce --json --shard 2/3 -o {dir}/s2.json"},
        {"s3.json", "-u 58 --no-reduce --json --shard 3/3 -o {dir}/s3.json"},
        {"merged.json", "--merge {dir}/s1.json {dir}/s2.json {dir}/s3.json -o {dir}/merged.json"},
        {"c1.json", "-u 58 --no-reduce --census -q --shard 1/3 -o {dir}/c1.json"},
        {"c2.json", "-u 58 --no-reduce --census -q --shard 2/3 -o {dir}/c2.json"},
        {"c3.json", "-u 58 --no-reduce --census -q --shard 3/3 -o {dir}/c3.json"},
        {"t1.json", "-u 58 --no-reduce --json --shard 1/2 -o {dir}/t1.json"},
        {"t2.json", "-u 58 --no-reduce --json --shard 2/2 -o {dir}/t2.json"},
        {"run.json", "-u 59 --no-reduce --json -o {dir}/run.json --checkpoint {dir}/run.ckpt"},
        {"run.ckpt", "-u 59 --no-reduce --json -o {dir}/run.json --checkpoint {dir}/run.ckpt"},
        {"text.txt", "-u 59 --no-reduce -o {dir}/text.txt --checkpoint {dir}/text.ckpt"},
        {"text.ckpt", "-u 59 --no-reduce -o {dir}/text.txt --checkpoint {dir}/text.ckpt"},
        {"start.json", kFromStart},
        {"start.ckpt", kFromStart},
        {"census.json", kCensusRun},
        {"census.ckpt", kCensusRun},
    };
    static std::map<std::string, std::string> made;
    if (const auto it = made.find(name); it != made.end()) return it->second;
    if (name == "merged.json")
        for (const char* shard : {"s1.json", "s2.json", "s3.json"}) Made(shard);
    const std::string path = Folder() + "/" + name;
    if (!fs::exists(path)) {
        fs::create_directories(Folder());
        const Outcome o = RunDriver(InDir(kMade.at(name), Folder()));
        EXPECT_EQ(o.status, 0) << name << ": " << o.err;
    }
    return made[name] = path;
}

class FileSafety : public ::testing::Test {
public:
    static void TearDownTestSuite() { fs::remove_all(Folder()); }
};

struct Case {
    const char* name;
    // Files copied from the suite's folder into the case's, then anything
    // else the case needs there.
    std::vector<std::string> copies;
    std::function<void(const std::string& dir)> before;
    std::string command;  // the driver's arguments, "{dir}" for the case's folder
    int status;
    std::string word;                    // in the message on standard error
    std::vector<std::string> unchanged;  // byte for byte as before the command
    std::function<void(const std::string& dir)> after = nullptr;
};

class FileCases : public FileSafety, public ::testing::WithParamInterface<Case> {};

TEST_P(FileCases, EndAsTheyMust) {
    const Case& c = GetParam();
    const std::string dir = Folder() + "/" + c.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string& file : c.copies) fs::copy_file(Made(file), dir + "/" + file);
    if (c.before) c.before(dir);
    std::vector<std::string> before;
    for (const std::string& file : c.unchanged) before.push_back(ReadFile(dir + "/" + file));
    const Outcome o = RunDriver(InDir(c.command, dir));
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.word), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << "a raw control character: " << o.err;
    for (std::size_t i = 0; i < c.unchanged.size(); ++i)
        EXPECT_TRUE(ReadFile(dir + "/" + c.unchanged[i]) == before[i]) << c.unchanged[i] << " changed";
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path() << " left behind";
    EXPECT_FALSE(fs::exists(dir + "/run.ckpt.lock")) << "the lock file left behind";
    if (c.after) c.after(dir);
}

const std::string kResume = "-u 59 --no-reduce --json -o {dir}/run.json --checkpoint {dir}/run.ckpt --resume";
const std::string kMerge = "--merge {dir}/s1.json {dir}/s2.json {dir}/s3.json -o {dir}/good.json";

auto Earlier(const std::string& file) {
    return [file](const std::string& dir) { Write(dir + "/" + file, "an earlier file\n"); };
}

auto ForgedCheckpoint(std::function<void(nlohmann::json&)> change, bool reseal = true,
                      const std::string& file = "run.ckpt") {
    return [change, reseal, file](const std::string& dir) { Forge(dir + "/" + file, change, reseal); };
}

const std::string kResumeText = "-u 59 --no-reduce -o {dir}/text.txt --checkpoint {dir}/text.ckpt --resume";

auto StillNotRegular(const std::string& file) {
    return [file](const std::string& dir) {
        EXPECT_FALSE(fs::is_regular_file(dir + "/" + file)) << file << " was replaced by a file";
    };
}

const Case kCases[] = {
    // 2. A merge that is refused leaves the earlier output as it was.
    {"merge_missing_shard", {"s1.json", "s2.json"}, Earlier("good.json"),
     "--merge {dir}/s1.json {dir}/s2.json -o {dir}/good.json", 2, "shards missing of 3: 3", {"good.json"}},
    // A merge that succeeds replaces the output whole and keeps its mode.
    {"merge_keeps_the_mode",
     {"s1.json", "s2.json", "s3.json"},
     [](const std::string& dir) {
         Earlier("good.json")(dir);
         fs::permissions(dir + "/good.json", fs::perms::owner_read | fs::perms::owner_write);
     },
     kMerge, 0, "", {"s1.json", "s2.json", "s3.json"},
     [](const std::string& dir) {
         EXPECT_EQ(fs::status(dir + "/good.json").permissions(), fs::perms::owner_read | fs::perms::owner_write);
         EXPECT_TRUE(ReadFile(dir + "/good.json") == ReadFile(Made("merged.json")));
     }},
    // 13. A replaced checkpoint or classes file keeps its mode.
    {"checkpoint_keeps_the_mode", {"run.json", "run.ckpt"},
     [](const std::string& dir) {
         fs::permissions(dir + "/run.ckpt", fs::perms::owner_read | fs::perms::owner_write);
     },
     kResume, 0, "", {},
     [](const std::string& dir) {
         EXPECT_EQ(fs::status(dir + "/run.ckpt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
     }},
    {"classes_keeps_the_mode", {},
     [](const std::string& dir) {
         Earlier("classes.json")(dir);
         fs::permissions(dir + "/classes.json", fs::perms::owner_read | fs::perms::owner_write |
                                                    fs::perms::group_read);
     },
     "-u 58 --no-reduce -q -o {dir}/o.txt --classes {dir}/classes.json", 0, "", {},
     [](const std::string& dir) {
         EXPECT_EQ(fs::status(dir + "/classes.json").permissions(),
                   fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
         EXPECT_NE(ReadFile(dir + "/classes.json"), "an earlier file\n");
     }},
    // The temporary file of a merge killed before it ended goes with
    // the next one; that of a merge still running stays.
    {"merge_removes_leftovers",
     {"s1.json", "s2.json", "s3.json"},
     [](const std::string& dir) { Write(dir + "/good.json." + std::to_string(EndedProcess()) + "-0.tmp", "{"); },
     kMerge, 0, "", {}},
    // 3. Checkpoints and classes files are replaced by renames: a pipe or a
    // device in their place is refused.
    {"checkpoint_is_a_pipe", {}, [](const std::string& dir) { mkfifo((dir + "/node").c_str(), 0644); },
     "-u 58 --no-reduce --json -o {dir}/o.json --checkpoint {dir}/node", 2, "not a regular file", {},
     StillNotRegular("node")},
    {"classes_is_a_pipe", {}, [](const std::string& dir) { mkfifo((dir + "/node").c_str(), 0644); },
     "-u 58 --no-reduce -q --classes {dir}/node", 2, "not a regular file", {}, StillNotRegular("node")},
    // 4. A dangling link is followed before names are compared.
    {"output_links_to_the_checkpoint", {},
     [](const std::string& dir) { fs::create_symlink("run.ckpt", dir + "/out.json"); },
     "-u 58 --no-reduce --json -o {dir}/out.json --checkpoint {dir}/run.ckpt", 2, "are one file", {},
     [](const std::string& dir) { EXPECT_FALSE(fs::exists(dir + "/run.ckpt")); }},
    {"classes_link_to_the_checkpoint", {},
     [](const std::string& dir) { fs::create_symlink("run.ckpt", dir + "/classes.json"); },
     "-u 58 --no-reduce -q -o {dir}/o.json --classes {dir}/classes.json --checkpoint {dir}/run.ckpt", 2,
     "are one file", {}},
    // The lock file beside the checkpoint is written and removed by the
    // run: an output or classes file of that name would be lost.
    {"output_is_the_lock_file", {}, nullptr,
     "-u 58 --no-reduce --json -o {dir}/run.ckpt.lock --checkpoint {dir}/run.ckpt", 2, "the checkpoint's lock file",
     {}},
    // Nor is the lock file's own name followed: a link or a node there is
    // refused, and what it names stays as it was.
    {"lock_file_is_a_link", {},
     [](const std::string& dir) {
         Write(dir + "/elsewhere.txt", "an earlier file\n");
         fs::create_symlink("elsewhere.txt", dir + "/other.ckpt.lock");
     },
     "-u 58 --no-reduce -q -o {dir}/o.json --checkpoint {dir}/other.ckpt", 2, "lock file is a symbolic link",
     {"elsewhere.txt"}},
    {"lock_file_is_a_pipe", {}, [](const std::string& dir) { mkfifo((dir + "/other.ckpt.lock").c_str(), 0644); },
     "-u 58 --no-reduce -q -o {dir}/o.json --checkpoint {dir}/other.ckpt", 2, "lock file is not a regular file", {},
     StillNotRegular("other.ckpt.lock")},
    {"classes_link_to_the_lock_file", {},
     [](const std::string& dir) { fs::create_symlink("run.ckpt.lock", dir + "/classes.json"); },
     "-u 58 --no-reduce -q -o {dir}/o.json --classes {dir}/classes.json --checkpoint {dir}/run.ckpt", 2,
     "the checkpoint's lock file", {}},
    // 5. A damaged or forged checkpoint is refused, the field named, and
    // nothing is touched.
    {"checkpoint_changed_without_its_checksum", {"run.json", "run.ckpt"},
     ForgedCheckpoint([](nlohmann::json& c) { c["unitsDone"] = c["unitsDone"].get<int>() - 1; }, false), kResume,
     2, "\"crc32\" does not match", {"run.json", "run.ckpt"}},
    {"checkpoint_fresh_start_without_start_values", {"run.json", "run.ckpt"},
     ForgedCheckpoint([](nlohmann::json& c) { c["freshStart"] = 0; }), kResume, 2, "\"freshStart\"",
     {"run.json", "run.ckpt"}},
    // Fewer units done than the output holds solutions of: the resumed run
    // would write them again. (Without a solution in the units taken away
    // the resumed run's output is right all the same.)
    {"checkpoint_fewer_units_done", {"run.json", "run.ckpt"},
     ForgedCheckpoint([](nlohmann::json& c) { c["unitsDone"] = c["unitsDone"].get<int>() / 2; }), kResume, 2,
     "\"unitsDone\"", {"run.json", "run.ckpt"}},
    {"checkpoint_one_unit_more", {"run.json", "run.ckpt"},
     ForgedCheckpoint([](nlohmann::json& c) { c["unitsDone"] = c["units"].get<int>() + 1; }), kResume, 2,
     "\"unitsDone\"", {"run.json", "run.ckpt"}},
    // More units done than the output's solutions reach: the checkpoint of
    // a run stopped at its middle solution, but counting every unit done.
    // The units after that solution's are run again, and the first that
    // holds a solution refuses it (before, the resumed run ended at once
    // with half the solutions and exit 0).
    {"checkpoint_units_done_moved_over_solutions", {"run.json", "run.ckpt"},
     [](const std::string& dir) {
         const std::string output = ReadFile(dir + "/run.json");
         std::size_t end = 0;
         const int half = std::count(output.begin(), output.end(), '\n') / 2;
         for (int line = 0; line < half; ++line) end = output.find('\n', end) + 1;
         const std::size_t start = output.rfind('\n', end - 2) + 1;
         const nlohmann::json last = nlohmann::json::parse(output.substr(start, end - start));
         Forge(dir + "/run.ckpt", [&](nlohmann::json& c) {
             c["outputBytes"] = end;
             c["solutions"] = last["solution"];
             c["smallestUpperBound"] = last["smallestUpperBound"];
         });
     },
     kResume, 2, "counted as done, holds solutions that the output lacks", {"run.json", "run.ckpt"}},
    // The same for a text output, whose last solution is read from its
    // layers.
    {"checkpoint_text_fewer_units_done", {"text.txt", "text.ckpt"},
     ForgedCheckpoint([](nlohmann::json& c) { c["unitsDone"] = c["unitsDone"].get<int>() / 2; }, true, "text.ckpt"),
     kResumeText, 2, "the output's last solution lies in a later unit", {"text.txt", "text.ckpt"}},
    {"checkpoint_text_resumes", {"text.txt", "text.ckpt"}, nullptr, kResumeText, 0, "", {},
     [](const std::string& dir) {
         // The same solutions, each once, and the same summary; only its
         // time, at the end of the last line, is new (and may have another
         // number of digits).
         auto untimed = [](const std::string& text) {
             const auto time = text.rfind(" working displays, ");
             EXPECT_NE(time, std::string::npos) << "no summary";
             return text.substr(0, time);
         };
         const std::string before = ReadFile(Made("text.txt")), after = ReadFile(dir + "/text.txt");
         ASSERT_NE(before.rfind("solution no.: "), std::string::npos);
         EXPECT_EQ(untimed(after), untimed(before));
     }},
    // A solution is found only once the start values are used up: a
    // resumed run that began its next unit at them again would write
    // other solutions.
    {"checkpoint_fresh_start_after_solutions", {"start.json", "start.ckpt"},
     ForgedCheckpoint([](nlohmann::json& c) { c["freshStart"] = 0; }, true, "start.ckpt"), kFromStart + " --resume",
     2, "\"freshStart\" is 0, but the run has found solutions", {"start.json", "start.ckpt"}},
    {"checkpoint_output_shorter", {"run.json", "run.ckpt"},
     ForgedCheckpoint([](nlohmann::json& c) { c["outputBytes"] = c["outputBytes"].get<std::uint64_t>() - 100; }),
     kResume, 2, "\"outputBytes\"", {"run.json", "run.ckpt"}},
    {"checkpoint_output_longer", {"run.json", "run.ckpt"},
     ForgedCheckpoint([](nlohmann::json& c) { c["outputBytes"] = c["outputBytes"].get<std::uint64_t>() + 100; }),
     kResume, 2, "\"outputBytes\"", {"run.json", "run.ckpt"}},
    {"checkpoint_one_solution_more", {"run.json", "run.ckpt"},
     ForgedCheckpoint([](nlohmann::json& c) { c["solutions"] = c["solutions"].get<int>() + 1; }), kResume, 2,
     "\"solutions\"", {"run.json", "run.ckpt"}},
    // The counts the output does not hold are range-checked: the resumed
    // run's work added to them must not wrap.
    {"checkpoint_marks_that_wrap", {"run.json", "run.ckpt"},
     ForgedCheckpoint([](nlohmann::json& c) { c["marks"] = UINT64_MAX; }), kResume, 2, "\"marks\"",
     {"run.json", "run.ckpt"}},
    {"checkpoint_working_displays_that_wrap", {"run.json", "run.ckpt"},
     ForgedCheckpoint([](nlohmann::json& c) { c["workingDisplays"] = UINT64_MAX - 5; }), kResume, 2,
     "\"workingDisplays\"", {"run.json", "run.ckpt"}},
    {"checkpoint_quiet_solutions_that_overflow", {"census.json", "census.ckpt"},
     ForgedCheckpoint([](nlohmann::json& c) { c["solutions"] = INT64_MAX - 5; }, true, "census.ckpt"),
     "-u 58 --no-reduce --census -q -o {dir}/census.json --checkpoint {dir}/census.ckpt --resume", 2,
     "\"solutions\"", {"census.json", "census.ckpt"}},
    // A census whose counts agree with each other, but with more than 2^62
    // cubes: the resumed run's cubes would wrap its count.
    {"checkpoint_census_cubes_that_wrap", {"census.json", "census.ckpt"},
     ForgedCheckpoint(
         [](nlohmann::json& c) {
             const std::uint64_t k = (std::uint64_t{1} << 62) / 3072 + 1;
             for (nlohmann::json* row : {&c["census"]["bounds"][0], &c["census"]["total"]}) {
                 (*row)["classes"] = k;
                 (*row)["lineClasses"] = 8 * k;
                 (*row)["solutions"] = 768 * k;
                 (*row)["cubes"] = 3072 * k;
             }
         },
         true, "census.ckpt"),
     "-u 58 --no-reduce --census -q -o {dir}/census.json --checkpoint {dir}/census.ckpt --resume", 2, "more cubes",
     {"census.json", "census.ckpt"}},
    {"checkpoint_another_smallest_bound", {"run.json", "run.ckpt"},
     ForgedCheckpoint([](nlohmann::json& c) { c["smallestUpperBound"] = 57; }), kResume, 2,
     "\"smallestUpperBound\"", {"run.json", "run.ckpt"}},
    // 7, 8. A pipe or a device named as a shard is refused before it is
    // opened: a pipe would block the merge, /dev/zero never ends.
    {"merge_reads_a_pipe", {"s1.json"}, [](const std::string& dir) { mkfifo((dir + "/s2.json").c_str(), 0644); },
     "--merge {dir}/s1.json {dir}/s2.json", 2, "not a regular file", {}},
    {"census_merge_reads_dev_zero", {"c1.json", "c2.json"}, nullptr, "--merge {dir}/c1.json {dir}/c2.json /dev/zero", 2,
     "not a regular file", {}},
    // 9. Census shards with counts no census can have, or that do not fit
    // their run, are refused.
    {"census_counts_that_wrap", {"c1.json", "c2.json", "c3.json"},
     ForgedCensus("c1.json",
                  [](nlohmann::json&, nlohmann::json& census, nlohmann::json& summary) {
                      // 4 x 2^62 more cubes wrap to none more.
                      const std::uint64_t more = std::uint64_t{1} << 62;
                      census["bounds"][0]["solutions"] = census["bounds"][0]["solutions"].get<std::uint64_t>() + more;
                      census["total"]["solutions"] = census["total"]["solutions"].get<std::uint64_t>() + more;
                      summary["solutions"] = summary["solutions"].get<std::uint64_t>() + more;
                  }),
     "--merge {dir}/c1.json {dir}/c2.json {dir}/c3.json", 2, "does not count 4 cubes for each solution", {}},
    {"census_odd_cubes", {"c1.json", "c2.json", "c3.json"},
     ForgedCensus("c1.json",
                  [](nlohmann::json&, nlohmann::json& census, nlohmann::json&) {
                      census["bounds"][0]["cubes"] = census["bounds"][0]["cubes"].get<std::uint64_t>() + 1;
                      census["total"]["cubes"] = census["total"]["cubes"].get<std::uint64_t>() + 1;
                  }),
     "--merge {dir}/c1.json {dir}/c2.json {dir}/c3.json", 2, "does not count 4 cubes for each solution", {}},
    // Census shards written with the older names merge, alone or with
    // shards of today's, into the census of today's names.
    {"census_old_names_merge", {"c1.json", "c2.json", "c3.json"},
     [](const std::string& dir) {
         OldCensusNames("c1.json")(dir);
         OldCensusNames("c3.json")(dir);
     },
     "--merge {dir}/c1.json {dir}/c2.json {dir}/c3.json -o {dir}/census.json", 0, "", {},
     [](const std::string& dir) {
         const std::string old = ReadFile(dir + "/census.json");
         EXPECT_NE(old.find("\"lineClasses\": 288"), std::string::npos) << old;
         EXPECT_EQ(WithoutTime(old),
                   WithoutTime(RunDriver("--merge " + Made("c1.json") + " " + Made("c2.json") + " " + Made("c3.json")).out));
     }},
    {"census_more_line_classes_than_cubes", {"c1.json", "c2.json", "c3.json"},
     ForgedCensus("c1.json",
                  [](nlohmann::json&, nlohmann::json& census, nlohmann::json&) {
                      census["bounds"][0]["lineClasses"] = census["bounds"][0]["cubes"].get<std::uint64_t>() + 1;
                      census["total"]["lineClasses"] = census["bounds"][0]["lineClasses"];
                  }),
     "--merge {dir}/c1.json {dir}/c2.json {dir}/c3.json", 2, "does not count the cubes its line classes hold", {}},
    // A census shard's summary is read where a cube shard's is, with the
    // same words for what is wrong.
    {"census_summary_as_a_cube_shards", {"c1.json", "c2.json", "c3.json"},
     ForgedCensus("c2.json", [](nlohmann::json&, nlohmann::json&, nlohmann::json& summary) { summary["marks"] = -5; }),
     "--merge {dir}/c1.json {dir}/c2.json {dir}/c3.json", 2, "c2.json:3: \"marks\" is not a count", {}},
    {"cube_summary_as_a_census_shards", {"s1.json", "s2.json", "s3.json"},
     ForgedSummary("s2.json", "\"marks\": ", "\"marks\": -"),
     "--merge {dir}/s1.json {dir}/s2.json {dir}/s3.json", 2, "\"marks\" is not a count", {}},
    {"census_smallest_bound_of_no_row", {"c1.json", "c2.json", "c3.json"},
     ForgedCensus("c1.json",
                  [](nlohmann::json&, nlohmann::json&, nlohmann::json& summary) { summary["smallestUpperBound"] = 57; }),
     "--merge {dir}/c1.json {dir}/c2.json {dir}/c3.json", 2, "smallest", {}},
    {"census_another_version", {"c1.json", "c2.json", "c3.json"},
     ForgedCensus("c2.json", [](nlohmann::json& header, nlohmann::json&,
                                nlohmann::json&) { header["version"] = "99.0.0"; }),
     "--merge {dir}/c1.json {dir}/c2.json {dir}/c3.json", 2, "a shard of version \"99.0.0\"", {}},
    {"census_slice_moved", {"c1.json", "c2.json", "c3.json"},
     [](const std::string& dir) {
         for (const char* file : {"c1.json", "c2.json"})
             ForgedCensus(file, [file](nlohmann::json& header, nlohmann::json&, nlohmann::json& summary) {
                 const char* end = std::string(file) == "c1.json" ? "end" : "first";
                 header["units"][end] = header["units"][end].get<std::uint64_t>() + 1;
                 summary["units"] = header["units"];
             })(dir);
     },
     "--merge {dir}/c1.json {dir}/c2.json {dir}/c3.json", 2, "its slice is", {}},
    {"census_claims_other_units", {"c1.json", "c2.json", "c3.json"},
     [](const std::string& dir) {
         for (const char* file : {"c1.json", "c2.json", "c3.json"})
             ForgedCensus(file, [](nlohmann::json& header, nlohmann::json&, nlohmann::json& summary) {
                 header["units"]["of"] = 3000;
                 if (header["units"]["end"].get<int>() > 800) header["units"]["end"] = 3000;
                 summary["units"] = header["units"];
             })(dir);
     },
     "--merge {dir}/c1.json {dir}/c2.json {dir}/c3.json", 2, "the run counts 3000 work units", {}},
    // 10. A copy of a run counts once; a replica must have its shard.
    {"census_copy_is_no_second_run", {"c1.json", "c2.json", "c3.json"},
     [](const std::string& dir) { fs::copy_file(dir + "/c2.json", dir + "/copy.json"); },
     "--merge {dir}/c1.json {dir}/c2.json {dir}/c3.json {dir}/c3.json --verify-with {dir}/copy.json", 0,
     "shards none (0 of 3); run once: 1-3; copies of a run already read", {}},
    {"census_replica_without_its_shard", {"c1.json", "c2.json", "c3.json"}, nullptr,
     "--merge {dir}/c1.json {dir}/c2.json --verify-with {dir}/c3.json", 2, "which is not among the shards merged",
     {}},
    // 11. Cube shards: no count wraps, no time is beyond JSON, and a shard
    // relabelled to another run's bound does not fit that run's slices.
    {"cube_marks_sum_wraps", {"s1.json", "s2.json", "s3.json"},
     [](const std::string& dir) {
         for (const char* file : {"s1.json", "s2.json"}) {
             const std::string text = ReadFile(dir + "/" + file);
             Write(dir + "/" + file, std::regex_replace(text, std::regex("\"marks\": [0-9]+"),
                                                         "\"marks\": 18446744073709551615"));
         }
     },
     kMerge, 2, "more values marked or working displays than a count holds", {}},
    {"cube_seconds_beyond_json", {"s1.json", "s2.json", "s3.json"},
     [](const std::string& dir) {
         const std::string text = ReadFile(dir + "/s1.json");
         Write(dir + "/s1.json", std::regex_replace(text, std::regex("\"seconds\": [0-9.]+"), "\"seconds\": 1e308"));
     },
     kMerge, 2, "\"seconds\" is not a time", {}},
    {"cube_shards_relabelled_to_another_bound", {"t1.json", "t2.json"},
     [](const std::string& dir) {
         for (const char* file : {"t1.json", "t2.json"})
             ForgedSummary(file, "{\"summary\": {\"upperBound\": 58", "{\"summary\": {\"upperBound\": 59")(dir);
     },
     "--merge {dir}/t1.json {dir}/t2.json", 2, "its slice of the run is", {}},
    // 13. Control characters of names reach the terminal escaped.
    {"name_with_control_characters", {}, nullptr, "--merge '{dir}/\x1b]0;title\x07'", 2, "\\x1b]0;title\\x07", {}},
    {"shard_with_control_characters", {"s1.json", "s2.json", "s3.json"},
     ForgedSummary("s1.json", "\"shard\": \"1/3\"", "\"shard\": \"\\u001b]0;title\""), kMerge, 2,
     "unreadable shard \"\\x1b]0;title\"", {}},
    // 13. Shards written on one line merge as they were written.
    {"cube_shards_on_one_line", {"s1.json", "s2.json", "s3.json"},
     [](const std::string& dir) {
         for (const char* file : {"s1.json", "s2.json", "s3.json"}) {
             std::string text = ReadFile(dir + "/" + file);
             std::replace(text.begin(), text.end(), '\n', ' ');
             Write(dir + "/" + file, text);
         }
     },
     kMerge, 0, "", {},
     [](const std::string& dir) { EXPECT_TRUE(ReadFile(dir + "/good.json") == ReadFile(Made("merged.json"))); }},
    // 13. A byte-order mark is read past on any census shard, the first too.
    {"census_shard_with_a_byte_order_mark", {"c1.json", "c2.json", "c3.json"},
     [](const std::string& dir) { Write(dir + "/c1.json", "\xEF\xBB\xBF" + ReadFile(dir + "/c1.json")); },
     "--merge {dir}/c1.json {dir}/c2.json {dir}/c3.json", 0, "", {}},
};

INSTANTIATE_TEST_SUITE_P(Table, FileCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 1. A second run on a checkpoint in use is refused at once, and the first
// ends with the output of an uninterrupted run.
TEST_F(FileSafety, TwoRunsOnOneCheckpointCannotBothWrite) {
    const std::string d = Folder() + "/two_runs/";
    fs::create_directories(d);
    const std::vector<std::string> command = {"-u", "59", "--no-reduce", "--json", "--threads", "1", "-o",
                                              d + "o.json", "--checkpoint", d + "c.ckpt", "--resume"};
    const pid_t first = StartDriver(command, d + "first.err");
    for (int i = 0; i < 2000 && !fs::exists(d + "c.ckpt.lock"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto started = Clock::now();
    const int second = WaitForExit(StartDriver(command, d + "second.err"));
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(second, 2);
    EXPECT_NE(ReadFile(d + "second.err").find("another run is using this checkpoint (process " +
                                              std::to_string(first) + ")"),
              std::string::npos)
        << ReadFile(d + "second.err");
    EXPECT_EQ(WaitForExit(first), 0) << ReadFile(d + "first.err");
    const Outcome whole = RunDriver("-u 59 --no-reduce --json --threads 2");
    EXPECT_TRUE(WithoutTime(ReadFile(d + "o.json")) == WithoutTime(whole.out));
    EXPECT_FALSE(fs::exists(d + "c.ckpt.lock"));
}

// A run that writes an output holds it: a second run naming the same file,
// on a checkpoint of its own, without one, or a merge, is refused and
// leaves it alone, and the first ends with the output of an uninterrupted
// run. (Before, the second cut the file and both wrote into it, or the
// merge renamed its own file over it, and all ended with 0.)
TEST_F(FileSafety, TwoRunsOnOneOutputCannotBothWrite) {
    struct Second {
        const char* name;
        std::vector<std::string> arguments;  // then -o and the first run's output
        int status;
    };
    const Second seconds[] = {
        {"own_checkpoint", {"-u", "58", "--no-reduce", "--json", "--checkpoint", "{dir}c2.ckpt"}, 4},
        {"no_checkpoint", {"-u", "58", "--no-reduce", "--json"}, 4},
        {"merge", {"--merge", Made("s1.json"), Made("s2.json"), Made("s3.json")}, 4},
    };
    const Outcome whole = RunDriver("-u 59 --no-reduce --json --threads 2");
    for (const Second& second : seconds) {
        SCOPED_TRACE(second.name);
        const std::string d = Folder() + "/one_output_" + second.name + "/";
        fs::create_directories(d);
        const pid_t first = StartDriver({"-u", "59", "--no-reduce", "--json", "--threads", "1", "-o", d + "o.json",
                                         "--checkpoint", d + "c1.ckpt"},
                                        d + "first.err");
        // The output is made and locked just after the checkpoint's lock.
        for (int i = 0; i < 2000 && !fs::exists(d + "o.json"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<std::string> arguments;
        for (const std::string& a : second.arguments)
            arguments.push_back(a.starts_with("{dir}") ? d + a.substr(5) : a);
        arguments.insert(arguments.end(), {"-o", d + "o.json"});
        EXPECT_EQ(WaitForExit(StartDriver(arguments, d + "second.err")), second.status);
        EXPECT_NE(ReadFile(d + "second.err").find("o.json: another run is writing this file"), std::string::npos)
            << ReadFile(d + "second.err");
        EXPECT_EQ(WaitForExit(first), 0) << ReadFile(d + "first.err");
        EXPECT_TRUE(WithoutTime(ReadFile(d + "o.json")) == WithoutTime(whole.out));
    }
}

// 8. A cube shard that another program appends to while the merge reads
// it is read within the size it had when the merge first looked at it, and
// refused, the output untouched. (Before, the merge read on as long as the
// file grew, and spaces after the summary were taken as its end.)
TEST_F(FileSafety, AShardThatGrowsDuringTheMergeIsRefused) {
    const std::string d = Folder() + "/growing/";
    fs::create_directories(d);
    for (const char* file : {"s1.json", "s2.json", "s3.json"}) fs::copy_file(Made(file), d + file);
    Write(d + "good.json", "an earlier file\n");
    std::atomic<bool> mergeEnded = false, growing = false;
    std::thread appender([&] {
        std::ofstream shard(d + "s2.json", std::ios::binary | std::ios::app);
        // Lines of spaces: however much has been added by the time the
        // merge first looks, the file up to there is a shard, which then
        // grows.
        const std::string spaces = std::string(4095, ' ') + '\n';
        // Some 4 MB/s for as long as the merge runs, 64 MB at most.
        for (int i = 0; i < 16384 && !mergeEnded; ++i) {
            shard.write(spaces.data(), static_cast<std::streamsize>(spaces.size()));
            shard.flush();
            growing = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    while (!growing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto started = Clock::now();
    const Outcome o = RunDriver(InDir(kMerge, d));
    mergeEnded = true;
    appender.join();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find("s2.json:"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("the file grew past the "), std::string::npos) << o.err;
    EXPECT_EQ(ReadFile(d + "good.json"), "an earlier file\n");
}

// 2. A merge killed or stopped at any moment leaves the earlier output or
// the complete new one, never a part; a stop signal ends it with 128 + N.
class MergeEndedEarly : public FileSafety, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(MergeEndedEarly, LeavesTheEarlierOutput) {
    const auto [signal, milliseconds] = GetParam();
    const std::string d = Folder() + "/ended_" + std::to_string(signal) + "_" + std::to_string(milliseconds) + "/";
    fs::create_directories(d);
    Write(d + "good.json", "an earlier file\n");
    const std::string merged = ReadFile(Made("merged.json"));
    const pid_t pid = StartDriver({"--merge", Made("s1.json"), Made("s2.json"), Made("s3.json"), "-o", d + "good.json"},
                                  d + "err.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    kill(pid, signal);
    const int status = WaitForExit(pid);
    const std::string after = ReadFile(d + "good.json");
    if (status == 0) {
        EXPECT_TRUE(after == merged) << "a merge that ended well, but not whole";
    } else {
        EXPECT_EQ(status, 128 + signal) << ReadFile(d + "err.txt");
        // SIGKILL may land between the rename and the exit: the new file
        // is then in place, whole.
        if (signal != SIGKILL || after != merged) {
            EXPECT_EQ(after, "an earlier file\n");
        }
    }
    if (signal == SIGKILL) {
        ASSERT_EQ(RunDriver("--merge " + Made("s1.json") + " -o " + d + "good.json").status, 2);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(d))
        EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path() << " left behind";
}

INSTANTIATE_TEST_SUITE_P(Moments, MergeEndedEarly,
                         ::testing::Values(std::pair{SIGKILL, 20}, std::pair{SIGKILL, 150}, std::pair{SIGKILL, 400},
                                           std::pair{SIGINT, 20}, std::pair{SIGTERM, 150}, std::pair{SIGHUP, 400}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "_after_" + std::to_string(info.param.second) +
                                    "_ms";
                         });

// 6. A full disk ends the run at once with exit status 4 and a checkpoint
// of what is on the disk; once there is room again, the resumed run ends
// with the uninterrupted run's output.
TEST_F(FileSafety, FullDiskEndsTheRunAndItResumesOnceThereIsRoom) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system to fill needs root";
    const std::string d = Folder() + "/small/";
    fs::create_directories(d);
    ASSERT_EQ(mount("tmpfs", d.c_str(), "tmpfs", 0, "size=64m"), 0) << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{d};
    const std::vector<std::string> command = {"-u", "59", "--no-reduce", "--json", "--threads", "1", "-o",
                                              d + "o.json", "--checkpoint", d + "c.ckpt", "--resume"};
    const pid_t pid = StartDriver(command, Folder() + "/full.err");
    // Once a checkpoint records some output, the rest of the room is taken.
    auto recordsOutput = [&] {
        const std::string text = ReadFile(d + "c.ckpt");
        return !text.empty() && text.find("\"outputBytes\":0,") == std::string::npos;
    };
    for (int i = 0; i < 4000 && !recordsOutput(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        std::ofstream filler(d + "filler", std::ios::binary);
        const std::string block(1 << 16, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }
    const auto filled = Clock::now();
    EXPECT_EQ(WaitForExit(pid), 4) << ReadFile(Folder() + "/full.err");
    EXPECT_LT(Clock::now() - filled, std::chrono::seconds(3));
    EXPECT_NE(ReadFile(Folder() + "/full.err").find("No space left on device"), std::string::npos);
    const nlohmann::json checkpoint = nlohmann::json::parse(ReadFile(d + "c.ckpt"));
    EXPECT_LE(checkpoint["outputBytes"].get<std::uint64_t>(), fs::file_size(d + "o.json"));
    fs::remove(d + "filler");
    EXPECT_EQ(WaitForExit(StartDriver(command, Folder() + "/full.err")), 0) << ReadFile(Folder() + "/full.err");
    const Outcome whole = RunDriver("-u 59 --no-reduce --json --threads 2");
    EXPECT_TRUE(WithoutTime(ReadFile(d + "o.json")) == WithoutTime(whole.out));
}

// 6. A reader that goes away (EPIPE with SIGPIPE ignored) ends the run at
// once with exit status 4: long before the whole count of U = 66, which
// takes minutes on one core (under the sanitizers, far longer), is done.
TEST(ReaderGoneAway, EndsTheRunWithFour) {
    const std::string status = Folder() + "-pipe-status";
    const auto started = Clock::now();
    ASSERT_EQ(std::system(("trap '' PIPE; (" + std::string(ZANTHE_SEARCH) +
                           " -u 66 --no-reduce --json --threads 1 2>/dev/null; echo $? >" + status +
                           ") | head -c 100 >/dev/null")
                              .c_str()),
              0);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(ReadFile(status), "4\n");
    std::remove(status.c_str());
}

}  // namespace
}  // namespace zanthe::driver
