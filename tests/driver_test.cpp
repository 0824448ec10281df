#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

#include "driver/options.h"
#include "recording_hooks.h"
#include "run_driver.h"

namespace zanthe::driver {
namespace {

struct BadCommandLine {
    std::vector<std::string> arguments;
    const char* error;
};

class CommandLineErrors : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(CommandLineErrors, NameTheOptionInTheWindowsWords) {
    const ParsedCommandLine parsed = ParseCommandLine(GetParam().arguments);
    EXPECT_EQ(parsed.action, ParsedCommandLine::Action::error);
    EXPECT_EQ(parsed.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineErrors,
    ::testing::Values(
        BadCommandLine{{"-u"}, "--upper-bound: no input"},
        BadCommandLine{{"--upper-bound="}, "--upper-bound: no input"},
        BadCommandLine{{"-u", "6x"}, "--upper-bound: no cipher"},
        BadCommandLine{{"-u", "0"}, "--upper-bound: erroneous number"},
        BadCommandLine{{"-u", "1000001"}, "--upper-bound: erroneous number"},
        BadCommandLine{{"-s", "13,7,57,20"},
                       "--start: five values are needed, c04,c11,c10,c14,c09, separated by commas"},
        BadCommandLine{{"-s", "13,,57,20,23"}, "--start c11: no input"},
        BadCommandLine{{"-s", "13,7,5-7,20,23"}, "--start c10: no cipher"},
        BadCommandLine{{"-u", "58", "-s", "13,7,57,20,60"}, "--start c09: erroneous number"},
        BadCommandLine{{"-s", "-,7,57,20,23"}, "--start c04: erroneous number"},
        BadCommandLine{{"-n", "0"}, "--max-solutions: erroneous number"},
        BadCommandLine{{"--json=yes"}, "--json: takes no value"},
        BadCommandLine{{"--engine", "quick"}, "--engine: is 'fast' or 'reference', not 'quick'"},
        BadCommandLine{{"--threads", "0"}, "--threads: erroneous number"},
        BadCommandLine{{"--shards"}, "unrecognized argument '--shards'"},
        BadCommandLine{{"-o"}, "--output: no input"},
        BadCommandLine{{"--no-reduce", "--checkpoint", "c.json"},
                       "--checkpoint: needs --output FILE, the output that a resumed run goes on with"},
        BadCommandLine{{"--no-reduce", "-o", "c.json", "--checkpoint", "c.json"},
                       "--checkpoint: must not be the output file"},
        BadCommandLine{
            {"--no-reduce", "-n", "5", "-o", "out", "--checkpoint", "c.json"},
            "--checkpoint: only a run with --no-reduce and without --max-solutions can be resumed, "
            "since each solution of another run decides how the rest of it goes"},
        BadCommandLine{{"--no-reduce", "-o", "out", "--resume"}, "--resume: needs --checkpoint FILE"},
        BadCommandLine{{"--resume=yes"}, "--resume: takes no value"}));

TEST(CommandLine, ReadsEveryOptionInBothForms) {
    const ParsedCommandLine parsed = ParseCommandLine(
        {"-u58", "--start=13,7,57,20,23", "--no-reduce", "-n", "3", "--json", "-q", "--progress"});
    ASSERT_EQ(parsed.action, ParsedCommandLine::Action::run) << parsed.error;
    const Options& o = parsed.options;
    EXPECT_EQ(o.upperBound, 58);
    ASSERT_TRUE(o.start);
    EXPECT_EQ(o.start->c04, 13);
    EXPECT_EQ(o.start->c11, 7);
    EXPECT_EQ(o.start->c10, 57);
    EXPECT_EQ(o.start->c14, 20);
    EXPECT_EQ(o.start->c09, 23);
    EXPECT_FALSE(o.reduce);
    EXPECT_EQ(o.maxSolutions, 3);
    EXPECT_TRUE(o.json && o.quiet && o.progress);
    EXPECT_FALSE(o.output || o.checkpoint || o.resume);

    const Options resumable =
        ParseCommandLine({"--no-reduce", "-oout.json", "--checkpoint=run.ckpt", "--resume"}).options;
    EXPECT_EQ(resumable.output, "out.json");
    EXPECT_EQ(resumable.checkpoint, "run.ckpt");
    EXPECT_TRUE(resumable.resume);

    const Options defaults = ParseCommandLine({}).options;
    EXPECT_EQ(defaults.upperBound, 64);
    EXPECT_FALSE(defaults.start);
    EXPECT_TRUE(defaults.reduce);
    EXPECT_FALSE(defaults.maxSolutions);
}

TEST(CommandLine, StartValuesAreCheckedAgainstTheBoundGivenAfterThem) {
    EXPECT_EQ(ParseCommandLine({"-s", "0,7,57,20,65"}).action, ParsedCommandLine::Action::run);
    EXPECT_EQ(ParseCommandLine({"-s", "0,7,57,20,65", "-u", "58"}).error, "--start c04: erroneous number");
}

TEST(Driver, PlainOutputShowsTheLayersAndEndsWithTheWindowsSummary) {
    const Outcome o = RunDriver("-u 58 -s 13,7,57,20,23 -n 1");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("solution no.: 1    smallest upper bound: 58\n"
                         "  52  34  31  13     41  11  51  27     24  53  15  38     13  32  33  52\n"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("computation terminated\nexactly one solution was found.\n"), std::string::npos);
    EXPECT_NE(o.out.find(", stopped before the end of the search"), std::string::npos);

    const Outcome none = RunDriver("-u 40 --no-reduce");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out.rfind("computation terminated\nno solution was found.\n", 0), 0u) << none.out;
    EXPECT_NE(none.out.find("5916 values marked, 1940 working displays"), std::string::npos);
}

TEST(Driver, JsonLinesGiveEachSolutionWithAllSixtyFourCellsAndASummary) {
    const Outcome o = RunDriver("-u 58 -s 13,7,57,20,23 -n 1 --json");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(
        o.out.substr(0, o.out.find('\n')),
        "{\"solution\": 1, \"smallestUpperBound\": 58, \"cells\": [52, 34, 31, 13, 42, 19, 47, 22, 23, "
        "57, 7, 43, 13, 20, 45, 52, 41, 11, 51, 27, 9, 26, 39, 56, 55, 39, 26, 10, 25, 54, 14, 37, 24, 53, "
        "15, 38, 49, 39, 26, 16, 17, 26, 39, 48, 40, 12, 50, 28, 13, 32, 33, 52, 30, 46, 18, 36, 35, 8, "
        "58, 29, 52, 44, 21, 13]}");
    const std::string summary = o.out.substr(o.out.find("{\"summary\""));
    EXPECT_EQ(Field(summary, "marks"), "975");
    EXPECT_EQ(Field(summary, "workingDisplays"), "2");
    EXPECT_EQ(Field(summary, "complete"), "false");
}

// The driver's summary agrees with the engine run in this process.
TEST(Driver, CompleteRunAgreesWithTheEngine) {
    SearchState state;
    const StartValues start{.c04 = 32, .c10 = 1, .c11 = 1, .c14 = 1, .c09 = 1};
    PrepareSearchState(state, 64, &start);
    testing::RecordingHooks hooks(state, true);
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
    for (const char* run :
         {"-u 58 -s 30,7,7,7,7", "-u 45", "-u 64 -s 18,33,33,20,23", "-u 64 -s 40,20,25,30,35"}) {
        const std::string arguments = std::string(run) + " --no-reduce --json";
        const Outcome one = RunDriver(arguments + " --threads 1");
        const Outcome three = RunDriver(arguments + " --threads 3");
        EXPECT_EQ(one.status, 0) << run;
        EXPECT_EQ(WithoutTime(three.out), WithoutTime(one.out)) << run;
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
        files.push_back(::testing::TempDir() + "zanthe-shard-" + std::to_string(getpid()) + "-" +
                        std::to_string(k) + ".json");
        const Outcome shard =
            RunDriver(run + " --threads 1 --shard " + std::to_string(k) + "/3 >" + files.back());
        ASSERT_EQ(shard.status, 0) << shard.err;
    }
    const Outcome merged = RunDriver("--merge " + files[2] + " " + files[0] + " " + files[1]);
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(WithoutTime(merged.out), WithoutTime(whole.out));

    const Outcome missing = RunDriver("--merge " + files[0] + " " + files[2]);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("shards missing of 3: 2"), std::string::npos) << missing.err;
    const Outcome twice = RunDriver("--merge " + files[0] + " " + files[0] + " " + files[1] + " " + files[2]);
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("shard 1 is given twice"), std::string::npos) << twice.err;
    EXPECT_EQ(
        RunDriver("-u 58 --shard 1/2").err.find("zanthe-search: --shard: splits only runs with --no-reduce"),
        0u);
}

