// The progress line of --progress: its numbers as people read them, when a
// time left is given, how it is written on a terminal and elsewhere, and
// what the real driver leaves on a pseudo-terminal and in a file.
#include "driver/progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "driver/readable_text.h"
#include "run_driver.h"

namespace zanthe::driver {
namespace {

struct Reading {
    double value;
    const char* text;
};

TEST(ReadableText, Rates) {
    const Reading rates[] = {
        {0, "0 /s"},        {7, "7 /s"},        {950, "950 /s"},     {999.4, "999 /s"},
        {999.5, "1.0 k/s"}, {1.9e3, "1.9 k/s"}, {6.27e9, "6.3 G/s"}, {9.96e9, "10 G/s"},
        {63.4e9, "63 G/s"}, {630e9, "630 G/s"}, {1.5e12, "1.5 T/s"}, {2e15, "2000 T/s"},
    };
    for (const Reading& r : rates) EXPECT_EQ(RateText(r.value), r.text) << r.value;
}

TEST(ReadableText, Durations) {
    const Reading durations[] = {
        {0, "0.0 s"},          {0.44, "0.4 s"},     {9.94, "9.9 s"},          {9.96, "10 s"},
        {42.4, "42 s"},        {59.6, "1 min 0 s"}, {725, "12 min 5 s"},      {3599.6, "1 h 0 min"},
        {19920, "5 h 32 min"}, {86400, "1 d 0 h"},  {19944710, "230 d 20 h"},
    };
    for (const Reading& d : durations) EXPECT_EQ(DurationText(d.value), d.text) << d.value;
}

TEST(ReadableText, CountsInTheSingularAndThePlural) {
    EXPECT_EQ(CountText(0, "value marked", "values marked"), "0 values marked");
    EXPECT_EQ(CountText(1, "value marked", "values marked"), "1 value marked");
    EXPECT_EQ(CountText(2, "working display", "working displays"), "2 working displays");
}

TEST(ProgressLine, TimeLeftOnlyOnceItMeansSomething) {
    struct Case {
        double seconds, workDone, workLeft;
        std::optional<double> left;
    };
    const Case cases[] = {
        {4.9, 50, 50, std::nullopt},     // too early, however much is done
        {5, 0.99, 99.01, std::nullopt},  // less than 1 % of the work done
        {20, 0, 100, std::nullopt},      // nothing done in this run yet
        {5, 1, 99, 495},
        {10, 50, 50, 10},
        {10, 100, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecondsLeft(c.seconds, c.workDone, c.workLeft), c.left) << c.seconds;
}

// What a ProgressLine writes, into memory.
class Written {
public:
    Written() : file_(open_memstream(&buffer_, &size_)) {}
    ~Written() {
        std::fclose(file_);
        std::free(buffer_);
    }
    std::FILE* File() { return file_; }
    std::string Text() {
        std::fflush(file_);
        return std::string(buffer_, size_);
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

TEST(ProgressLine, OnATerminalRewrittenInPlaceAndClearedToItsEnd) {
    using std::chrono::milliseconds;
    const auto start = ProgressLine::Clock::now();
    Written out;
    ProgressLine line(out.File(), true, start);
    EXPECT_FALSE(line.Due(start + milliseconds(249)));
    EXPECT_TRUE(line.Due(start + milliseconds(250)));
    line.Write("1 of 9 units done | estimating", start + milliseconds(250), false);
    EXPECT_FALSE(line.Due(start + milliseconds(499)));
    EXPECT_TRUE(line.Due(start + milliseconds(500)));
    line.Write("9 of 9 units done", start + milliseconds(600), true);
    EXPECT_EQ(out.Text(), "\r1 of 9 units done | estimating\x1b[K\r9 of 9 units done\x1b[K\n");
}

TEST(ProgressLine, ElsewhereAPlainLineEveryTenSeconds) {
    using std::chrono::milliseconds;
    const auto start = ProgressLine::Clock::now();
    Written out;
    ProgressLine line(out.File(), false, start);
    EXPECT_FALSE(line.Due(start + milliseconds(9999)));
    EXPECT_TRUE(line.Due(start + milliseconds(10000)));
    line.Write("1 of 9 units done | estimating", start + milliseconds(10000), false);
    EXPECT_FALSE(line.Due(start + milliseconds(19999)));
    EXPECT_TRUE(line.Due(start + milliseconds(20000)));
    line.Write("9 of 9 units done", start + milliseconds(12000), true);
    EXPECT_EQ(out.Text(), "1 of 9 units done | estimating\n9 of 9 units done\n");
}

// Runs the real driver with its standard error on a pseudo-terminal and its
// standard output thrown away; returns what the terminal received.
std::string RunOnTerminal(const std::string& arguments) {
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        const std::string command = std::string(ZANTHE_SEARCH) + " " + arguments + " >/dev/null";
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string received;
    char buffer[4096];
    // Reading ends with EIO once the driver has closed its side.
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return received;
}

// The lines a terminal shows after `received`: a carriage return goes back
// to the start of the line, ESC [ K clears from there to the end of the
// line, anything else is written over what stood there. (The terminal sends
// each line feed as a carriage return and a line feed.)
std::vector<std::string> Screen(const std::string& received) {
    std::vector<std::string> lines{""};
    std::size_t column = 0;
    for (std::size_t i = 0; i < received.size(); ++i) {
        std::string& line = lines.back();
        if (received[i] == '\r') {
            column = 0;
        } else if (received[i] == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (received.compare(i, 3, "\x1b[K") == 0) {
            line.resize(std::min(line.size(), column));
            i += 2;
        } else {
            if (column < line.size())
                line[column] = received[i];
            else
                line += received[i];
            ++column;
        }
    }
    return lines;
}

struct ProgressRun {
    const char* arguments;
    const char* line;  // every line but the last
    const char* last;
};

const char* const kRate = "[0-9]+(\\.[0-9])? [kMGT]?/s";
const char* const kTime = "[0-9.]+ (s|min [0-9]+ s)";

std::regex Whole(const std::string& pattern) {
    std::string p = pattern;
    for (std::size_t at; (at = p.find("RATE")) != std::string::npos;) p.replace(at, 4, kRate);
    for (std::size_t at; (at = p.find("TIME")) != std::string::npos;) p.replace(at, 4, kTime);
    return std::regex(p);
}

class ProgressOutput : public ::testing::TestWithParam<ProgressRun> {};

// On a terminal each line replaces the one before, so that only the last
// is left on the screen, nothing of a longer line behind it; every line
// reads as it should.
TEST_P(ProgressOutput, OnATerminalOnlyTheLastLineIsLeft) {
    const std::string received = RunOnTerminal(GetParam().arguments);
    EXPECT_EQ(Screen(received), (std::vector<std::string>{Screen(received).front(), ""})) << received;
    EXPECT_TRUE(std::regex_match(Screen(received).front(), Whole(GetParam().last))) << received;
    std::vector<std::string> lines;
    // A bare ESC [ K is the line taken off before a solution is printed.
    for (std::size_t at = 0, next; (next = received.find('\r', at + 1)) != std::string::npos; at = next)
        if (std::string line = received.substr(at + 1, next - at - 1); line != "\x1b[K")
            lines.push_back(std::move(line));
    ASSERT_GE(lines.size(), 2u) << received;  // at least one line before the last
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_GE(lines[i].size(), 3u);
        EXPECT_EQ(lines[i].substr(lines[i].size() - 3), "\x1b[K");
        EXPECT_TRUE(std::regex_match(lines[i].substr(0, lines[i].size() - 3), Whole(GetParam().line)))
            << lines[i];
    }
}

// In a file every line is a plain line of its own: one every ten seconds
// (none in a run shorter than that) and the last one at the end.
TEST_P(ProgressOutput, InAFilePlainLines) {
    const Outcome o = RunDriver(std::string(GetParam().arguments));
    ASSERT_EQ(o.status, 0);
    ASSERT_FALSE(o.err.empty());
    EXPECT_EQ(o.err.find_first_of("\r\x1b"), std::string::npos) << o.err;
    ASSERT_EQ(o.err.back(), '\n') << o.err;
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; at < o.err.size(); at = end + 1) {
        end = o.err.find('\n', at);
        lines.push_back(o.err.substr(at, end - at));
    }
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], Whole(GetParam().line))) << lines[i];
    EXPECT_TRUE(std::regex_match(lines.back(), Whole(GetParam().last))) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ProgressOutput,
    ::testing::Values(
        ProgressRun{"-u 60 -q --progress",
                    "c04 [0-9]+ c11 [0-9]+ c10 [0-9]+ c14 [0-9]+ \\| [0-9]+ values marked, RATE \\| TIME",
                    "c04 32 c11 33 c10 33 c14 33 \\| 2583547225 values marked, RATE \\| TIME"},
        // The solutions on standard output leave no trace in the file.
        ProgressRun{"-u 60 --progress",
                    "c04 [0-9]+ c11 [0-9]+ c10 [0-9]+ c14 [0-9]+ \\| [0-9]+ values marked, RATE \\| TIME",
                    "c04 32 c11 33 c10 33 c14 33 \\| 2583547225 values marked, RATE \\| TIME"},
        ProgressRun{"-u 58 --no-reduce --threads 2 -q --progress",
                    "[0-9]+ of 1352 units done \\([0-9]+ %\\) \\| values marked at RATE \\| TIME \\| "
                    "(estimating|about TIME left)",
                    "1352 of 1352 units done \\(100 %\\) \\| values marked at RATE \\| TIME"}));

}  // namespace
}  // namespace zanthe::driver
