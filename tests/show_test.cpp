// zanthe-search --show: the cubes of the program's JSON files in the plain
// layout, each checked, and every other file refused with its line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/census_output.h"
#include "engine/solution_text.h"
#include "run_driver.h"

namespace zanthe::driver {
namespace {

std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's text with its first occurrence of `from` replaced by `to`.
std::string Edited(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = Contents(file);
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The files of one folder, made once: the classes file of bound 58, the
// first solution from the window's default start values, and a shard.
class ShowFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = ::testing::TempDir() + "zanthe-show-" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(dir_);
        for (const std::string& arguments :
             {"-u 58 --no-reduce -q --classes " + dir_ + "classes.json -o " + dir_ + "census.txt",
              "-u 58 -s 13,7,57,20,23 -n 1 --json -o " + dir_ + "one.json",
              "-u 58 -s 13,7,57,20,23 -n 1 -o " + dir_ + "one.txt",
              "-u 58 --no-reduce --json --shard 7/8 -o " + dir_ + "shard.json",
              "-u 58 --no-reduce --json -q -o " + dir_ + "quiet.json",
              "-u 58 --no-reduce --census -q --shard 1/2 -o " + dir_ + "census-shard.json"})
            ASSERT_EQ(RunDriver(arguments).status, 0) << arguments;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

    static std::string Read(const std::string& file) { return Contents(dir_ + file); }
    static void Write(const std::string& file, const std::string& text) {
        std::ofstream(dir_ + file, std::ios::binary) << text;
    }
    // The lines that do not begin with a blank: every cube's heading, and
    // the lines of files without cubes.
    static std::vector<std::string> Headings(const std::string& out) {
        std::vector<std::string> headings;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] != ' ') headings.push_back(line);
        return headings;
    }

    static inline std::string dir_;
};

// The 36 classes of bound 58, each under its heading with the layers of the
// cube the classes file holds.
TEST_F(ShowFiles, ShowsTheClassesOfBound58AsCubes) {
    std::vector<CubeClass> classes;
    ASSERT_EQ(ReadClassLines(Read("classes.json"), true, classes), "");
    ASSERT_EQ(classes.size(), 36u);
    const Outcome shown = RunDriver("--show " + dir_ + "classes.json");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.err, "");
    std::string expected;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        EXPECT_EQ(classes[i].bound, 58);
        const std::string n = std::to_string(i + 1);
        expected += dir_ + "classes.json:" + n + ": class " + n + ", bound 58\n" +
                    LayersText(classes[i].cells) + "\n";
    }
    EXPECT_EQ(shown.out, expected);

    // The classes file of a resumable census while it runs: the same
    // classes without their numbers.
    const std::regex number("\"class\": [0-9]+, ");
    Write("class-log.json", std::regex_replace(Read("classes.json"), number, ""));
    const Outcome log = RunDriver("--show " + dir_ + "class-log.json");
    ASSERT_EQ(log.status, 0) << log.err;
    EXPECT_EQ(log.out, std::regex_replace(expected, std::regex("/classes.json:"), "/class-log.json:"));
}

// A solution shows the layers the plain output prints for it.
TEST_F(ShowFiles, ShowsARunsSolutionAsThePlainOutputPrintsIt) {
    const Outcome shown = RunDriver("--show " + dir_ + "one.json");
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The plain output: the solution's heading, its four rows, an empty line.
    std::istringstream plain(Read("one.txt"));
    std::string line, layers;
    std::getline(plain, line);
    for (int row = 1; row <= 4 && std::getline(plain, line); ++row) layers += line + "\n";
    EXPECT_EQ(shown.out, dir_ + "one.json:1: solution 1, bound 58\n" + layers + "\n");
}

// Files without cubes are named as such; several files are shown in turn.
TEST_F(ShowFiles, ShowsEveryFileInTurn) {
    const Outcome shown = RunDriver("--show " + dir_ + "quiet.json " + dir_ + "shard.json " + dir_ +
                                    "census-shard.json -o " + dir_ + "shown.txt");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, "");
    const std::vector<std::string> headings = Headings(Read("shown.txt"));
    const std::string solutions = Field(Read("shard.json"), "solutions");
    ASSERT_EQ(headings.size(), std::stoul(solutions) + 2) << solutions;
    EXPECT_EQ(headings.front(), dir_ + "quiet.json: no cubes");
    EXPECT_EQ(headings[1], dir_ + "shard.json:1: solution 1, bound 58");
    EXPECT_EQ(headings[headings.size() - 2],
              dir_ + "shard.json:" + solutions + ": solution " + solutions + ", bound 58");
    EXPECT_EQ(headings.back(), dir_ + "census-shard.json: no cubes");
}

