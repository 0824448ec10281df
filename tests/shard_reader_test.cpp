/*
 * Feeds ReadShard with shard output built in memory and checks what it hands on or how it refuses.
 * Small builders make solution and summary lines, some of them broken on purpose, and ReadText
 * runs the reader over the text and gathers the result. ReadShard passes each solution to a
 * callback, fills in the summary and returns an empty string, or a problem that begins with the
 * line number. The callback answers in the same way: an empty string lets the reading go on, any
 * other text ends it. The size passed along is the most the reader may take from the stream, so it
 * has to match the text.
 */
#include "driver/shard_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zanthe::driver {
namespace {

// A solution line as the driver writes it; the reader checks only its form,
// so any 64 cell values do.
std::string SolutionLine(int number, int firstCell = 1) {
    std::string line =
        "{\"solution\": " + std::to_string(number) + ", \"smallestUpperBound\": 58, \"cells\": [";
    // The cells count up from firstCell, so SolutionLine(2, 5) holds 5 to 68. Values above 64 are
    // fine here.
    for (int k = 1; k <= kCellCount; ++k) line += (k > 1 ? ", " : "") + std::to_string(firstCell + k - 1);
    return line + "]}\n";
}

// The shard argument is put in as raw JSON, quotes included, so a test can also pass a bare number
// or a malformed K/N. The number of solutions must match the lines before it, or the reader
// refuses the summary.
std::string SummaryLine(int solutions, const std::string& shard = "\"2/3\"") {
    return "{\"summary\": {\"upperBound\": 58, \"solutions\": " + std::to_string(solutions) +
           ", \"smallestUpperBound\": 58, \"marks\": 975, \"workingDisplays\": 2, \"seconds\": 0.25, "
           "\"complete\": true, \"shard\": " +
           shard + ", \"start\": null, \"units\": {\"first\": 10, \"end\": 20, \"of\": 30}}}\n";
}

// The result of one reading. After a problem the solutions are those handed over before it, so
// check the problem first.
struct Read {
    std::string problem;
    std::vector<ShardSolution> solutions;
    ShardSummary summary;
};

// Gives the reader the exact length of the text as its size. A small chunkBytes makes it read in
// pieces, so that values run across the edge of a read.
Read ReadText(const std::string& text, std::size_t chunkBytes = kShardChunkBytes) {
    Read read;
    std::istringstream in(text);
    read.problem = ReadShard(
        in,
        [&](const ShardSolution& s) {
            read.solutions.push_back(s);
            return std::string();
        },
        read.summary, text.size(), chunkBytes);
    return read;
}

TEST(ShardReader, ReadsTheSolutionsAndTheSummary) {
    const Read read = ReadText(SolutionLine(1) + SolutionLine(2, 5) + SummaryLine(2));
    ASSERT_EQ(read.problem, "");
    ASSERT_EQ(read.solutions.size(), 2u);
    EXPECT_EQ(read.solutions[1].line, 2);
    EXPECT_EQ(read.solutions[1].number, 2);
    EXPECT_EQ(read.solutions[1].smallestUpperBound, 58);
    EXPECT_EQ(read.solutions[1].cells[1], 5);
    EXPECT_EQ(read.solutions[1].cells[64], 68);
    const ShardSummary& s = read.summary;
    EXPECT_EQ(s.line, 3);
    EXPECT_EQ(s.upperBound, 58);
    EXPECT_EQ(s.solutions, 2);
    EXPECT_EQ(s.smallestUpperBound, 58);
    EXPECT_EQ(s.marks, 975u);
    EXPECT_EQ(s.workingDisplays, 2u);
    EXPECT_EQ(s.seconds, 0.25);
    EXPECT_TRUE(s.complete);
    EXPECT_EQ(s.shard, 2);
    EXPECT_EQ(s.shards, 3);
    EXPECT_FALSE(s.start);
    EXPECT_EQ(s.slice, (ShardSlice{10, 20, 30}));
}

// The same values with other JSON spacing, keys in another order, escaped
// letters and line breaks inside the values: read in small pieces, so that
// values go on past the end of a read.
TEST(ShardReader, AcceptsAnyJsonSpacingAcrossReads) {
    // Each solution takes 69 lines here: two to open it, 64 for the cells and three to close it.
    // The \r\n counts as one line break.
    std::string spaced;
    for (int number = 1; number <= 40; ++number) {
        spaced += "{\r\n  \"cells\" : [\n";
        for (int k = 1; k <= kCellCount; ++k)
            spaced += "    " + std::to_string(number + k) + (k < 64 ? ",\n" : "\n");
        spaced += "  ],\t\"smallestUpperBound\":58,\n  \"solution\":" + std::to_string(number) + "\n}\n";
    }
    spaced +=
        "{\"summary\":{\"units\":{\"of\":30,\"end\":20,\"first\":10},\"start\":\"13,7,57,20,23\",\"shard\":\"2\\/3\",\"complete\":true,\"seconds\":2.5e-1,"
        "\"workingDisplays\":2,\"marks\":975,\"smallestUpperBound\":null,\"solutions\":40,"
        "\"u\\u0070perBound\":58}}";
    // The same on one line, as a JSON tool writes a stream compacted.
    std::string oneLine;
    for (char c : spaced)
        if (c != '\n' && c != '\r') oneLine += c;
    for (std::size_t chunk : {std::size_t{512}, std::size_t{4096}}) {
        const Read read = ReadText(oneLine, chunk);
        ASSERT_EQ(read.problem, "") << chunk;
        ASSERT_EQ(read.solutions.size(), 40u) << chunk;
        EXPECT_EQ(read.solutions[39].line, 1) << chunk;
        EXPECT_EQ(read.solutions[39].cells[64], 40 + 64) << chunk;
        EXPECT_EQ(read.summary.upperBound, 58);
    }
    // Each solution in this text is longer than 512 characters, so with the smallest chunk none
    // fits into a single read.
    for (std::size_t chunk : {std::size_t{512}, std::size_t{4096}, kShardChunkBytes}) {
        const Read read = ReadText(spaced, chunk);
        ASSERT_EQ(read.problem, "") << chunk;
        ASSERT_EQ(read.solutions.size(), 40u) << chunk;
        EXPECT_EQ(read.solutions[39].line, 39 * 69 + 1) << chunk;
        EXPECT_EQ(read.solutions[39].cells[64], 40 + 64) << chunk;
        EXPECT_EQ(read.summary.shard, 2);
        EXPECT_EQ(read.summary.start, (StartValues{.c04 = 13, .c10 = 57, .c11 = 7, .c14 = 20, .c09 = 23}));
        EXPECT_EQ(read.summary.upperBound, 58);
        EXPECT_FALSE(read.summary.smallestUpperBound);
    }
}

struct BadShard {
    std::string text;
    const char* problem;  // what ReadShard says, line number first
};

class ShardReaderRefuses : public ::testing::TestWithParam<BadShard> {};

TEST_P(ShardReaderRefuses, NamingTheLine) {
    EXPECT_EQ(ReadText(GetParam().text).problem, GetParam().problem);
}

// Solution 1 with the given text as its cells, put in unchecked so that it may be wrong in number
// or type.
std::string WithCells(const std::string& cells) {
    return "{\"solution\": 1, \"smallestUpperBound\": 58, \"cells\": [" + cells + "]}\n";
}

// Counts from 1 to count - 1 and then adds last as it stands. Cells(64, "6.5") therefore has one
// bad value, in cell 64, and Cells(63, "63") is only one short.
std::string Cells(int count, const std::string& last) {
    std::string cells;
    for (int k = 1; k < count; ++k) cells += std::to_string(k) + ", ";
    return cells + last;
}

// Cuts from the field's name through the next comma and space. This works for a field that has
// another one after it and no comma and space inside its value; it would leave a broken line for
// "units".
std::string SummaryWithout(const std::string& field) {
    std::string line = SummaryLine(0);
    const auto at = line.find("\"" + field + "\"");
    return line.erase(at, line.find(", ", at) + 2 - at);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShardReaderRefuses,
    ::testing::Values(
        BadShard{"", "1: no summary; the shard did not finish"},
        BadShard{SolutionLine(1), "2: no summary; the shard did not finish"},
        BadShard{SolutionLine(1) + SummaryLine(1).substr(0, 60), "2: the last JSON value is cut off"},
        BadShard{SolutionLine(1) + "\n\n" + SummaryLine(2),
                 "4: the summary counts 2 solutions, the file holds 1"},
        BadShard{SummaryLine(0) + SolutionLine(1),
                 "2: a value after the summary, which ends the shard's output"},
        BadShard{"[1, 2]\n", "1: the value is not an object: neither a solution nor the summary"},
        BadShard{"hello\n", "1: the value is not an object: neither a solution nor the summary"},
        BadShard{"{\"solution\": 1 \"cells\": []}\n",
                 "1: not valid JSON: The JSON document has an improper "
                 "structure: missing or superfluous commas, braces, missing "
                 "keys, etc."},
        BadShard{SolutionLine(2), "1: solution 2 where solution 1 is due"},
        BadShard{SolutionLine(1) + SolutionLine(1), "2: solution 1 where solution 2 is due"},
        BadShard{WithCells(Cells(63, "63")), "1: \"cells\" holds 63 values, a cube has 64"},
        BadShard{WithCells(Cells(65, "65")), "1: \"cells\" holds more than 64 values"},
        BadShard{WithCells(Cells(64, "6.5")), "1: cell 64 is not a whole number"},
        BadShard{WithCells(Cells(64, "\"64\"")), "1: cell 64 is not a whole number"},
        BadShard{WithCells(Cells(64, "99999999999999999999")), "1: cell 64 is not a whole number"},
        BadShard{WithCells(Cells(64, "1000001")), "1: cell 64 = 1000001 lies outside every value range"},
        BadShard{WithCells(Cells(5, "-999936")), "1: cell 5 = -999936 lies outside every value range"},
        BadShard{"{\"solution\": 1, \"cells\": [1]}\n", "1: \"cells\" holds 1 values, a cube has 64"},
        BadShard{"{\"solution\": 1, \"smallestUpperBound\": 58}\n", "1: a solution lacks \"cells\""},
        BadShard{"{\"solution\": 0}\n", "1: \"solution\" is 0, not a whole number from 1 to 9223372036854775807"},
        BadShard{"{\"solution\": 1, \"solution\": 1}\n", "1: an unknown or repeated field \"solution\""},
        BadShard{"{\"comment\": 1}\n", "1: an unknown or repeated field \"comment\""},
        BadShard{SummaryLine(0).replace(SummaryLine(0).size() - 3, 3, "}, \"solution\": 1}"),
                 "1: a summary with fields of a solution"},
        BadShard{"{\"summary\": []}\n", "1: \"summary\" is not an object"},
        BadShard{SummaryWithout("shard"), "1: not the output of a shard (no \"shard\" in its summary)"},
        BadShard{SummaryWithout("marks"), "1: the summary lacks \"marks\""},
        BadShard{SummaryLine(0, "\"3/2\""), "1: unreadable shard \"3/2\", K/N is needed"},
        BadShard{SummaryLine(0, "\"0/2\""), "1: unreadable shard \"0/2\", K/N is needed"},
        BadShard{SummaryLine(0, "\"1/\""), "1: unreadable shard \"1/\", K/N is needed"},
        BadShard{SummaryLine(0, "2"), "1: \"shard\" is not a string"},
        BadShard{"{\"summary\": {\"marks\": -5}}", "1: \"marks\" is not a count"},
        BadShard{"{\"summary\": {\"upperBound\": 1000001}}",
                 "1: \"upperBound\" is 1000001, not a whole number from 1 to 1000000"},
        BadShard{"{\"summary\": {\"complete\": 1}}", "1: \"complete\" is not true or false"},
        BadShard{"{\"summary\": {\"seconds\": -1}}", "1: \"seconds\" is not a time from 0 to 10^12 s"},
        BadShard{"{\"summary\": {\"seconds\": 1e308}}", "1: \"seconds\" is not a time from 0 to 10^12 s"},
        BadShard{"{\"summary\": {\"units\": {\"first\": 2, \"end\": 1, \"of\": 3}}}",
                 "1: \"units\" is not a slice {\"first\", \"end\", \"of\"} of the run's work units"},
        BadShard{"{\"summary\": {\"start\": 5}}", "1: \"start\" is not null or a string"},
        BadShard{"{\"summary\": {\"marks\": 1, \"marks\": 1}}",
                 "1: an unknown or repeated field \"marks\" in the summary"}));

// A file read no further than the size it had when its reading began: one
// that another program appends to is refused, whether the growth comes
// within the first read of the buffer or after several.
TEST(ShardReader, RefusesAFileThatGrowsPastItsSize) {
    std::string text;
    for (int n = 1; n <= 40; ++n) text += SolutionLine(n);
    text += SummaryLine(40);
    // The small chunks fill many times before the end of the text, while the default one also
    // covers a read with a larger buffer.
    for (const std::size_t chunk : {std::size_t{256}, std::size_t{1000}, kShardChunkBytes}) {
        for (const std::size_t grown : {std::size_t{1}, std::size_t{4096}}) {
            // Only spaces are added, which would be harmless as JSON, so the refusal rests on the
            // size alone.
            std::istringstream in(text + std::string(grown, ' '));
            ShardSummary summary;
            const std::string problem = ReadShard(
                in, [](const ShardSolution&) { return std::string(); }, summary, text.size(), chunk);
            // Only the part after the line number is compared.
            EXPECT_NE(problem.find(": the file grew past the " + std::to_string(text.size()) +
                                   " bytes it had when its reading began; another program writes to it"),
                      std::string::npos)
                << chunk << " " << grown << ": " << problem;
        }
        // The same bytes within the size are read, spaces after the summary
        // included.
        std::istringstream in(text + "  \n");
        ShardSummary summary;
        // The three added characters are counted in the size this time, so the same kind of ending
        // is accepted.
        EXPECT_EQ(ReadShard(in, [](const ShardSolution&) { return std::string(); }, summary, text.size() + 3, chunk),
                  "");
        EXPECT_EQ(summary.solutions, 40);
    }
}

// What the caller finds wrong with a solution ends the reading, at its line.
TEST(ShardReader, StopsAtTheFirstSolutionTheCallerRefuses) {
    std::istringstream in(SolutionLine(1) + "\n" + SolutionLine(2) + SolutionLine(3) + SummaryLine(3));
    ShardSummary summary;
    int taken = 0;
    // The callback refuses its second solution. The reader puts the line in front of the
    // callback's own words.
    const std::string problem = ReadShard(
        in, [&](const ShardSolution& s) { return ++taken == 2 ? "refused " + std::to_string(s.number) : ""; },
        summary, in.str().size());
    EXPECT_EQ(problem, "3: refused 2");
    // Solution 3 is well formed but must not reach the callback after the refusal.
    EXPECT_EQ(taken, 2);
}

}  // namespace
}  // namespace zanthe::driver
