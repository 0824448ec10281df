/*
 * Runs the search driver as a command through RunDriver and compares its exit status, standard
 * output and standard error with expected text, with the engine run in this process, or with
 * another run of the driver. The tests go from single runs over threads and shards to merging,
 * progress and outputs that cannot be written. Outputs of two runs are compared after WithoutTime,
 * since their timing may differ. The merge tests share a fixture that makes three good shards,
 * swaps one for altered text and merges the set. Status 0 stands for success, 2 for refused input
 * and 4 for output that cannot be written.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "driver/options.h"
#include "recording_hooks.h"
#include "run_driver.h"

namespace zanthe::driver {
namespace {

TEST(Driver, PlainOutputShowsTheLayersAndEndsWithTheWindowsSummary) {
    const Outcome o = RunDriver("-u 58 -s 13,7,57,20,23 -n 1");
    EXPECT_EQ(o.status, 0) << o.err;
    // One printed line holds the first row of each of the four layers: cells 1-4, 17-20, 33-36 and
    // 49-52 of the list that the JSON test below expects for the same run. Each such row sums to
    // 130, here 52 + 34 + 31 + 13.
    EXPECT_NE(o.out.find("solution no.: 1    smallest upper bound: 58\n"
                         "  52  34  31  13     41  11  51  27     24  53  15  38     13  32  33  52\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("computation terminated\nexactly one solution was found.\n"), std::string::npos);
    // The limit of one solution (-n 1) ends the run early, and the summary has to say so although
    // the exit status is 0.
    EXPECT_NE(o.out.find(", stopped before the end of the search"), std::string::npos);

    const Outcome none = RunDriver("-u 40 --no-reduce");
    EXPECT_EQ(none.status, 0);
    // rfind with position 0 matches only at the start of the text, so this also shows that nothing
    // is printed ahead of the summary. The same idiom checks prefixes in the tests below.
    EXPECT_EQ(none.out.rfind("computation terminated\nno solution was found.\n", 0), 0u) << none.out;
    EXPECT_NE(none.out.find("5916 values marked, 1940 working displays"), std::string::npos);
}

TEST(Driver, JsonLinesGiveEachSolutionWithAllSixtyFourCellsAndASummary) {
    const Outcome o = RunDriver("-u 58 -s 13,7,57,20,23 -n 1 --json");
    EXPECT_EQ(o.status, 0) << o.err;
    // Only the first line is compared, because the summary on the next one holds figures that are
    // checked singly. The start values reappear in the cube: c04 = 13, c11 = 7, c10 = 57, c14 = 20
    // and c09 = 23, which is the order -s takes them in.
    EXPECT_EQ(
        o.out.substr(0, o.out.find('\n')),
        "{\"solution\": 1, \"smallestUpperBound\": 58, \"cells\": [52, 34, 31, 13, 42, 19, 47, 22, 23, "
        "57, 7, 43, 13, 20, 45, 52, 41, 11, 51, 27, 9, 26, 39, 56, 55, 39, 26, 10, 25, 54, 14, 37, 24, 53, "
        "15, 38, 49, 39, 26, 16, 17, 26, 39, 48, 40, 12, 50, 28, 13, 32, 33, 52, 30, 46, 18, 36, 35, 8, "
        "58, 29, 52, 44, 21, 13]}");
    // If there is no summary, find gives npos and substr throws, so the test fails here instead of
    // reading fields from the wrong text.
    const std::string summary = o.out.substr(o.out.find("{\"summary\""));
    EXPECT_EQ(Field(summary, "marks"), "975");
    EXPECT_EQ(Field(summary, "workingDisplays"), "2");
    EXPECT_EQ(Field(summary, "complete"), "false");
}

// The driver's summary agrees with the engine run in this process.
TEST(Driver, CompleteRunAgreesWithTheEngine) {
    SearchState state;
    // The same start as "-s 32,1,1,1,1" below. Only c04 differs from the rest, so the order of the
    // other four values in -s does not matter here.
    const StartValues start{.c04 = 32, .c10 = 1, .c11 = 1, .c14 = 1, .c09 = 1};
    PrepareSearchState(state, 64, &start);
    testing::RecordingHooks hooks(state, true);
    // The counts serve as a yardstick only if the search ran to its end, which is also why
    // "complete" has to be true below.
    ASSERT_TRUE(RunSearch(state, hooks));

    for (const char* engine : {"fast", "reference"}) {
        const Outcome o = RunDriver(std::string("-u 64 -s 32,1,1,1,1 --json -q --engine ") + engine);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out.find("{\"solution\""), std::string::npos) << "--quiet prints only the summary";
        EXPECT_EQ(Field(o.out, "solutions"), std::to_string(state.solutionCount));
        EXPECT_EQ(Field(o.out, "smallestUpperBound"), std::to_string(state.smallestUpperBound));
        EXPECT_EQ(Field(o.out, "marks"), std::to_string(state.counters.marks));
        EXPECT_EQ(Field(o.out, "workingDisplays"), std::to_string(state.counters.workingDisplays));
        EXPECT_EQ(Field(o.out, "complete"), "true");
    }
}

// Without reduction a run split over threads prints what the single-threaded
// run prints: the same solutions, numbered the same, and the same counts.
TEST(Driver, ThreadsGiveTheSingleThreadedOutput) {
    // The runs cover a bound without solutions (45), bounds with solutions, and searches begun at
    // different start values, so the split has to respect both the start and the numbering.
    for (const char* run :
         {"-u 58 -s 30,7,7,7,7", "-u 45", "-u 64 -s 18,33,33,20,23", "-u 64 -s 40,20,25,30,35"}) {
        const std::string arguments = std::string(run) + " --no-reduce --json";
        const Outcome one = RunDriver(arguments + " --threads 1");
        const Outcome three = RunDriver(arguments + " --threads 3");
        EXPECT_EQ(one.status, 0) << run;
        EXPECT_EQ(WithoutTime(three.out), WithoutTime(one.out)) << run;
        // Equal outputs alone would not show that the runs finished; two runs that stopped at the
        // same point would also agree.
        EXPECT_EQ(Field(three.out, "complete"), "true") << run;
    }
    EXPECT_NE(RunDriver("-u 58 -s 30,7,7,7,7 --no-reduce -q").out.find("solutions were found"),
              std::string::npos);
}

// Shards taken in order are the single run; --merge puts them back together
// and refuses a set that misses or repeats a shard.
TEST(Driver, ShardsMergeIntoTheSingleRun) {
    const std::string run = "-u 58 -s 29,7,7,7,7 --no-reduce --json";
    const Outcome whole = RunDriver(run);
    std::vector<std::string> files;
    for (int k = 1; k <= 3; ++k) {
        // The process id keeps test processes that run at the same time from writing each other's
        // shard files.
        files.push_back(::testing::TempDir() + "zanthe-shard-" + std::to_string(getpid()) + "-" +
                        std::to_string(k) + ".json");
        // The argument string may hold a shell redirection, which is how the shard's output
        // reaches its file. File names go into it unquoted, so they must not contain spaces or
        // characters special to the shell.
        const Outcome shard =
            RunDriver(run + " --threads 1 --shard " + std::to_string(k) + "/3 >" + files.back());
        ASSERT_EQ(shard.status, 0) << shard.err;
    }
    // The files are given as shards 3, 1, 2. The merged output must still equal the whole run, so
    // the order has to come from what the files say and not from their place on the command line.
    const Outcome merged = RunDriver("--merge " + files[2] + " " + files[0] + " " + files[1]);
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(WithoutTime(merged.out), WithoutTime(whole.out));
    // The same with -o after the first file and the others after "--".
    const std::string mergedFile = files[0] + ".merged";
    const Outcome toFile =
        RunDriver("--merge " + files[2] + " -o " + mergedFile + " -- " + files[0] + " " + files[1]);
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    // With -o the result goes to the file alone.
    EXPECT_EQ(toFile.out, "");
    std::ifstream written(mergedFile, std::ios::binary);
    EXPECT_EQ(WithoutTime({std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()}),
              WithoutTime(whole.out));
    std::remove(mergedFile.c_str());

    const Outcome missing = RunDriver("--merge " + files[0] + " " + files[2]);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("shards missing of 3: 2"), std::string::npos) << missing.err;
    // Shards 1, 2 and 3 are all present here, so the repeated shard 1 is the only thing left to
    // refuse.
    const Outcome twice = RunDriver("--merge " + files[0] + " " + files[0] + " " + files[1] + " " + files[2]);
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("shard 1 is given twice"), std::string::npos) << twice.err;
    // With reduction a solution narrows the limits for the search after it, so a shard would
    // depend on what earlier shards found. The driver therefore takes --shard only together with
    // --no-reduce.
    EXPECT_EQ(
        RunDriver("-u 58 --shard 1/2").err.find("zanthe-search: --shard: splits only runs with --no-reduce"),
        0u);
}

// The three shards of one small run, kept as text; each test writes the set
// to files of its own, with the shard that holds the most solutions changed.
class MergeOfChangedShards : public ::testing::Test {
protected:
    static constexpr const char* kRun = "-u 58 -s 29,7,7,7,7 --no-reduce --json --threads 1";

    // Runs before each test of the fixture, so each starts from fresh texts. A failed ASSERT here
    // keeps the test body from running on an incomplete set.
    void SetUp() override {
        for (int k = 1; k <= 3; ++k) {
            const Outcome shard = RunDriver(std::string(kRun) + " --shard " + std::to_string(k) + "/3");
            ASSERT_EQ(shard.status, 0) << shard.err;
            texts_.push_back(shard.out);
        }
        const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
        // An index from 0 into texts_, while shards and their files count from 1; hence the
        // changed_ + 1 elsewhere. On a tie max_element gives the first of the largest.
        changed_ = static_cast<int>(
            std::max_element(texts_.begin(), texts_.end(),
                             [&](const auto& a, const auto& b) { return lines(a) < lines(b); }) -
            texts_.begin());
        ASSERT_GT(lines(texts_[changed_]), 10);
    }

    const std::string& Changed() const { return texts_[changed_]; }
    std::string ChangedFile() const { return FileName(changed_ + 1); }

    // Numbers 1 to 3 are the shards of the set that MergeWithChanged writes. Other numbers are
    // free for scratch files: the JSON tool test uses 0, 4 and 5.
    std::string FileName(int k) const {
        return ::testing::TempDir() + "zanthe-merge-" + std::to_string(getpid()) + "-" + std::to_string(k) +
               ".json";
    }

    // Writes the set with `text` in place of the changed shard and merges it.
    Outcome MergeWithChanged(const std::string& text) const {
        // All three files are written anew on each call, so a change made for one merge never
        // carries over into the next. Each file is closed before the driver starts, which puts its
        // buffered text in place.
        std::string arguments = "--merge";
        for (int k = 1; k <= 3; ++k) {
            FILE* f = std::fopen(FileName(k).c_str(), "w");
            const std::string& content = k == changed_ + 1 ? text : texts_[k - 1];
            std::fwrite(content.data(), 1, content.size(), f);
            std::fclose(f);
            arguments.append(" ").append(FileName(k));
        }
        return RunDriver(arguments);
    }

    // The changed shard with line `n` (1 for the first) put through `change`.
    template <class Change>
    std::string ChangedWithLine(int n, Change change) const {
        std::string text = Changed();
        std::size_t begin = 0;
        // Each pass moves begin just past the next newline, so n = 1 stays at 0 and n = 3 passes
        // two newlines. The text must have at least n lines, or the search starts over from the
        // top.
        for (int i = 1; i < n; ++i) begin = text.find('\n', begin) + 1;
        const std::size_t end = text.find('\n', begin);
        // The newline stays outside the replaced range. A change that returns an empty string thus
        // leaves an empty line, and the lines after it keep their numbers.
        return text.replace(begin, end - begin, change(text.substr(begin, end - begin)));
    }

    std::vector<std::string> texts_;
    int changed_ = 0;
};

// A solution line with cell `k` (1 ... 64) set to `value`.
std::string WithCell(const std::string& line, int k, int value) {
    // Steps over k - 1 separators from the opening bracket, so it relies on the driver's own ", "
    // spacing. For "[52, 34, 31" with k = 2 and value 35, at stops on the 34 and the result is
    // "[52, 35, 31". The closing bracket ends the number when k is 64.
    std::size_t at = line.find('[') + 1;
    for (int i = 1; i < k; ++i) at = line.find(", ", at) + 2;
    const std::size_t end = line.find_first_of(",]", at);
    return line.substr(0, at) + std::to_string(value) + line.substr(end);
}

int CellOf(const std::string& line, int k) {
    std::size_t at = line.find('[') + 1;
    for (int i = 1; i < k; ++i) at = line.find(", ", at) + 2;
    // stoi stops at the first character that is not part of the number, so the comma or bracket
    // behind the cell needs no handling.
    return std::stoi(line.substr(at));
}

// One edit of a shard and the error it must cause. The edit is a plain function pointer, so the
// lambdas that fill it cannot capture anything. The line of the error is kept apart from the
// edited line because a fault may show only further down.
struct Tampering {
    const char* what;
    int line;  // of the changed shard
    std::string (*change)(const std::string& line);
    int errorLine;
    const char* error;  // after "FILE:LINE: "
};

// A set with a wrong cube, or a summary that does not fit its cubes, is
// refused before anything is printed, naming the file and the line.
TEST_F(MergeOfChangedShards, RefusesEveryWrongCubeBeforePrintingAnything) {
    const Tampering tamperings[] = {
        {"one stored entry", 5, [](const std::string& l) { return WithCell(l, 2, CellOf(l, 2) + 1); }, 5,
         "solution 5 fails its check: the line c01 c02 c03 c04 sums to 131"},
        {"two entries, lines kept", 7,
         [](const std::string& l) { return WithCell(WithCell(l, 2, CellOf(l, 2) + 1), 3, CellOf(l, 3) - 1); },
         7, "solution 7 fails its check: the line c02 c06 c10 c14 sums to 131"},
        {"a repeated cell", 3, [](const std::string& l) { return WithCell(l, 13, CellOf(l, 13) + 1); }, 3,
         "solution 3 fails its check: c13 = "},
        {"the bound a solution reports", 2,
         [](const std::string& l) {
             // Leaves the cube itself intact and changes only the bound reported with it, so the
             // check has to derive the bound from the cells.
             return std::regex_replace(l, std::regex("\"smallestUpperBound\": 58"),
                                       "\"smallestUpperBound\": 57");
         },
         2,
         "solution 2 fails its check: it reports the smallest upper bound 57, the shard's solutions so far "
         "reach 58"},
        {"a solution left out", 4, [](const std::string&) { return std::string(); }, 5,
         "solution 5 where solution 4 is due"},
        {"other JSON in its place", 4, [](const std::string&) { return std::string("{\"comment\": 0}"); }, 4,
         "an unknown or repeated field \"comment\""},
    };
    for (const Tampering& t : tamperings) {
        const Outcome o = MergeWithChanged(ChangedWithLine(t.line, t.change));
        EXPECT_EQ(o.status, 2) << t.what;
        // Empty output shows that the whole set is checked before the first solution is printed,
        // even when the fault lies several solutions into a shard.
        EXPECT_EQ(o.out, "") << t.what;
        const std::string prefix =
            "zanthe-search: --merge: " + ChangedFile() + ":" + std::to_string(t.errorLine) + ": ";
        EXPECT_EQ(o.err.rfind(prefix + t.error, 0), 0u) << t.what << ": " << o.err;
    }

    // The summary's own figures are checked against the cubes too.
    const int summaryLine = static_cast<int>(std::count(Changed().begin(), Changed().end(), '\n'));
    const std::pair<const char*, const char*> summaries[] = {
        {"\"upperBound\": 57", "solution 1 fails its check: it needs the upper bound 58, the run's is 57"},
        {"\"smallestUpperBound\": 59",
         "the summary's smallest upper bound differs from the one its solutions reach"},
        {"\"complete\": false", "did not run to its end"},
    };
    for (const auto& [field, error] : summaries) {
        // Cuts the replacement back to the quoted name and its colon, for example "complete": from
        // "complete": false. The pattern built from it then matches whatever number or word the
        // summary holds for that field.
        const std::string name = std::string(field).substr(0, std::string(field).find(':') + 1);
        const Outcome o = MergeWithChanged(ChangedWithLine(summaryLine, [&](const std::string& l) {
            return std::regex_replace(l, std::regex(name + " [a-z0-9]+"), field);
        }));
        EXPECT_EQ(o.status, 2) << field;
        EXPECT_EQ(o.out, "") << field;
        const int line = std::string(error).starts_with("solution 1") ? 1 : summaryLine;
        EXPECT_EQ(
            o.err.rfind("zanthe-search: --merge: " + ChangedFile() + ":" + std::to_string(line) + ": ", 0),
            0u)
            << o.err;
        EXPECT_NE(o.err.find(error), std::string::npos) << o.err;
    }
}

TEST_F(MergeOfChangedShards, RefusesACutFile) {
    const std::string& text = Changed();
    const std::size_t half = text.size() / 2;
    const int cutLine = static_cast<int>(std::count(text.begin(), text.begin() + half, '\n')) + 1;
    const Outcome midLine = MergeWithChanged(text.substr(0, half));
    EXPECT_EQ(midLine.status, 2);
    EXPECT_EQ(midLine.out, "");
    EXPECT_EQ(midLine.err, "zanthe-search: --merge: " + ChangedFile() + ":" + std::to_string(cutLine) +
                               ": the last JSON value is cut off\n");

    // Each remaining line is a whole JSON value, so only the absence of the summary can show that
    // the shard is unfinished.
    const std::string withoutSummary = text.substr(0, text.rfind("{\"summary\""));
    const Outcome noSummary = MergeWithChanged(withoutSummary);
    EXPECT_EQ(noSummary.status, 2);
    EXPECT_EQ(noSummary.out, "");
    EXPECT_NE(noSummary.err.find(ChangedFile() + ":"), std::string::npos);
    EXPECT_NE(noSummary.err.find(": no summary; the shard did not finish"), std::string::npos)
        << noSummary.err;
}

// A shard file that a JSON tool rewrote with other spacing merges into the
// same output as the files the shards wrote.
TEST_F(MergeOfChangedShards, ReadsFilesAJsonToolRewrote) {
    // kRun names no shard, so this is the complete run that the merge must reproduce.
    const Outcome whole = RunDriver(std::string(kRun));
    ASSERT_EQ(whole.status, 0);
    // The first form spreads a value over several lines and puts spaces around the colons; the
    // second has no spaces at all. A reader that works line by line or looks for fixed spacing
    // would fail on one of them.
    for (const char* dump :
         {"json.dumps(v, indent=2, separators=(',', ' : '))", "json.dumps(v, separators=(',', ':'))"}) {
        const std::string original = FileName(0);
        const std::string rewritten = FileName(4);
        FILE* f = std::fopen(original.c_str(), "w");
        std::fwrite(Changed().data(), 1, Changed().size(), f);
        std::fclose(f);
        const std::string script = FileName(5) + ".py";
        FILE* py = std::fopen(script.c_str(), "w");
        // The dump expression is inserted into the script's last line. The script opens its output
        // with CRLF line ends, so the merge has to accept those too. Running it needs python3 on
        // the path.
        std::fprintf(py,
                     "import json, sys\n"
                     "out = open(sys.argv[2], 'w', newline='\\r\\n')\n"
                     "for line in open(sys.argv[1]):\n"
                     "    v = json.loads(line)\n"
                     "    out.write(%s + '\\n')\n",
                     dump);
        std::fclose(py);
        ASSERT_EQ(std::system(("python3 " + script + " " + original + " " + rewritten).c_str()), 0);
        std::string text;
        if (FILE* r = std::fopen(rewritten.c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, r)) > 0;) text.append(buffer, n);
            std::fclose(r);
        }
        // Guards the test itself: if the tool gave back the same text, the merge below would prove
        // nothing about other spacing.
        ASSERT_NE(text, Changed()) << dump;
        // The other two shards keep the driver's own spacing, so one merge reads both styles
        // together.
        const Outcome merged = MergeWithChanged(text);
        EXPECT_EQ(merged.status, 0) << dump << ": " << merged.err;
        EXPECT_EQ(WithoutTime(merged.out), WithoutTime(whole.out)) << dump;
    }
}

TEST(Driver, ProgressGoesToStandardErrorOnly) {
    const Outcome single = RunDriver("-u 45 --progress");
    EXPECT_EQ(single.status, 0);
    EXPECT_NE(single.err.find("values marked"), std::string::npos);
    EXPECT_EQ(single.out.find("per second"), std::string::npos);
    // A run split over threads reports units done, a different form of progress from the single
    // run above, so both are checked for leaking into standard output.
    const Outcome split = RunDriver("-u 45 --no-reduce --threads 2 --progress");
    EXPECT_EQ(split.status, 0);
    EXPECT_TRUE(std::regex_search(
        split.err, std::regex("[0-9]+ of [0-9]+ units done .* values marked at [0-9.]+ [kMGT]?/s")))
        << split.err;
    EXPECT_EQ(split.out.find("units done"), std::string::npos);
}

// Every output that cannot be written in full ends the run with exit
// status 4 and a message that names the file and the reason: into a full
// disk (/dev/full), or into a folder that does not exist.
TEST(Driver, OutputThatCannotBeWrittenEndsWithFour) {
    const std::string folder = ::testing::TempDir() + "zanthe-written-" + std::to_string(getpid());
    const std::string missing = folder + "/no-such-folder/file.json";
    const std::string shard1 = folder + "-shard1.json", shard2 = folder + "-shard2.json";
    const std::string census1 = folder + "-census1.json", census2 = folder + "-census2.json";
    // The shards and censuses made here are valid, so the merges below can fail only when they
    // write. Each must succeed first, or a later failure would have another cause.
    for (int k = 1; k <= 2; ++k) {
        ASSERT_EQ(RunDriver("-u 58 --no-reduce --json --shard " + std::to_string(k) + "/2 -o " +
                            (k == 1 ? shard1 : shard2))
                      .status,
                  0);
        ASSERT_EQ(RunDriver("-u 58 --no-reduce --census -q --shard " + std::to_string(k) + "/2 -o " +
                            (k == 1 ? census1 : census2))
                      .status,
                  0);
    }
    const std::string full = "(No space left on device)";
    // Each case has one output that fails, and any other output goes somewhere writable, such as
    // /dev/null or the -out.txt file, so the message can be tied to that output. A redirected
    // stream is named as standard output, while a file given by option is named by its path.
    const struct {
        std::string arguments;
        std::string message;  // after "zanthe-search: "
    } cases[] = {
        {"-u 58 --no-reduce --json > /dev/full", "standard output: cannot be written " + full},
        {"-u 58 --no-reduce -q > /dev/full", "standard output: cannot be written " + full},
        {"-u 58 --no-reduce --json -o /dev/full", "/dev/full: cannot be written " + full},
        {"-u 58 --no-reduce --json --threads 2 -o " + missing,
         "--output: " + missing + ": cannot be written"},
        {"--merge " + shard1 + " " + shard2 + " > /dev/full", "standard output: cannot be written " + full},
        {"--merge " + census1 + " " + census2 + " > /dev/full", "standard output: cannot be written " + full},
        {"-u 58 --no-reduce -q --classes " + missing, "--classes: " + missing + ": no temporary file"},
        {"--classes " + missing + " --merge " + shard1 + " " + shard2 + " > /dev/null",
         "--classes: " + missing + ": no temporary file"},
        {"-u 58 --no-reduce -q -o " + folder + "-out.txt --checkpoint " + missing,
         "--checkpoint: " + missing + ".lock: the checkpoint's lock file cannot be made"},
        {"--help > /dev/full", "standard output: cannot be written " + full},
        {"--version > /dev/full", "standard output: cannot be written " + full},
    };
    for (const auto& c : cases) {
        const Outcome o = RunDriver(c.arguments);
        EXPECT_EQ(o.status, 4) << c.arguments << ": " << o.err;
        EXPECT_EQ(o.err.rfind("zanthe-search: " + c.message, 0), 0u) << c.arguments << ": " << o.err;
    }
    // The results of remove are ignored, so it does not matter whether the checkpoint case got as
    // far as creating its -out.txt file.
    for (const std::string& file : {shard1, shard2, census1, census2, folder + "-out.txt"})
        std::remove(file.c_str());
}

}  // namespace
}  // namespace zanthe::driver
