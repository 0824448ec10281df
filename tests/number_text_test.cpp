/*
 * Feeds text to the two number readers and checks both the verdict and the variable each reader
 * writes to. Each row of a table pairs a text with its expected verdict and value, and a
 * parameterized test runs once per row. The variable is set to a marker first, so the test can
 * also tell whether a rejected text changed it. A last test pins the message of each verdict.
 */
#include <gtest/gtest.h>

#include "engine/number_text.h"

namespace zanthe {
namespace {

struct TextCase {
    const char* text;
    TextVerdict verdict;
    // Rejected rows hold 0 here, which is not compared: the tests then expect -7.
    std::int32_t value;  // when accepted
};

class UpperBoundText : public ::testing::TestWithParam<TextCase> {};

TEST_P(UpperBoundText, IsReadAsTheWindowReadsIt) {
    const TextCase c = GetParam();
    // No row accepts -7, so even a 0 written on rejection would show.
    std::int32_t u = -7;
    EXPECT_EQ(ReadUpperBound(c.text, u), c.verdict) << '"' << c.text << '"';
    EXPECT_EQ(u, c.verdict == TextVerdict::accepted ? c.value : -7) << "rejected text leaves U alone";
}

// Leading zeros are allowed, so "064" gives 64, but "000" is still out of range. The twenty-digit
// text exceeds 64 bits and must be refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Texts, UpperBoundText,
    ::testing::Values(TextCase{"", TextVerdict::noInput, 0}, TextCase{" 64", TextVerdict::noCipher, 0},
                      TextCase{"64 ", TextVerdict::noCipher, 0}, TextCase{"+64", TextVerdict::noCipher, 0},
                      TextCase{"-64", TextVerdict::noCipher, 0}, TextCase{"6.4", TextVerdict::noCipher, 0},
                      TextCase{"0", TextVerdict::erroneousNumber, 0},
                      TextCase{"000", TextVerdict::erroneousNumber, 0}, TextCase{"064", TextVerdict::accepted, 64},
                      TextCase{"20", TextVerdict::accepted, 20}, TextCase{"1", TextVerdict::accepted, 1},
                      TextCase{"1000000", TextVerdict::accepted, 1000000},
                      TextCase{"1000001", TextVerdict::erroneousNumber, 0},
                      TextCase{"2147483647", TextVerdict::erroneousNumber, 0},
                      TextCase{"99999999999999999999", TextVerdict::erroneousNumber, 0}));

// A separate fixture keeps these rows away from ReadUpperBound, as gtest binds rows to a fixture.
class StartValueText : public ::testing::TestWithParam<TextCase> {};

// With U = 64 the start values may lie in 0 ... 65, both included.
TEST_P(StartValueText, IsReadAsTheWindowReadsIt) {
    const TextCase c = GetParam();
    std::int32_t v = -7;
    // Unlike ReadUpperBound, this reader takes its limits from the caller.
    EXPECT_EQ(ReadStartValue(c.text, 0, 65, v), c.verdict) << '"' << c.text << '"';
    EXPECT_EQ(v, c.verdict == TextVerdict::accepted ? c.value : -7);
}

// One leading minus is legal here: "-0" gives 0, "-1" is merely out of range, and a lone "-"
// counts as an erroneous number, while "5-" and "--5" are no cipher.
INSTANTIATE_TEST_SUITE_P(
    Texts, StartValueText,
    ::testing::Values(TextCase{"", TextVerdict::noInput, 0}, TextCase{"0", TextVerdict::accepted, 0},
                      TextCase{"65", TextVerdict::accepted, 65}, TextCase{"-0", TextVerdict::accepted, 0},
                      TextCase{"007", TextVerdict::accepted, 7}, TextCase{"66", TextVerdict::erroneousNumber, 0},
                      TextCase{"-1", TextVerdict::erroneousNumber, 0},
                      TextCase{"-5", TextVerdict::erroneousNumber, 0}, TextCase{"5-", TextVerdict::noCipher, 0},
                      TextCase{"--5", TextVerdict::noCipher, 0}, TextCase{"ab", TextVerdict::noCipher, 0},
                      TextCase{"-", TextVerdict::erroneousNumber, 0},
                      TextCase{"99999999999", TextVerdict::erroneousNumber, 0}));

TEST(VerdictMessage, UsesTheWindowsWords) {
    EXPECT_EQ(VerdictMessage(TextVerdict::noInput), "no input");
    EXPECT_EQ(VerdictMessage(TextVerdict::noCipher), "no cipher");
    EXPECT_EQ(VerdictMessage(TextVerdict::erroneousNumber), "erroneous number");
    EXPECT_EQ(VerdictMessage(TextVerdict::accepted), "");
}

}  // namespace
}  // namespace zanthe