TEST(Driver, BadArgumentsExitWithTwoAndSearchNothing) {
    const Outcome o = RunDriver("-u 64 -s 13,7,57,20,66");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("zanthe-search: --start c09: erroneous number"), std::string::npos) << o.err;
}

TEST(Driver, HelpAndVersion) {
    const Outcome help = RunDriver("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: zanthe-search [OPTION]...", 0), 0u);
    const Outcome version = RunDriver("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zanthe-search (zanthe) ", 0), 0u);
}

TEST(Driver, ProgressGoesToStandardErrorOnly) {
    const Outcome single = RunDriver("-u 45 --progress");
    EXPECT_EQ(single.status, 0);
    EXPECT_NE(single.err.find("values marked"), std::string::npos);
    EXPECT_EQ(single.out.find("per second"), std::string::npos);
    const Outcome split = RunDriver("-u 45 --no-reduce --threads 2 --progress");
    EXPECT_EQ(split.status, 0);
    EXPECT_TRUE(
        std::regex_search(split.err, std::regex("[0-9]+ of [0-9]+ units done .* values marked per second "
                                                ".* about [0-9]+ s left")))
        << split.err;
    EXPECT_EQ(split.out.find("units done"), std::string::npos);
}

}  // namespace
}  // namespace zanthe::driver
