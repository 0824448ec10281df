// Long runs of the driver: a signal ends a run with its summary, a run
// killed at any moment goes on from its checkpoint to the output of an
// uninterrupted run, and a checkpoint that does not fit is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_driver.h"

namespace zanthe::driver {
namespace {

std::string Temp(const std::string& name) {
    return ::testing::TempDir() + "zanthe-longrun-" + std::to_string(getpid()) + "-" + name;
}

struct Finished {
    int status;
    std::string err;
};

Finished RunToEnd(const std::vector<std::string>& arguments) {
    const std::string err = Temp("stderr.txt");
    const int status = WaitForExit(StartDriver(arguments, err));
    return {status, ReadFile(err)};
}

std::string WithoutTime(const std::string& out) {
    // A census shard's identity tells its run from every other.
    return std::regex_replace(out, std::regex("\"seconds\": [0-9.]+|, [0-9.]+ s\\n|\"run\":\\{[^}]*\\}"), "");
}

// Waits until the file holds at least `bytes` bytes (or two minutes have
// passed, for a sanitized build on a busy machine).
void WaitForOutput(const std::string& path, std::size_t bytes) {
    for (int i = 0; i < 12000 && ReadFile(path).size() < bytes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A stop signal ends a run within a second; a sanitized build runs several
// times slower, so it is given ten.
//
// The runs killed and resumed are killed at moments given as shares of the
// uninterrupted run's time, and at least `kAtLeastKilled` of them must end
// killed. The sanitized build, there for memory and undefined-behaviour
// faults rather than for counts, kills three times (before the first
// checkpoint and between later ones) instead of seven; the stop by SIGTERM
// and the resumptions to the end and after it are the same in both builds.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSecondsToStop = 10;
constexpr std::array kKillShares = {0.02, 0.15, 0.3};
constexpr int kAtLeastKilled = 2;
#else
constexpr double kSecondsToStop = 1;
constexpr std::array kKillShares = {0.02, 0.15, 0.3, 0.05, 0.25, 0.1, 0.4};
constexpr int kAtLeastKilled = 4;
#endif

// The uninterrupted runs that the interrupted ones are compared with, made
// once, and how long each took.
struct WholeOutput {
    std::string out;
    double seconds = 0;
};

const WholeOutput& TimedWholeRun(const std::vector<std::string>& arguments) {
    static std::map<std::vector<std::string>, WholeOutput> runs;
    auto& whole = runs[arguments];
    if (whole.out.empty()) {
        const std::string file = Temp("whole-" + std::to_string(runs.size()) + ".out");
        std::vector<std::string> all = arguments;
        all.insert(all.end(), {"-o", file});
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(RunToEnd(all).status, 0);
        whole.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        whole.out = ReadFile(file);
    }
    return whole;
}

const std::string& WholeRun(const std::vector<std::string>& arguments) {
    return TimedWholeRun(arguments).out;
}

const std::vector<std::string> kJsonRun = {"-u", "59", "--no-reduce", "--json", "--threads", "2"};

class Interrupted : public ::testing::TestWithParam<int> {};

// The signal ends the run within a second; what it printed is the start of
// the uninterrupted run's solutions, whole lines only, then a summary that
// counts them and says the search was stopped; the exit status is 128 plus
// the signal's number.
TEST_P(Interrupted, RunEndsWithItsSummary) {
    const int signal = GetParam();
    const std::string& whole = WholeRun(kJsonRun);
    const std::string out = Temp("interrupted-" + std::to_string(signal) + ".json");
    std::remove(out.c_str());
    std::vector<std::string> arguments = kJsonRun;
    arguments.insert(arguments.end(), {"-o", out});
    const pid_t pid = StartDriver(arguments, Temp("interrupted-err.txt"));
    WaitForOutput(out, 100000);
    ASSERT_GE(ReadFile(out).size(), 100000u);
    const auto sent = std::chrono::steady_clock::now();
    kill(pid, signal);
    const int status = WaitForExit(pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    EXPECT_EQ(status, 128 + signal);
    EXPECT_LT(seconds, kSecondsToStop);

    const std::string text = ReadFile(out);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');
    const auto summaryAt = text.rfind("{\"summary\"");
    ASSERT_NE(summaryAt, std::string::npos)
        << text.substr(text.size() - std::min<std::size_t>(text.size(), 300));
    const std::string solutions = text.substr(0, summaryAt);
    EXPECT_EQ(whole.compare(0, solutions.size(), solutions), 0)
        << "the solutions printed begin the whole run's";
    const std::size_t lines = std::count(solutions.begin(), solutions.end(), '\n');
    EXPECT_GT(lines, 0u);
    EXPECT_LT(solutions.size(), whole.size() - 1000) << "the run was stopped early";
    const std::string summary = text.substr(summaryAt);
    EXPECT_NE(summary.find("\"solutions\": " + std::to_string(lines) + ","), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"complete\": false"), std::string::npos) << summary;
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

// At bounds where every loop is wide (the fast enumeration in sets of many
// words, up to 31,250 at U = 1,000,000, where a loop of c09 or c23 has
// millions of candidates that place their cells), before and during the
// search, the first stop signal ends the run within a second, with its
// summary; a second ends it at once.
struct WideRun {
    const char* name;
    std::vector<std::string> arguments;
    int signal;
    int milliseconds;  // from the start to the signal
    bool twice;        // a second signal right after the first
};

class StoppedAtAnyBound : public ::testing::TestWithParam<WideRun> {};

TEST_P(StoppedAtAnyBound, WithinASecond) {
    const std::string err = Temp(std::string("wide-") + GetParam().name + ".txt");
    const pid_t pid = StartDriver(GetParam().arguments, err);
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam().milliseconds));
    const auto sent = std::chrono::steady_clock::now();
    kill(pid, GetParam().signal);
    if (GetParam().twice) kill(pid, GetParam().signal);
    const int status = WaitForExit(pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    EXPECT_EQ(status, 128 + GetParam().signal) << ReadFile(err);
    EXPECT_LT(seconds, kSecondsToStop);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, StoppedAtAnyBound,
    ::testing::Values(
        WideRun{"u200_first_solution", {"-u", "200", "-n", "1", "-q"}, SIGINT, 1500, false},
        WideRun{"u300", {"-u", "300"}, SIGINT, 1500, false},
        WideRun{"u300_twice", {"-u", "300"}, SIGINT, 1500, true},
        WideRun{"u1000000", {"-u", "1000000"}, SIGINT, 1500, false},
        WideRun{"u1000000_term", {"-u", "1000000", "-q"}, SIGTERM, 1500, false},
        WideRun{
            "u1000000_split", {"-u", "1000000", "--no-reduce", "-q", "--threads", "2"}, SIGHUP, 1500, false},
        WideRun{"u96_planning", {"-u", "96", "--no-reduce", "-q", "--json", "--shard", "2/3"}, SIGINT, 200, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct KilledRun {
    const char* name;
    std::vector<std::string> arguments;
    bool classes = false;  // with a classes file, compared too
};

class KilledAndResumed : public ::testing::TestWithParam<KilledRun> {};

// Stopped by SIGTERM early, killed with SIGKILL at several moments (before
// the first checkpoint, between two, near the end) and stopped once more by
// SIGTERM, each time resumed with the same command: the last resumption ends
// with the uninterrupted run's output.
TEST_P(KilledAndResumed, EndsWithTheUninterruptedOutput) {
    const std::string wholeClasses = Temp(std::string(GetParam().name) + "-whole-classes.json");
    const std::string classes = Temp(std::string(GetParam().name) + "-classes.json");
    std::vector<std::string> wholeArguments = GetParam().arguments;
    if (GetParam().classes) wholeArguments.insert(wholeArguments.end(), {"--classes", wholeClasses});
    const WholeOutput& timed = TimedWholeRun(wholeArguments);
    const std::string& whole = timed.out;
    // The moments as shares of the uninterrupted run's time, so that the
    // first kills come before the end on a fast machine and a slow one.
    auto after = [&](double share) {
        return std::chrono::milliseconds(std::max(5, static_cast<int>(1000 * share * timed.seconds)));
    };
    const std::string out = Temp(std::string(GetParam().name) + ".out");
    const std::string checkpoint = Temp(std::string(GetParam().name) + ".checkpoint");
    std::remove(out.c_str());
    std::remove(checkpoint.c_str());
    std::vector<std::string> arguments = GetParam().arguments;
    arguments.insert(arguments.end(), {"-o", out, "--checkpoint", checkpoint, "--resume"});
    if (GetParam().classes) {
        std::remove(classes.c_str());
        arguments.insert(arguments.end(), {"--classes", classes});
    }
    // Stopped by SIGTERM early, within its first unit: the checkpoint it
    // writes as it stops must resume like any other.
    {
        const pid_t pid = StartDriver(arguments, Temp("killed-err.txt"));
        std::this_thread::sleep_for(after(0.05));
        kill(pid, SIGTERM);
        const int status = WaitForExit(pid);
        EXPECT_TRUE(status == 0 || status == 128 + SIGTERM) << status;
    }
    int kills = 0;
    for (double share : kKillShares) {
        const pid_t pid = StartDriver(arguments, Temp("killed-err.txt"));
        std::this_thread::sleep_for(after(share));
        kill(pid, SIGKILL);
        kills += WaitForExit(pid) == 128 + SIGKILL;
    }
    EXPECT_GE(kills, kAtLeastKilled) << "the runs must be killed before they end";
    // Once stopped by SIGTERM, which writes the checkpoint as it stops.
    const pid_t pid = StartDriver(arguments, Temp("killed-err.txt"));
    std::this_thread::sleep_for(after(0.3));
    kill(pid, SIGTERM);
    const int status = WaitForExit(pid);
    EXPECT_TRUE(status == 0 || status == 128 + SIGTERM) << status;
    const Finished last = RunToEnd(arguments);
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(WithoutTime(ReadFile(out)), WithoutTime(whole));
    // Resumed once more after the end, it prints the same again.
    EXPECT_EQ(RunToEnd(arguments).status, 0);
    EXPECT_EQ(WithoutTime(ReadFile(out)), WithoutTime(whole));
    if (GetParam().classes) {
        EXPECT_FALSE(ReadFile(wholeClasses).empty());
        EXPECT_EQ(ReadFile(classes), ReadFile(wholeClasses));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, KilledAndResumed,
    ::testing::Values(
        KilledRun{"json", kJsonRun},
        KilledRun{"json_shard", {"-u", "60", "--no-reduce", "--json", "--shard", "2/5", "--threads", "1"}},
        KilledRun{"quiet", {"-u", "59", "--no-reduce", "-q", "--threads", "2"}},
        KilledRun{"start_values", {"-u", "59", "--no-reduce", "--json", "-s", "25,7,7,7,7"}},
        KilledRun{"census_classes",
                  {"-u", "60", "--no-reduce", "--census", "-q", "--json", "--threads", "2"},
                  true},
        KilledRun{"census_shard",
                  {"-u", "60", "--no-reduce", "--census", "-q", "--shard", "2/3", "--threads", "1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every checkpoint that cannot be resumed is refused with exit status 2 and
// a message, and the output is left as it was.
struct Refusal {
    const char* name;
    std::vector<std::string> command;  // the resumed command, before -o and --checkpoint
    const char* damage;                // "truncate": the output is cut short; "delete": removed;
                                       // "checkpoint": the checkpoint is cut short
    const char* message;
};

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, ExitsWithTwoAndAMessage) {
    const std::vector<std::string> base = {"-u", "59", "--no-reduce", "--json", "--threads", "2"};
    const std::string out = Temp("refused.out");
    const std::string checkpoint = Temp("refused.checkpoint");
    std::remove(checkpoint.c_str());
    std::vector<std::string> first = base;
    first.insert(first.end(), {"-o", out, "--checkpoint", checkpoint});
    const pid_t pid = StartDriver(first, Temp("refused-err.txt"));
    // Until a checkpoint records some output.
    const std::regex recorded("\"outputBytes\":([1-9][0-9]*)");
    std::smatch bytes;
    std::string saved;
    for (int i = 0; i < 12000 && !std::regex_search(saved = ReadFile(checkpoint), bytes, recorded); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, SIGKILL);
    WaitForExit(pid);
    ASSERT_TRUE(std::regex_search(saved, bytes, recorded)) << "no checkpoint with output: " << saved;
    const std::string damage = GetParam().damage;
    if (damage == "truncate") {
        // One byte short of what the checkpoint records.
        const std::string text = ReadFile(out);
        std::ofstream(out, std::ios::binary | std::ios::trunc) << text.substr(0, std::stoull(bytes[1]) - 1);
    } else if (damage == "delete") {
        std::remove(out.c_str());
    } else if (damage == "checkpoint") {
        const std::string text = ReadFile(checkpoint);
        std::ofstream(checkpoint, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() - 9);
    }
    const std::string before = ReadFile(out);
    std::vector<std::string> resumed = GetParam().command;
    resumed.insert(resumed.end(), {"-o", out, "--checkpoint", checkpoint, "--resume"});
    const Finished r = RunToEnd(resumed);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(out), before);
}

INSTANTIATE_TEST_SUITE_P(
    Checkpoints, Refused,
    ::testing::Values(
        Refusal{"bound", {"-u", "60", "--no-reduce", "--json"}, "", "another upper bound"},
        Refusal{"start", {"-u", "59", "--no-reduce", "--json", "-s", "7,7,7,7,7"}, "", "another start"},
        Refusal{"shard", {"-u", "59", "--no-reduce", "--json", "--shard", "1/2"}, "", "another shard"},
        Refusal{"format", {"-u", "59", "--no-reduce"}, "", "another output format"},
        Refusal{"short_output", {"-u", "59", "--no-reduce", "--json"}, "truncate", "\"outputBytes\" is"},
        Refusal{
            "missing_output", {"-u", "59", "--no-reduce", "--json"}, "delete", "the output cannot be read"},
        Refusal{"damaged",
                {"-u", "59", "--no-reduce", "--json"},
                "checkpoint",
                "a damaged checkpoint: not valid JSON"},
        Refusal{"reduction", {"-u", "59", "--json"}, "", "--checkpoint: only a run with --no-reduce"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zanthe::driver
