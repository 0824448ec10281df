// The checkpoint reader: what the writer writes reads back the same, and
// every damaged or foreign checkpoint is refused with a message that names
// what is wrong.
#include "driver/checkpoint.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

namespace zanthe::driver {
namespace {

// Values agree with one another, since the reader checks them together: shard 3 of 64, 17 of 25
// units done, smallest bound 58 within the upper bound 60. The tests below change this checkpoint
// by searching its text for literals such as "unitsDone":17, so a value altered here must be
// altered there too.
Checkpoint Sample() {
    Checkpoint c;
    c.upperBound = 60;
    c.start = StartValues{.c04 = 13, .c10 = 57, .c11 = 7, .c14 = 20, .c09 = 23};
    c.shard = 3;
    c.shards = 64;
    c.json = true;
    c.unitsDone = 17;
    c.units = 25;
    c.freshStart = 0;
    c.outputBytes = 123456789012;
    c.solutions = 4608;
    // Goes with a number of solutions above zero; a count of 0 beside a smallest bound is refused.
    c.smallestUpperBound = 58;
    c.marks = (std::uint64_t{1} << 62) - 1;  // the most a checkpoint carries
    c.workingDisplays = 790112;
    // 12.5 has an exact binary form, so the equality tests after writing and reading cannot trip
    // over rounding.
    c.seconds = 12.5;
    return c;
}

// A checkpoint text changed on purpose, given the checksum of its new
// contents, so that the checks behind the checksum are what refuses it.
std::string Resealed(const std::string& text) {
    // With exceptions turned off, a text that does not parse gives a discarded value, which is no
    // object.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    // Text broken on purpose goes back as it is, so the reader meets the damage itself.
    if (!value.is_object()) return text;
    // The old checksum is taken out first, so the new one is worked out over the contents without
    // it.
    value.erase("crc32");
    value["crc32"] = CheckpointChecksum(value);
    return value.dump();
}

// Both forms of a run are tried, with start values and without, as the start is written as a
// string in one and as null in the other.
TEST(Checkpoint, ReadsBackWhatIsWritten) {
    for (bool withStart : {true, false}) {
        Checkpoint c = Sample();
        if (!withStart) c.start.reset();
        const CheckpointReading r = ReadCheckpoint(CheckpointText(c));
        ASSERT_TRUE(r.checkpoint) << r.error;
        EXPECT_EQ(*r.checkpoint, c);
    }
    // A run that has found nothing yet: with 0 solutions there is no smallest bound, and the two
    // must be cleared together.
    Checkpoint none = Sample();
    none.solutions = 0;
    none.smallestUpperBound.reset();
    // An empty optional never equals a value, so a refused text fails here as well.
    EXPECT_EQ(ReadCheckpoint(CheckpointText(none)).checkpoint, none);
}

// A census run's checkpoint holds its census so far, read back row by row.
Checkpoint CensusSample() {
    Checkpoint c = Sample();
    c.start.reset();
    c.census = c.classes = true;
    // Bytes of a classes file are accepted only with such a file, so this count depends on the
    // classes flag set above.
    c.classesBytes = 81234;
    CensusRow row;
    // 47 line classes of 384 cubes and two symmetric ones of 192 and 48;
    // 5 classes of 3072 cubes and two symmetric ones of 1536 and 336.
    row.solutions = 4572;
    // Fits both sums the reader checks: 4 * 4572 solutions = 18288, and 47 * 384 + 384 / 2 + 384 /
    // 8 = 18048 + 192 + 48 = 18288.
    row.cubes = 18288;
    row.classes = 49;
    row.symmetricClasses = 2;
    row.allClasses = 7;
    row.allSymmetricClasses = 2;
    // Size of the stabiliser to the number of line classes that have it. The counts, 1 + 1, must
    // give the 2 symmetric line classes above.
    row.stabilisers = {{2, 1}, {8, 1}};
    // The top bit is set, so the digest would not fit a signed 64-bit number; the text carries it
    // as 16 hexadecimal digits.
    row.leaderDigest = 0xfedcba9876543210u;
    c.censusRows[58] = row;
    return c;
}

// After the round trip, each case breaks one rule of the census. With 50 line classes, for
// example, 48 * 384 + 240 = 18672 cubes no longer match 18288. The 18292 cubes break the line
// class sum too, but the rule of 4 cubes for each solution is the one expected to be reported.
TEST(Checkpoint, ReadsBackACensus) {
    const Checkpoint c = CensusSample();
    const CheckpointReading r = ReadCheckpoint(CheckpointText(c));
    ASSERT_TRUE(r.checkpoint) << r.error;
    EXPECT_EQ(*r.checkpoint, c);
    // A census whose rows do not add up to its total, or whose digest is
    // not one, is refused.
    for (const auto& [from, to, error] :
         {std::tuple{"\"leaderDigest\":\"fedcba9876543210\"", "\"leaderDigest\":\"fedcba987654321\"",
                     "the census row of bound 58 lacks a \"leaderDigest\" of 16 hexadecimal digits"},
          {"\"lineClasses\":49", "\"lineClasses\":50",
           "the census row of bound 58 does not count the cubes its line classes hold"},
          {"\"cubes\":18288", "\"cubes\":18292",
           "the census row of bound 58 does not count 4 cubes for each solution"},
          {"\"symmetricLineClasses\":2", "\"symmetricLineClasses\":3",
           "the census row of bound 58 counts other symmetric line classes than its line stabilisers"},
          {"\"transformations\":{\"all\":3072,\"lines\":384}",
           "\"transformations\":{\"all\":3072,\"lines\":385}",
           "the census is not taken under this program's 3072 maps and 384 transformations"}}) {
        std::string text = CheckpointText(c);
        // Only the first match is replaced. The expected messages name the row of bound 58, so
        // that match has to lie in the row and not in the total.
        const auto at = text.find(from);
        // Stops the test when a literal no longer occurs in the text; replacing at npos would
        // throw.
        ASSERT_NE(at, std::string::npos) << from << " in " << text;
        text.replace(at, std::string(from).size(), to);
        EXPECT_EQ(ReadCheckpoint(Resealed(text)).error, error) << text;
    }
}

// A census checkpoint written with the older names of a census row
// ("classes" the line classes, "allClasses" the classes) resumes as well.
TEST(Checkpoint, ReadsTheOlderNamesOfACensusRow) {
    nlohmann::json value = nlohmann::json::parse(CheckpointText(CensusSample()));
    const std::map<std::string, std::string> old = {{"classes", "allClasses"},
                                                    {"symmetricClasses", "allSymmetricClasses"},
                                                    {"lineClasses", "classes"},
                                                    {"symmetricLineClasses", "symmetricClasses"},
                                                    {"lineStabilisers", "stabilisers"}};
    // Builds a new object because old and new names overlap: "classes" is the old name of one
    // count and the new name of another. Here "classes" 7 becomes "allClasses" 7 and "lineClasses"
    // 49 becomes "classes" 49; renaming in place could overwrite one with the other. Names not in
    // the map are kept.
    auto rename = [&](nlohmann::json& row) {
        nlohmann::json renamed = nlohmann::json::object();
        for (const auto& [name, v] : row.items()) renamed[old.contains(name) ? old.at(name) : name] = v;
        row = renamed;
    };
    for (nlohmann::json& row : value["census"]["bounds"]) rename(row);
    rename(value["census"]["total"]);
    const std::string text = value.dump();
    // Makes sure the renaming took effect, as otherwise the test would pass by reading the current
    // names.
    ASSERT_NE(text.find("\"allClasses\":7"), std::string::npos) << text;
    const CheckpointReading r = ReadCheckpoint(Resealed(text));
    ASSERT_TRUE(r.checkpoint) << r.error;
    EXPECT_EQ(*r.checkpoint, CensusSample());
}

// Any JSON spacing is read.
TEST(Checkpoint, ReadsAnySpacing) {
    std::string text = CheckpointText(Sample());
    std::string spaced;
    bool inString = false;
    for (char ch : text) {
        spaced += ch;
        // A quote flips the state before the character is judged. This is enough as long as no
        // string in the sample holds an escaped quote.
        inString ^= ch == '"';
        // The commas inside the start string "13,7,57,20,23" are left alone, since spacing there
        // would change the value and not just the layout.
        if (!inString && (ch == ',' || ch == ':' || ch == '{' || ch == '[')) spaced += "\n  ";
    }
    // Read without a new checksum, so the checksum must not depend on the spacing of the text.
    EXPECT_EQ(ReadCheckpoint(spaced).checkpoint, Sample());
}

struct Damage {
    std::string from;  // a part of the sample's text
    std::string to;    // what it is replaced with
    std::string error;
};

class DamagedCheckpoints : public ::testing::TestWithParam<Damage> {};

// Replaces the first match of one part of the sample's text, reseals it and expects exactly one
// message. The new checksum keeps a plain mismatch from hiding the check under test.
TEST_P(DamagedCheckpoints, AreRefusedNamingWhatIsWrong) {
    std::string text = CheckpointText(Sample());
    const auto at = text.find(GetParam().from);
    ASSERT_NE(at, std::string::npos) << GetParam().from << " in " << text;
    text.replace(at, GetParam().from.size(), GetParam().to);
    const CheckpointReading r = ReadCheckpoint(Resealed(text));
    EXPECT_FALSE(r.checkpoint);
    EXPECT_EQ(r.error, GetParam().error) << text;
}

// Several cases sit one step past a limit: 26 of 25 units, shard 65 of 64, bound 61 under 60, and
// marks of 2^62 where 2^62 - 1 is the most. A case that is to stay valid JSON must take its comma
// along, as the one without "unitsDone" does; those that unbalance a bracket come back from
// Resealed unchanged and fail in parsing.
INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedCheckpoints,
    ::testing::Values(
        Damage{"\"workingDisplays\":790112}", "\"workingDisplays\":790112", "not valid JSON"},
        Damage{"{\"census\":null,\"checkpoint\":4,", "[", "not valid JSON"},
        Damage{"\"checkpoint\":4", "\"checkpoint\":2", "\"checkpoint\" is not a whole number from 3 to 4"},
        Damage{"\"checkpoint\":4", "\"checkpoint\":5", "\"checkpoint\" is not a whole number from 3 to 4"},
        Damage{"\"census\":null", "\"census\":{}", "a census in the checkpoint of a run without one"},
        Damage{"\"classesBytes\":0", "\"classesBytes\":5", "\"classesBytes\" without a classes file"},
        Damage{"\"unitsDone\":17", "\"unitsDone\":26", "\"unitsDone\" exceeds \"units\""},
        Damage{"\"unitsDone\":17", "\"unitsDone\":-1", "\"unitsDone\" is not a count"},
        Damage{"\"unitsDone\":17,", "", "\"unitsDone\" is missing"},
        Damage{"\"outputBytes\":123456789012", "\"outputBytes\":1.5", "\"outputBytes\" is not a count"},
        Damage{"\"freshStart\":0", "\"freshStart\":2", "\"freshStart\" is not a whole number from 0 to 1"},
        Damage{"\"solutions\":4608", "\"solutions\":0",
               "\"smallestUpperBound\" does not fit the number of solutions"},
        Damage{"\"smallestUpperBound\":58", "\"smallestUpperBound\":61",
               "\"smallestUpperBound\" is not a whole number from 32 to 60"},
        Damage{"\"seconds\":12.5", "\"seconds\":-1", "\"seconds\" is not a time in seconds"},
        Damage{"\"marks\":4611686018427387903", "\"marks\":\"many\"",
               "\"marks\" is not a whole number from 0 to 4611686018427387903"},
        Damage{"\"marks\":4611686018427387903", "\"marks\":4611686018427387904",
               "\"marks\" is not a whole number from 0 to 4611686018427387903"},
        Damage{"\"solutions\":4608", "\"solutions\":9223372036854775807",
               "\"solutions\" is not a whole number from 0 to 4611686018427387903"},
        Damage{"\"shard\":3", "\"shard\":65", "command: \"shard\" is not a whole number from 1 to 64"},
        Damage{"\"upperBound\":60", "\"upperBound\":0",
               "command: \"upperBound\" is not a whole number from 1 to 1000000"},
        Damage{"\"13,7,57,20,23\"", "\"13,7,57,20\"",
               "command: \"start\": five values are needed, c04,c11,c10,c14,c09, separated by commas, not "
               "'13,7,57,20'"},
        Damage{"\"13,7,57,20,23\"", "\"13,7,57,20,62\"",
               "command: \"start\" c09: erroneous number: '62' is not a whole number from 4 to 61 (64-U to U+1 "
               "for U = 60)"},
        Damage{"\"13,7,57,20,23\"", "[13,7,57,20,23]", "command: \"start\" is not null or the start values"},
        Damage{"\"13,7,57,20,23\"", "5", "command: \"start\" is not null or the start values"},
        Damage{"\"json\":true", "\"json\":1", "command: \"json\" is not true or false"},
        Damage{"\"command\":{", "\"command\":[{", "not valid JSON"}));

// A checkpoint of format 3, which wrote the start values as five numbers,
// still resumes its run; a value out of range is refused there too.
TEST(Checkpoint, ReadsFormatThreesStartValues) {
    std::string text = CheckpointText(Sample());
    // Both changes are needed together: under format 4 the same array is refused, as the cases
    // above show.
    for (const auto& [from, to] : {std::pair{"\"checkpoint\":4", "\"checkpoint\":3"},
                                   {"\"13,7,57,20,23\"", "[13,7,57,20,23]"}})
        text.replace(text.find(from), std::string(from).size(), to);
    const CheckpointReading r = ReadCheckpoint(Resealed(text));
    ASSERT_TRUE(r.checkpoint) << r.error;
    EXPECT_EQ(*r.checkpoint, Sample());
    // 15 is the length of the array's text. The last of the five places is c09, and 2.5 there must
    // be refused, not cut to a whole number.
    text.replace(text.find("[13,7,57,20,23]"), 15, "[13,7,57,20,2.5]");
    EXPECT_EQ(ReadCheckpoint(Resealed(text)).error,
              "command: \"start\" c09: no cipher: '2.5' is not a whole number from 4 to 61 (64-U to U+1 for U = 60)");
}

// Any byte changed, or the checksum taken away, and the checkpoint is not
// the one this program wrote.
TEST(Checkpoint, RefusesAChangeItsChecksumDoesNotCover) {
    // The changed texts are not resealed. 16 units and 4609 solutions would be acceptable values
    // in themselves, so only the checksum can turn them away.
    const std::string text = CheckpointText(Sample());
    for (const auto& [from, to, error] :
         {std::tuple{"\"unitsDone\":17", "\"unitsDone\":16",
                     "\"crc32\" does not match its contents: the checkpoint was changed or damaged"},
          {"\"solutions\":4608", "\"solutions\":4609",
           "\"crc32\" does not match its contents: the checkpoint was changed or damaged"},
          {"\"crc32\":\"", "\"crc\":\"",
           "\"crc32\" is missing: the checkpoint carries no checksum of its contents"}}) {
        std::string changed = text;
        const auto at = changed.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in " << text;
        changed.replace(at, std::string(from).size(), to);
        EXPECT_EQ(ReadCheckpoint(changed).error, error) << changed;
    }
    std::string flipped = text;
    // 9 is the length of "crc32":" with its quotes and colon, which leads to the first digit of
    // the checksum.
    const auto digit = flipped.find("\"crc32\":\"") + 9;
    // The digit put in always differs from the one there: a 0 becomes 1, and anything else becomes
    // 0.
    flipped[digit] = flipped[digit] == '0' ? '1' : '0';
    EXPECT_FALSE(ReadCheckpoint(flipped).checkpoint) << flipped;
}

// The last text is an object, but an empty one, and is refused as well. Only the refusal is tested
// here, not its message.
TEST(Checkpoint, RefusesWhatIsNoObject) {
    for (const char* text : {"", "null", "[1, 2]", "\"checkpoint\"", "{}"})
        EXPECT_FALSE(ReadCheckpoint(text).checkpoint) << text;
}

// The command a checkpoint belongs to: bound, start values, shard and the
// output's form; the number of threads and the engine are free.
TEST(Checkpoint, BelongsToOneCommand) {
    RunSettings settings;
    settings.upperBound = 60;
    settings.start = Sample().start;
    settings.shard = 3;
    settings.shards = 64;
    settings.json = true;
    settings.threads = 7;
    settings.engine = RunSearch;
    const Checkpoint c = Sample();
    EXPECT_EQ(CommandDifference(c, settings), "");
    // Each change is made to a fresh copy of the matching settings, so a difference reported comes
    // from that change alone.
    auto differs = [&](auto change) {
        RunSettings s = settings;
        change(s);
        return CommandDifference(c, s);
    };
    EXPECT_EQ(differs([](RunSettings& o) { o.upperBound = 61; }),
              "it belongs to a run with another upper bound");
    EXPECT_EQ(differs([](RunSettings& o) { o.start->c09 = 24; }), "it belongs to a run with another start");
    // A run without start values differs from one that has them, just as one changed value among
    // the five does.
    EXPECT_EQ(differs([](RunSettings& o) { o.start.reset(); }), "it belongs to a run with another start");
    EXPECT_EQ(differs([](RunSettings& o) { o.shard = 4; }), "it belongs to a run with another shard");
    EXPECT_EQ(differs([](RunSettings& o) { o.shards = 32; }), "it belongs to a run with another shard");
    EXPECT_EQ(differs([](RunSettings& o) { o.json = false; }),
              "it belongs to a run with another output format");
    // The quiet setting counts as part of the output's form and shares its message with json.
    EXPECT_EQ(differs([](RunSettings& o) { o.quiet = true; }),
              "it belongs to a run with another output format");
}

}  // namespace
}  // namespace zanthe::driver
