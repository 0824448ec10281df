// The records the driver's files share: what the one writer writes, the one
// reader reads back the same, and what no writer writes is refused.
#include "driver/run_records.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace zanthe::driver {
namespace {

// The object of a summary line, in the spacing of a JSON tool.
std::string ObjectOf(const std::string& line) { return nlohmann::json::parse(line).at("summary").dump(2); }

// Three summaries go through SummaryJson and back through ReadSummaryObject: a whole run, one
// shard of it, and one with extreme values. Comparing whole structs catches a field that is
// written but not read back, as long as its value differs from the default.
TEST(RunRecords, ASummaryReadsBackAsWritten) {
    RunSummary whole{60, 303360, 58, 123456789, 42, 1.5, true};
    RunSummary shard = whole;
    shard.shard = 3;
    shard.shards = 8;
    shard.start = StartValues{.c04 = 13, .c10 = 57, .c11 = 7, .c14 = 20, .c09 = 23};
    shard.slice = {4, 9, 12};
    // A count read through a double would not survive here, since a double holds whole numbers
    // exactly only up to 2^53. The empty optional covers a run without a smallest bound.
    RunSummary widest{kMaxUpperBound,
                      std::numeric_limits<std::int64_t>::max(),
                      std::nullopt,
                      std::numeric_limits<std::uint64_t>::max(),
                      std::numeric_limits<std::uint64_t>::max(),
                      kMostSeconds,
                      false};
    // K = N is the highest K a shard can have, here at the top of the type.
    widest.shard = widest.shards = std::numeric_limits<std::int64_t>::max();
    // first = end makes an empty slice, which must still be readable.
    widest.slice = {0, 0, std::numeric_limits<std::uint64_t>::max()};
    for (const RunSummary& written : {whole, shard, widest}) {
        const std::string line = SummaryJson(written);
        // A fresh object for each pass, so that a value left from the summary before cannot stand
        // in for a field the reader missed.
        RunSummary read;
        // The second argument says whether a shard's summary is expected; it is false for the
        // whole run.
        ASSERT_EQ(ReadSummaryObject(ObjectOf(line), written.shards > 0, read), "") << line;
        EXPECT_EQ(read, written) << line;
    }
    // A whole run's summary is no shard's.
    EXPECT_NE(SummaryJson(whole).find("\"complete\": true}}"), std::string::npos);
    RunSummary read;
    EXPECT_EQ(ReadSummaryObject(ObjectOf(SummaryJson(whole)), true, read),
              "not the output of a shard (no \"shard\" in its summary)");
}

// The reader checks start values against the bound in the same summary. For U = 58 the range is 6
// to 59 and c11 = 7 fits; for U = 56 it is 8 to 57, where c10 = 57 still fits but 7 is too low.
TEST(RunRecords, StartValuesOutsideTheSummarysBoundAreRefused) {
    RunSummary shard{58, 0, std::nullopt, 0, 0, 0, true};
    shard.shard = shard.shards = 1;
    shard.start = StartValues{.c04 = 13, .c10 = 57, .c11 = 7, .c14 = 20, .c09 = 23};
    std::string line = SummaryJson(shard);
    // Both texts have 16 characters, so only the bound changes.
    line.replace(line.find("\"upperBound\": 58"), 16, "\"upperBound\": 56");
    RunSummary read;
    EXPECT_EQ(ReadSummaryObject(ObjectOf(line), true, read),
              "the summary's \"start\" c11: erroneous number: '7' is not a whole number from 8 to 57 (64-U "
              "to U+1 for U = 56)");
}

struct ShardTextCase {
    const char* text;
    TextVerdict verdict;
};

class ShardTexts : public ::testing::TestWithParam<ShardTextCase> {};

// K and N begin at -1, which no valid shard has, so a write on refusal would show. An accepted
// text must come back from ShardText letter for letter, so a new accepted case needs exactly the
// spelling that function writes.
TEST_P(ShardTexts, AreReadOneWay) {
    std::int64_t k = -1, n = -1;
    EXPECT_EQ(ReadShardText(GetParam().text, k, n), GetParam().verdict) << GetParam().text;
    if (GetParam().verdict == TextVerdict::accepted)
        EXPECT_EQ(ShardText(k, n), GetParam().text);
    else
        EXPECT_EQ(k, -1) << "a refused text leaves K as it was";
}

// erroneousNumber is for texts of the right form whose numbers do not fit: K above N, K = 0, or N
// = 2^63, one more than the type holds. noCipher is for texts of the wrong form, such as a missing
// half, a second slash, a sign or a leading space.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShardTexts,
    ::testing::Values(
        ShardTextCase{"2/8", TextVerdict::accepted}, ShardTextCase{"8/8", TextVerdict::accepted},
        ShardTextCase{"9223372036854775807/9223372036854775807", TextVerdict::accepted},
        ShardTextCase{"9/8", TextVerdict::erroneousNumber},
        ShardTextCase{"0/8", TextVerdict::erroneousNumber},
        ShardTextCase{"1/9223372036854775808", TextVerdict::erroneousNumber},
        ShardTextCase{"2", TextVerdict::noCipher}, ShardTextCase{"/8", TextVerdict::noCipher},
        ShardTextCase{"2/", TextVerdict::noCipher}, ShardTextCase{"2/3/4", TextVerdict::noCipher},
        ShardTextCase{"+2/8", TextVerdict::noCipher}, ShardTextCase{" 2/8", TextVerdict::noCipher}));

// The text gives c11 before c10, while the struct declares c10 first, so 57 and 7 change places
// between the two.
TEST(RunRecords, StartValuesReadBackAsWritten) {
    const StartValues start{.c04 = 13, .c10 = 57, .c11 = 7, .c14 = 20, .c09 = 23};
    EXPECT_EQ(StartValuesText(start), "13,7,57,20,23");
    StartValues read;
    ASSERT_EQ(ReadStartValuesText(StartValuesText(start), 58, "--start", read), "");
    EXPECT_EQ(read, start);
    for (const auto& [text, problem] :
         {std::pair{"13,7,57,20",
                    "--start: five values are needed, c04,c11,c10,c14,c09, separated by commas, "
                    "not '13,7,57,20'"},
          {"13,7,57,20,23,1",
           "--start: five values are needed, c04,c11,c10,c14,c09, separated by commas, not "
           "'13,7,57,20,23,1'"},
          {"13,7,,20,23", "--start c10: no input: give a whole number from 6 to 59 (64-U to U+1 for U = 58)"},
          {"13,x,57,20,23",
           "--start c11: no cipher: 'x' is not a whole number from 6 to 59 (64-U to U+1 for U = 58)"},
          {"13,7,57,20,60",
           "--start c09: erroneous number: '60' is not a whole number from 6 to 59 (64-U to U+1 for U = "
           "58)"}})
        EXPECT_EQ(ReadStartValuesText(text, 58, "--start", read), problem) << text;
    EXPECT_EQ(read, start) << "a refused text leaves the values as they were";
}

}  // namespace
}  // namespace zanthe::driver
