/*
 * Runs the driver with whole command lines and compares the results with one another: a smaller
 * bound with a larger one, shards with the whole run, quiet with full enumeration, merged with
 * single. CensusLine and Summary cut the JSON lines out of the output, CensusNumber turns one
 * field into a number, and ReadClasses loads a classes file back into cubes. The census shard
 * tests share four files of U = 59, made when first asked for. Altered shards are written under
 * other TempFile names, so the shared files stay as the driver wrote them for whichever test runs
 * next.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "driver/census_output.h"
#include "driver/census_shard.h"
#include "driver/options.h"
#include "engine/census.h"
#include "engine/cube_check.h"
#include "engine/version.h"
#include "run_driver.h"

namespace zanthe::driver {
namespace {

TEST(CensusCommandLine, CountsOnlyCompleteRuns) {
    const std::string why = ": counts only complete runs: --no-reduce, without --start and --max-solutions";
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } refused[] = {
        {{"--census"}, "--census" + why},
        {{"--census", "--no-reduce", "-s", "13,7,57,20,23"}, "--census" + why},
        {{"--no-reduce", "-n", "3", "--census"}, "--census" + why},
        {{"--classes", "out.json", "-u", "58"}, "--classes" + why},
    };
    // The parser alone is tried here, so the whole error text can be compared; the same refusal is
    // then followed through the driver below, where it must end in status 2 and leave the output
    // empty.
    for (const auto& r : refused) EXPECT_EQ(ParseCommandLine(r.arguments).error, r.error);
    EXPECT_EQ(ParseCommandLine({"--no-reduce", "--census", "-o", "out", "--checkpoint", "c.json"}).error, "");
    // Asking for a classes file turns the census on by itself: --census is not among these
    // arguments, yet o.census must be true.
    const Options o = ParseCommandLine({"--no-reduce", "--classes=out.json"}).options;
    EXPECT_TRUE(o.census);
    EXPECT_EQ(o.classesFile, "out.json");

    const Outcome run = RunDriver("-u 58 --census");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // error text begins with these words and leaves open what follows them.
    EXPECT_EQ(run.err.rfind("zanthe-search: --census: counts only complete runs", 0), 0u) << run.err;
}

// The census line of a run's JSON output.
std::string CensusLine(const std::string& out) {
    // The line is cut without its newline. If the text ends without one, the count passed to
    // substr is larger than what is left, and substr stops at the end.
    const auto at = out.find("{\"census\"");
    return at == std::string::npos ? "(missing)" : out.substr(at, out.find('\n', at) - at);
}

std::string Summary(const std::string& out) {
    // A missing summary makes find return npos, on which substr would throw. The min turns that
    // into the text's size, so the result is an empty string and the test fails at its comparison
    // instead.
    return out.substr(std::min(out.find("{\"summary\""), out.size()));
}

// One number of the census line: `field` of the row of `bound`, or of the
// total when bound is 0.
std::uint64_t CensusNumber(const std::string& line, int bound, const std::string& field) {
    // The [^}]* keeps the match inside one row, but it also stops at the brace that closes
    // lineStabilisers, so only fields written before that brace can be read. The quotes around the
    // field name keep "classes" from matching inside "lineClasses" or "symmetricClasses".
    const std::string row = bound == 0 ? "\"total\": \\{" : "\\{\"bound\": " + std::to_string(bound) + ", ";
    std::smatch m;
    // A field that is not found gives 2^64 - 1 rather than 0, so that a missing row cannot pass
    // for a row that counts nothing.
    if (!std::regex_search(line, m, std::regex(row + "[^}]*\"" + field + "\": ([0-9]+)"))) return ~0ull;
    return std::stoull(m[1].str());
}

// Reads one class per line. The classes must be numbered 1, 2, 3 and so on; a line of another
// shape is reported as a failure and skipped, so that the rest of the file is still read.
std::vector<CubeClass> ReadClasses(const std::string& path) {
    std::vector<CubeClass> classes;
    std::ifstream in(path);
    const std::regex shape(
        R"(\{"class": (\d+), "bound": (\d+), "stabiliser": (\d+), "cells": \[([-0-9, ]+)\]\})");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, shape)) << line;
        if (m.empty()) continue;
        EXPECT_EQ(std::stoul(m[1].str()), classes.size() + 1);
        CubeClass c{std::stoi(m[2].str()), std::stoi(m[3].str()), {}};
        // With the commas left in, extraction would stop after the first cell and leave the others
        // zero. Cells are numbered from 1, so entry 0 keeps the zero it was given.
        std::istringstream cells(std::regex_replace(m[4].str(), std::regex(","), " "));
        for (int k = 1; k <= kCellCount; ++k) cells >> c.cells[k];
        classes.push_back(c);
    }
    return classes;
}

// The process id keeps test processes running at the same time off each other's files. Within one
// process the same name gives the same path, which the tests below use to name a file again after
// Forged has written it.
std::string TempFile(const std::string& name) {
    return ::testing::TempDir() + "zanthe-census-" + std::to_string(getpid()) + "-" + name;
}

// U = 59 counts the cubes that need 58 and those that need 59; the first
// row is the whole census of U = 58.
TEST(Census, CountsByBoundAgreeWithTheClassesAndWithTheSmallerRun) {
    const std::string classes58 = TempFile("58.json"), classes59 = TempFile("59.json");
    const std::string lines58 = TempFile("lines58.json"), lines59 = TempFile("lines59.json");
    const Outcome u58 = RunDriver("-u 58 --no-reduce --json -q --threads 1 --classes " + classes58 +
                                  " --line-classes " + lines58);
    const Outcome u59 = RunDriver("-u 59 --no-reduce --json -q --threads 2 --classes " + classes59 +
                                  " --line-classes " + lines59);
    ASSERT_EQ(u58.status, 0) << u58.err;
    ASSERT_EQ(u59.status, 0) << u59.err;
    const std::string line58 = CensusLine(u58.out), line59 = CensusLine(u59.out);
    // regex_match needs the whole line to fit: one row, for bound 58, then the total with the same
    // fields, and each leader digest as 16 hexadecimal digits.
    EXPECT_TRUE(std::regex_match(
        line58,
        std::regex(R"(\{"census": \{"upperBound": 58, "transformations": \{"lines": 384, "all": 3072\}, )"
                   R"("bounds": \[\{"bound": 58, "solutions": \d+, "cubes": \d+, "classes": \d+, )"
                   R"("symmetricClasses": \d+, "lineClasses": \d+, "symmetricLineClasses": \d+, )"
                   R"("lineStabilisers": \{[^}]*\}, "leaderDigest": "[0-9a-f]{16}"\}\], "total": )"
                   R"(\{"solutions": \d+, "cubes": \d+, "classes": \d+, )"
                   R"("symmetricClasses": \d+, "lineClasses": \d+, "symmetricLineClasses": \d+, )"
                   R"("lineStabilisers": \{[^}]*\}, "leaderDigest": "[0-9a-f]{16}"\}\}\})")))
        << line58;
    // The census line comes just before the summary.
    EXPECT_EQ(u58.out.find(line58 + "\n{\"summary\""), 0u) << u58.out;
    // The census adds up its own count of solutions and the summary carries another; the two must
    // agree in both runs.
    EXPECT_EQ(CensusNumber(line58, 0, "solutions"), std::stoull(Field(Summary(u58.out), "solutions")));
    EXPECT_EQ(CensusNumber(line59, 0, "solutions"), std::stoull(Field(Summary(u59.out), "solutions")));
    for (const char* field :
         {"solutions", "cubes", "lineClasses", "symmetricLineClasses", "classes", "symmetricClasses"})
        EXPECT_EQ(CensusNumber(line59, 58, field), CensusNumber(line58, 58, field)) << field;
    // Without a count above zero the next check could pass as 0 = 8 * 0. The 8 is 3072 / 384: at
    // bound 59 each class under all maps splits into eight line classes.
    EXPECT_GT(CensusNumber(line59, 59, "lineClasses"), 0u);
    EXPECT_EQ(CensusNumber(line59, 59, "lineClasses"), 8 * CensusNumber(line59, 59, "classes"));

    // Every class in a file is a cube of its bound, given by its canonical
    // cube, and the orbits add up to the cubes: the classes under every map
    // of the cubes, and the line classes.
    struct ClassFile {
        // One check serves both kinds of class. Each entry ties a census line and a classes file
        // to the field that counts those classes, the function that gives their canonical cube,
        // and the number of maps that function works with.
        std::string line, file, field;
        CubeClass (*canonical)(const CubeCells&, std::int32_t);
        int orbit;
    };
    for (const ClassFile& f :
         {ClassFile{line58, classes58, "classes", ClassUnderAllMaps, Census::AllTransformations()},
          ClassFile{line59, classes59, "classes", ClassUnderAllMaps, Census::AllTransformations()},
          ClassFile{line58, lines58, "lineClasses", ClassOf, Census::Transformations()},
          ClassFile{line59, lines59, "lineClasses", ClassOf, Census::Transformations()}}) {
        const std::string& line = f.line;
        const std::string& file = f.file;
        const std::vector<CubeClass> classes = ReadClasses(file);
        std::set<std::array<std::int32_t, kCellCount + 1>> seen;
        std::map<int, std::uint64_t> cubes, count;
        for (const CubeClass& c : classes) {
            EXPECT_EQ(FilledCube(c.cells), c.cells) << "the repeated cells do not repeat";
            // A bound of 58 allows the values 6 to 59. A cube that needs only 58 would also fit
            // the wider range of 59, so the next line checks that the class stands under the
            // smallest bound that holds it.
            EXPECT_EQ(FindCubeFault(c.cells, 64 - c.bound, c.bound + 1), "");
            EXPECT_EQ(UpperBoundOf(c.cells), c.bound);
            // Taking the canonical cube of a cube that is already canonical must change nothing.
            // With that settled, two entries of one class would have equal cells, and the set
            // below would catch the second.
            const CubeClass again = f.canonical(c.cells, c.bound);
            EXPECT_EQ(again.cells, c.cells) << "not the smallest image";
            EXPECT_EQ(again.stabiliser, c.stabiliser);
            EXPECT_TRUE(seen.insert(c.cells.value).second) << "a class given twice";
            // A class holds as many different cubes as there are maps divided by the maps that
            // leave its cube unchanged. Of 3072 maps, a stabiliser of 1 gives 3072 cubes and one
            // of 2 gives 1536. A stabiliser's size divides the number of maps, so the division
            // leaves no remainder.
            cubes[c.bound] += static_cast<std::uint64_t>(f.orbit / c.stabiliser);
            ++count[c.bound];
        }
        for (const auto& [bound, n] : count) {
            EXPECT_EQ(n, CensusNumber(line, bound, f.field)) << bound;
            EXPECT_EQ(cubes[bound], CensusNumber(line, bound, "cubes")) << bound;
        }
        // The loop above visits only bounds found in the file. A bound whose classes were all left
        // out would escape it, but would make the file shorter than the total says.
        EXPECT_EQ(classes.size(), CensusNumber(line, 0, f.field));
        std::remove(file.c_str());
    }
}

// The shards' censuses add up to the census of the whole run; merged, the
// shards give the whole run's census line and classes file; and the plain
// table carries the same numbers.
TEST(Census, ShardsAddUpAndMergeIntoTheWholeRun) {
    const std::string wholeClasses = TempFile("whole.json"), mergedClasses = TempFile("merged.json");
    const std::string wholeLines = TempFile("whole-lines.json"), mergedLines = TempFile("merged-lines.json");
    const Outcome whole = RunDriver("-u 58 --no-reduce --json -q --threads 2 --classes " + wholeClasses +
                                    " --line-classes " + wholeLines);
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::map<std::pair<int, std::string>, std::uint64_t> sum;
    std::string files;
    std::vector<std::string> temporary{wholeClasses, mergedClasses, wholeLines, mergedLines};
    for (int k = 1; k <= 3; ++k) {
        // This is a copy, not a reference into the vector: later additions may move the vector's
        // strings.
        const std::string file = temporary.emplace_back(TempFile("shard" + std::to_string(k) + ".json"));
        files += " " + file;
        const Outcome shard =
            RunDriver("-u 58 --no-reduce --json --census --shard " + std::to_string(k) + "/3 -o " + file);
        ASSERT_EQ(shard.status, 0) << shard.err;
        std::ifstream in(file);
        const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int bound : {0, 58})
            for (const char* field : {"solutions", "cubes", "lineClasses", "symmetricLineClasses", "classes"})
                sum[{bound, field}] += CensusNumber(CensusLine(out), bound, field);
    }
    // The sums were taken under bound 0 for the total and 58 for the row, the same keys
    // CensusNumber understands, so each is looked up in the whole run's line as it stands.
    for (const auto& [key, n] : sum) EXPECT_EQ(n, CensusNumber(CensusLine(whole.out), key.first, key.second));

    const Outcome merged =
        RunDriver("--classes " + mergedClasses + " --line-classes " + mergedLines + " --merge" + files);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(CensusLine(merged.out), CensusLine(whole.out));
    for (const auto& [wholeFile, mergedFile] :
         {std::pair{wholeClasses, mergedClasses}, {wholeLines, mergedLines}}) {
        std::ifstream a(wholeFile), b(mergedFile);
        const std::string wholeText((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string mergedText((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as empty text, so two missing files would compare
        // equal without this check.
        EXPECT_FALSE(wholeText.empty());
        EXPECT_EQ(mergedText, wholeText) << wholeFile;
    }
    for (const std::string& file : temporary) std::remove(file.c_str());

    const Outcome plain = RunDriver("-u 58 --no-reduce -q --census");
    const std::string line = CensusLine(whole.out);
    // Five counts of 20 digits, the longest a 64-bit number can have, need 1 + 6 + 5 * 21 + 1 =
    // 113 characters and the closing zero, so the row always fits.
    char row[160];
    std::snprintf(row, sizeof row, "\n%6d %13llu %14llu %12llu %10llu %13llu ", 58,
                  static_cast<unsigned long long>(CensusNumber(line, 58, "solutions")),
                  static_cast<unsigned long long>(CensusNumber(line, 58, "cubes")),
                  static_cast<unsigned long long>(CensusNumber(line, 58, "classes")),
                  static_cast<unsigned long long>(CensusNumber(line, 58, "symmetricClasses")),
                  static_cast<unsigned long long>(CensusNumber(line, 58, "lineClasses")));
    // The row starts with a newline and ends with a space, so it must begin a line of the table,
    // and its last number must end where the count of line classes ends.
    EXPECT_NE(plain.out.find(row), std::string::npos) << plain.out;
}

// The census that --quiet counts from the run for leaders, whole and in
// shards, is the census of the whole enumeration, and so is its summary's
// count of solutions.
class QuietCensus : public ::testing::TestWithParam<int> {};

TEST_P(QuietCensus, EqualsTheWholeEnumerationsWholeAndInShards) {
    const std::string u = std::to_string(GetParam());
    const std::string file = TempFile("whole" + u + ".json");
    const Outcome whole = RunDriver("-u " + u + " --no-reduce --census --json --threads 2 -o " + file);
    ASSERT_EQ(whole.status, 0) << whole.err;
    std::ifstream in(file);
    const std::string wholeOut((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(file.c_str());

    const Outcome quiet = RunDriver("-u " + u + " --no-reduce --census --json -q --threads 2");
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(CensusLine(quiet.out), CensusLine(wholeOut));
    EXPECT_EQ(Field(Summary(quiet.out), "solutions"), Field(Summary(wholeOut), "solutions"));
    // The quiet run must make fewer than a twentieth of the marks. Equal counts alone would also
    // come from a quiet run that went through the whole enumeration.
    EXPECT_LT(std::stoull(Field(Summary(quiet.out), "marks")) * 20,
              std::stoull(Field(Summary(wholeOut), "marks")));

    const char* fields[] = {"solutions", "cubes", "lineClasses", "symmetricLineClasses", "classes"};
    std::map<std::pair<int, std::string>, std::uint64_t> sum;
    for (int k = 1; k <= 3; ++k) {
        const Outcome shard = RunDriver("-u " + u + " --no-reduce --census --json -q --threads 1 --shard " +
                                        std::to_string(k) + "/3");
        ASSERT_EQ(shard.status, 0) << shard.err;
        // The steps are 0 for the total, then the smallest bound, then every bound up to U. Each
        // shard needs a row for each of them, even when it counts nothing there: a missing row
        // reads as 2^64 - 1, which takes one off the sum. A row missing from all three shards sums
        // to 2^64 - 3, which does not equal the whole run's value either.
        for (int bound = 0; bound <= GetParam(); bound += bound == 0 ? kSmallestCubeBound : 1)
            for (const char* field : fields)
                sum[{bound, field}] += CensusNumber(CensusLine(shard.out), bound, field);
    }
    for (const auto& [key, n] : sum)
        EXPECT_EQ(n, CensusNumber(CensusLine(wholeOut), key.first, key.second))
            << key.first << " " << key.second;
}

// The sanitized build, there for memory and undefined-behaviour faults
// rather than for counts, takes the two smallest bounds: a census of one row
// and one of two.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kQuietCensusBounds[] = {58, 59};
#else
constexpr int kQuietCensusBounds[] = {58, 59, 60};
#endif

INSTANTIATE_TEST_SUITE_P(UpperBounds, QuietCensus, ::testing::ValuesIn(kQuietCensusBounds),
                         [](const auto& info) { return std::to_string(info.param); });

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The census shards of U = 59, written once: `--census -q --shard K/4 -o
// FILE`, without --json.
const std::vector<std::string>& CensusShardFiles() {
    // The four runs happen once, on the first call, and later calls return the same paths. Tests
    // may read these files but must write any changed shard elsewhere.
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (int k = 1; k <= 4; ++k) {
            const std::string file = out.emplace_back(TempFile("census-shard" + std::to_string(k) + ".json"));
            const Outcome run = RunDriver("-u 59 --no-reduce --census -q --shard " + std::to_string(k) +
                                          "/4 --threads 2 -o " + file);
            // An ASSERT would return without a value, which a function that returns the file names
            // cannot do. A failed run is therefore reported here, and its path is still handed
            // out.
            EXPECT_EQ(run.status, 0) << run.err;
        }
        return out;
    }();
    return files;
}

std::string Joined(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& f : files) text += " " + f;
    return text;
}

// Census shards are small, and merged they are the single run's census
// line and summary, digests of the class leaders included.
TEST(CensusShards, MergeIntoTheSingleRunsCensus) {
    const Outcome single = RunDriver("-u 59 --no-reduce --census -q --json --threads 2");
    ASSERT_EQ(single.status, 0) << single.err;
    for (const std::string& file : CensusShardFiles()) {
        const std::string text = ReadText(file);
        // The small size shows that a census shard holds counts and digests but no list of cubes,
        // which is also why asking for a classes file from such shards is refused further down.
        EXPECT_LT(text.size(), 4096u) << file;
        const CensusShardReading reading = ReadCensusShard(text);
        ASSERT_TRUE(reading.shard) << reading.error;
        EXPECT_TRUE(reading.shard->summary.complete);
        EXPECT_EQ(reading.shard->version, kVersion);
    }
    const Outcome merged = RunDriver("--merge" + Joined(CensusShardFiles()));
    ASSERT_EQ(merged.status, 0) << merged.err;
    // With no second runs given, the merge has no comparison to report and must write nothing to
    // the error output.
    EXPECT_EQ(merged.err, "");
    EXPECT_EQ(WithoutTime(merged.out), WithoutTime(single.out));
    EXPECT_NE(CensusNumber(CensusLine(merged.out), 59, "lineClasses"), 0u);
}

// A census shard changed as a forger or a faulty machine would change it:
// its digest or counts, consistently with its totals.
std::string Forged(const std::string& file, const std::string& name,
                   const std::function<void(CensusShard&)>& change) {
    const std::string text = ReadText(file);
    CensusShardReading reading = ReadCensusShard(text);
    EXPECT_TRUE(reading.shard) << reading.error;
    // The rows and the summary keep separate counts of solutions. A change to the one must be made
    // to the other too, as the added class below does, or the shard contradicts itself before it
    // is compared with another.
    change(*reading.shard);
    // The summary tells the slice as the first line does.
    reading.shard->summary.slice = reading.shard->slice;
    const std::string forged = TempFile(name);
    // The bound 59 is fixed here, so only shards of U = 59 can be passed in. The totals are not
    // stored in the shard: CensusObject is given only the rows and the bound.
    std::ofstream(forged, std::ios::binary)
        << CensusShardHeader(*reading.shard) << "{\"census\": " << CensusObject(reading.shard->rows, 59)
        << "}\n"
        << SummaryJson(reading.shard->summary);
    return forged;
}

// A census counts more solutions than a run can number (6,719,951,616 up to
// U = 80): shards whose summaries count more than 2^31 are read and merged.
TEST(CensusShards, CountMoreSolutionsThanARunNumbers) {
    const std::vector<std::string>& f = CensusShardFiles();
    constexpr std::uint64_t kMore = 3'000'000'000;
    std::string files;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const std::string text = ReadText(f[i]);
        CensusShardReading reading = ReadCensusShard(text);
        ASSERT_TRUE(reading.shard) << reading.error;
        CensusShard& shard = *reading.shard;
        // As many more cubes and classes as the solutions hold.
        shard.rows[59].solutions += kMore;
        // The added counts keep the proportions of real ones: 4 cubes to a solution, 384 / 4 = 96
        // solutions to a line class and 3072 / 4 = 768 to a class. Both divisions are exact,
        // giving 31,250,000 line classes and 3,906,250 classes, again 8 to 1.
        shard.rows[59].cubes += 4 * kMore;
        shard.rows[59].classes += kMore / 96;
        shard.rows[59].allClasses += kMore / 768;
        shard.summary.solutions += static_cast<std::int64_t>(kMore);
        // The expected total is taken after the addition. Each shard alone exceeds 2^31 =
        // 2,147,483,648, and the four together exceed 12,000,000,000, so the merge must also add
        // in 64 bits.
        total += static_cast<std::uint64_t>(shard.summary.solutions);
        const std::string forged = TempFile("many" + std::to_string(i) + ".json");
        std::ofstream(forged, std::ios::binary)
            << CensusShardHeader(shard) << "{\"census\": " << CensusObject(shard.rows, 59) << "}\n"
            << SummaryJson(shard.summary);
        files += " " + forged;
    }
    const Outcome merged = RunDriver("--merge" + files);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(Field(Summary(merged.out), "solutions"), std::to_string(total));
    EXPECT_EQ(CensusNumber(CensusLine(merged.out), 0, "solutions"), total);
}

// Two runs of one shard are accepted only when they agree, and the merge
// says which shards were run twice; a set that is not one run's shards,
// each complete, is refused.
TEST(CensusShards, ReplicasAreComparedAndWrongSetsRefused) {
    const std::vector<std::string>& f = CensusShardFiles();
    const std::string all = Joined(f);
    const std::string again2 = TempFile("again2.json"), again3 = TempFile("again3.json");
    ASSERT_EQ(RunDriver("-u 59 --no-reduce --census -q --shard 2/4 -o " + again2).status, 0);
    ASSERT_EQ(RunDriver("-u 59 --no-reduce --census -q --shard 3/4 -o " + again3).status, 0);
    const Outcome checked = RunDriver("--merge" + all + " --verify-with " + again2 + " " + again3);
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.err,
              "zanthe-search: --merge: run twice and compared: shards 2-3 (2 of 4); run once: 1, 4\n");
    // Second runs serve only for comparison. If their counts were added in, shards 2 and 3 would
    // be counted twice and the output would differ from the plain merge.
    EXPECT_EQ(WithoutTime(checked.out), WithoutTime(RunDriver("--merge" + all).out));
    // A copy of a run, or one file named twice, is not a second run.
    const Outcome copies = RunDriver("--merge" + all + " " + f[1] + " --verify-with " + f[2]);
    EXPECT_EQ(copies.status, 0) << copies.err;
    EXPECT_EQ(copies.err, "zanthe-search: --merge: run twice and compared: shards none (0 of 4); run once: 1-4; "
                          "copies of a run already read, compared with nothing: " +
                              f[1] + " (of " + f[1] + ") " + f[2] + " (of " + f[2] + ")\n");

    const std::string other = TempFile("other-run.json");
    ASSERT_EQ(RunDriver("-u 58 --no-reduce --census -q --shard 2/4 -o " + other).status, 0);
    const std::string stopped = TempFile("stopped.json");
    {
        std::string text = ReadText(f[2]);
        // The 16 characters replaced are exactly the key and its value true, so the shard keeps
        // all its counts and differs only in saying that it did not finish.
        text.replace(text.find("\"complete\": true"), 16, "\"complete\": false");
        std::ofstream(stopped, std::ios::binary) << text;
    }
    // A replica with one class more at bound 59, every count changed to
    // match but its digest: the message names each count by its name.
    const CensusRow row59 = ReadCensusShard(ReadText(f[1])).shard->rows.at(59);
    const std::string oneClassMore = Forged(f[1], "one-class-more.json", [](CensusShard& s) {
        CensusRow& row = s.rows[59];
        // In a row, allClasses is the count the messages call classes, and classes is the one they
        // call line classes. One class without symmetry brings 3072 cubes, which make 3072 / 384 =
        // 8 line classes and 3072 / 4 = 768 solutions.
        row.allClasses += 1;
        row.classes += 8;
        row.cubes += 3072;
        row.solutions += 768;
        s.summary.solutions += 768;
    });
    // The altered shards are written while this table is being built, so they are all in place
    // before the first merge runs. Each error is only a part of the message, searched for anywhere
    // in the error output.
    const struct {
        std::string arguments;
        std::string error;
    } refused[] = {
        {"--merge" + all + " --verify-with " + oneClassMore,
         "disagree: at bound 59, their counts differ (classes " + std::to_string(row59.allClasses) + " against " +
             std::to_string(row59.allClasses + 1) + ", line classes " + std::to_string(row59.classes) +
             " against " + std::to_string(row59.classes + 8) + ", solutions " + std::to_string(row59.solutions) +
             " against " + std::to_string(row59.solutions + 768) + ")"},
        {"--merge" + all + " --verify-with " +
             Forged(f[1], "digest.json", [](CensusShard& s) { s.rows[59].leaderDigest += 1; }),
         "shard 2: " + f[1] + " and " + TempFile("digest.json") +
             " disagree: at bound 59, the digests of their class leaders differ"},
        {"--merge " + f[0] + " " + f[1] + " " + f[3], "shards missing of 4: 3"},
        {"--merge " + f[0] + " " + f[1] + " " + stopped + " " + f[3],
         stopped + ": shard 3 did not run to its end"},
        {"--merge" + all + " " + other, other + " belongs to another run than " + f[0]},
        {"--merge " + f[0] + " " + Forged(f[1], "units.json", [](CensusShard& s) { s.slice.end += 1; }) + " " +
             f[2] + " " + f[3],
         TempFile("units.json") + ": shard 2 holds work units"},
        {"--merge " + f[0] + " " + f[1] + " " + f[3] + " --verify-with " + again3,
         again3 + ": a second run of shard 3, which is not among the shards merged"},
        {"--classes x.json --merge" + all, "--classes: census shards hold no cubes"},
    };
    for (const auto& r : refused) {
        const Outcome run = RunDriver(r.arguments);
        EXPECT_EQ(run.status, 2) << r.arguments;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(r.error), std::string::npos) << run.err;
    }
    for (const std::string& file : {other, stopped, again2, again3, TempFile("digest.json"), TempFile("units.json")})
        std::remove(file.c_str());
}

// The forgery of the cube shards: the three shards of U = 60, with shard
// 2's cubes replaced by shard 1's, numbered as a shard numbers them and
// with its own smallest bounds and summary. Without the check of the
// slices it merged, and its census reported 160 classes at bound 58
// instead of 288.
TEST(CubeShards, AShardHoldingAnotherShardsCubesIsRefused) {
    std::vector<std::string> files;
    for (int k = 1; k <= 3; ++k) {
        files.push_back(TempFile("cube-shard" + std::to_string(k) + ".json"));
        ASSERT_EQ(RunDriver("-u 60 --no-reduce --json --shard " + std::to_string(k) + "/3 -o " + files.back())
                      .status,
                  0);
    }
    const std::string forged = TempFile("cube-shard2-forged.json");
    {
        std::string text = ReadText(files[0]);
        // The search runs from the end so as to change the shard named in the summary, the last
        // line. The 14 characters are the key with its value, and the new text is just as long.
        text.replace(text.rfind("\"shard\": \"1/3\""), 14, "\"shard\": \"2/3\"");
        // The slice shard 2 ran, as its own summary tells it.
        std::smatch slice;
        // The match keeps positions inside the searched string, so shard 2's text needs a name and
        // must live until the slice has been copied out.
        const std::string second = ReadText(files[1]);
        ASSERT_TRUE(std::regex_search(second, slice, std::regex("\"units\": \\{[^}]*\\}")));
        // With shard number and slice both taken from shard 2, the summary agrees with itself.
        // Only the cubes contradict it, so the refusal has to come from looking at them.
        text = std::regex_replace(text, std::regex("\"units\": \\{[^}]*\\}"), slice.str());
        std::ofstream(forged, std::ios::binary) << text;
    }
    // The cubes must be checked whether or not a census is asked for, and in both cases before
    // anything is written to the output.
    for (const char* census : {"", "--census "}) {
        const Outcome run =
            RunDriver(std::string(census) + "--merge " + files[0] + " " + forged + " " + files[2]);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "zanthe-search: --merge: " + forged +
                               ":1: solution 1 lies outside shard 2's slice: c04 = 11, c11 = 5 is not one of "
                               "its work units\n");
    }
    // Cubes out of the enumeration's order: two solutions swapped (and
    // renumbered) in shard 3.
    const std::string swapped = TempFile("cube-shard3-swapped.json");
    {
        std::istringstream in(ReadText(files[2]));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        const std::string a = lines[4].substr(lines[4].find(", \"cells\""));
        const std::string b = lines[5].substr(lines[5].find(", \"cells\""));
        lines[4] = lines[4].substr(0, lines[4].size() - a.size()) + b;
        lines[5] = lines[5].substr(0, lines[5].size() - b.size()) + a;
        std::ofstream out(swapped, std::ios::binary);
        for (const std::string& line : lines) out << line << '\n';
    }
    const Outcome run = RunDriver("--merge " + files[0] + " " + files[1] + " " + swapped);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "zanthe-search: --merge: " + swapped +
                  ":6: solution 6 does not come after the solution before it in the enumeration's order\n");
    // The unaltered shards must merge, which shows that the refusals above come from the changes
    // made to them.
    EXPECT_EQ(RunDriver("--merge " + files[0] + " " + files[1] + " " + files[2] + " >/dev/null").status, 0);
    for (const std::string& file : files) std::remove(file.c_str());
    std::remove(forged.c_str());
    std::remove(swapped.c_str());
}

}  // namespace
}  // namespace zanthe::driver