struct Refused {
    const char* name;
    // Made from the files of the folder by Edit; none: `name` is read as it is.
    std::string (*edit)(const std::string& dir);
    std::string message;  // after "zanthe-search: --show: FILE"
};

void PrintTo(const Refused& r, std::ostream* os) { *os << '\'' << r.name << '\''; }

class RefusedFiles : public ShowFiles, public ::testing::WithParamInterface<Refused> {};

// Nothing of a refused file is shown; the message names it and its line.
TEST_P(RefusedFiles, AreNamedWithTheirLine) {
    const Refused& r = GetParam();
    if (r.edit != nullptr) Write(r.name, r.edit(dir_));
    const Outcome shown = RunDriver("--show " + dir_ + r.name);
    EXPECT_EQ(shown.status, 2);
    EXPECT_EQ(shown.out, "");
    EXPECT_EQ(shown.err, "zanthe-search: --show: " + dir_ + r.name + r.message + "\n");
}

const Refused kRefused[] = {
    {"census.txt", nullptr, ":1: the value is not an object: neither a solution nor the summary"},
    {"one.txt", nullptr, ":1: the value is not an object: neither a solution nor the summary"},
    {"missing.json", nullptr, ": cannot be read (No such file or directory)"},
    {"", nullptr, ": not a regular file; --show reads its files twice, so save a pipe's output first"},
    // A class whose cube breaks a line.
    {"broken-class.json",
     [](const std::string& dir) {
         return Edited(dir + "classes.json",
                       "{\"class\": 2, \"bound\": 58, \"stabiliser\": 1, \"cells\": [13, 20",
                       "{\"class\": 2, \"bound\": 58, \"stabiliser\": 1, \"cells\": [13, 21");
     },
     ":2: not a cube: the line c01 c02 c03 c04 sums to 131"},
    // A solution whose repeated corner differs from its stored cell.
    {"broken-solution.json",
     [](const std::string& dir) { return Edited(dir + "one.json", "[52, 34, 31, 13,", "[52, 34, 31, 14,"); },
     ":1: solution 1 fails its check: c13 = 13 does not repeat c04 = 14"},
    // A cube outside the run's value range.
    {"other-bound.json",
     [](const std::string& dir) {
         return Edited(dir + "one.json", "\"upperBound\": 58", "\"upperBound\": 57");
     },
     ":1: solution 1 fails its check: it needs the upper bound 58, the run's is 57"},
    {"cut.json", [](const std::string& dir) { return Contents(dir + "one.json").substr(0, 300); },
     ":1: the last JSON value is cut off"},
    {"checkpoint.json", [](const std::string&) { return std::string("{\"checkpoint\": {}}\n"); },
     ":1: an unknown or repeated field \"checkpoint\""},
    {"cut-census-shard.json",
     [](const std::string& dir) {
         const std::string text = Contents(dir + "census-shard.json");
         return text.substr(0, text.rfind("{\"summary\""));
     },
     ":3: not valid JSON"},
};

INSTANTIATE_TEST_SUITE_P(Show, RefusedFiles, ::testing::ValuesIn(kRefused));

// A refused file stops the show: the files before it are shown.
TEST_F(ShowFiles, StopsAtARefusedFile) {
    const Outcome shown =
        RunDriver("--show " + dir_ + "one.json " + dir_ + "census.txt " + dir_ + "one.json");
    EXPECT_EQ(shown.status, 2);
    EXPECT_EQ(Headings(shown.out), std::vector<std::string>{dir_ + "one.json:1: solution 1, bound 58"});
    EXPECT_EQ(shown.err.substr(0, shown.err.find(':', 24)), "zanthe-search: --show: " + dir_ + "census.txt");
}

}  // namespace
}  // namespace zanthe::driver
