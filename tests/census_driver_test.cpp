#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "driver/census_output.h"
#include "driver/options.h"
#include "engine/census.h"
#include "engine/cube_check.h"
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
    for (const auto& r : refused) EXPECT_EQ(ParseCommandLine(r.arguments).error, r.error);
    EXPECT_EQ(ParseCommandLine({"--no-reduce", "--census", "-o", "out", "--checkpoint", "c.json"}).error,
              "--checkpoint: a census cannot be resumed; run it without --checkpoint");
    const Options o = ParseCommandLine({"--no-reduce", "--classes=out.json"}).options;
    EXPECT_TRUE(o.census);
    EXPECT_EQ(o.classesFile, "out.json");

    const Outcome run = RunDriver("-u 58 --census");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("zanthe-search: --census: counts only complete runs", 0), 0u) << run.err;
}

// The census line of a run's JSON output.
std::string CensusLine(const std::string& out) {
    const auto at = out.find("{\"census\"");
    return at == std::string::npos ? "(missing)" : out.substr(at, out.find('\n', at) - at);
}

std::string Summary(const std::string& out) {
    return out.substr(std::min(out.find("{\"summary\""), out.size()));
}

// One number of the census line: `field` of the row of `bound`, or of the
// total when bound is 0.
std::uint64_t CensusNumber(const std::string& line, int bound, const std::string& field) {
    const std::string row = bound == 0 ? "\"total\": \\{" : "\\{\"bound\": " + std::to_string(bound) + ", ";
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(row + "[^}]*\"" + field + "\": ([0-9]+)"))) return ~0ull;
    return std::stoull(m[1].str());
}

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
        std::istringstream cells(std::regex_replace(m[4].str(), std::regex(","), " "));
        for (int k = 1; k <= kCellCount; ++k) cells >> c.cells[k];
        classes.push_back(c);
    }
    return classes;
}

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
    EXPECT_TRUE(std::regex_match(
        line58,
        std::regex(R"(\{"census": \{"upperBound": 58, "transformations": \{"lines": 384, "all": 3072\}, )"
                   R"("bounds": \[\{"bound": 58, "solutions": \d+, "cubes": \d+, "classes": \d+, )"
                   R"("symmetricClasses": \d+, "allClasses": \d+, "allSymmetricClasses": \d+, )"
                   R"("stabilisers": \{[^}]*\}\}\], "total": )"
                   R"(\{"solutions": \d+, "cubes": \d+, "classes": \d+, )"
                   R"("symmetricClasses": \d+, "allClasses": \d+, "allSymmetricClasses": \d+, )"
                   R"("stabilisers": \{[^}]*\}\}\}\})")))
        << line58;
    // The census line comes just before the summary.
    EXPECT_EQ(u58.out.find(line58 + "\n{\"summary\""), 0u) << u58.out;
    EXPECT_EQ(CensusNumber(line58, 0, "solutions"), std::stoull(Field(Summary(u58.out), "solutions")));
    EXPECT_EQ(CensusNumber(line59, 0, "solutions"), std::stoull(Field(Summary(u59.out), "solutions")));
    for (const char* field :
         {"solutions", "cubes", "classes", "symmetricClasses", "allClasses", "allSymmetricClasses"})
        EXPECT_EQ(CensusNumber(line59, 58, field), CensusNumber(line58, 58, field)) << field;
    EXPECT_GT(CensusNumber(line59, 59, "classes"), 0u);
    EXPECT_EQ(CensusNumber(line59, 59, "classes"), 8 * CensusNumber(line59, 59, "allClasses"));

    // Every class in a file is a cube of its bound, given by its canonical
    // cube, and the orbits add up to the cubes: the classes under every map
    // of the cubes, and the line classes.
    struct ClassFile {
        std::string line, file, field;
        CubeClass (*canonical)(const CubeCells&, std::int32_t);
        int orbit;
    };
    for (const ClassFile& f :
         {ClassFile{line58, classes58, "allClasses", ClassUnderAllMaps, Census::AllTransformations()},
          ClassFile{line59, classes59, "allClasses", ClassUnderAllMaps, Census::AllTransformations()},
          ClassFile{line58, lines58, "classes", ClassOf, Census::Transformations()},
          ClassFile{line59, lines59, "classes", ClassOf, Census::Transformations()}}) {
        const std::string& line = f.line;
        const std::string& file = f.file;
        const std::vector<CubeClass> classes = ReadClasses(file);
        std::set<std::array<std::int32_t, kCellCount + 1>> seen;
        std::map<int, std::uint64_t> cubes, count;
        for (const CubeClass& c : classes) {
            EXPECT_EQ(FilledCube(c.cells), c.cells) << "the repeated cells do not repeat";
            EXPECT_EQ(FindCubeFault(c.cells, 64 - c.bound, c.bound + 1), "");
            EXPECT_EQ(UpperBoundOf(c.cells), c.bound);
            const CubeClass again = f.canonical(c.cells, c.bound);
            EXPECT_EQ(again.cells, c.cells) << "not the smallest image";
            EXPECT_EQ(again.stabiliser, c.stabiliser);
            EXPECT_TRUE(seen.insert(c.cells.value).second) << "a class given twice";
            cubes[c.bound] += static_cast<std::uint64_t>(f.orbit / c.stabiliser);
            ++count[c.bound];
        }
        for (const auto& [bound, n] : count) {
            EXPECT_EQ(n, CensusNumber(line, bound, f.field)) << bound;
            EXPECT_EQ(cubes[bound], CensusNumber(line, bound, "cubes")) << bound;
        }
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
        const std::string file = temporary.emplace_back(TempFile("shard" + std::to_string(k) + ".json"));
        files += " " + file;
        const Outcome shard =
            RunDriver("-u 58 --no-reduce --json --census --shard " + std::to_string(k) + "/3 -o " + file);
        ASSERT_EQ(shard.status, 0) << shard.err;
        std::ifstream in(file);
        const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (int bound : {0, 58})
            for (const char* field : {"solutions", "cubes", "classes", "symmetricClasses", "allClasses"})
                sum[{bound, field}] += CensusNumber(CensusLine(out), bound, field);
    }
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
        EXPECT_FALSE(wholeText.empty());
        EXPECT_EQ(mergedText, wholeText) << wholeFile;
    }
    for (const std::string& file : temporary) std::remove(file.c_str());

    const Outcome plain = RunDriver("-u 58 --no-reduce -q --census");
    const std::string line = CensusLine(whole.out);
    char row[160];
    std::snprintf(row, sizeof row, "\n%6d %13llu %14llu %12llu %10llu %10llu ", 58,
                  static_cast<unsigned long long>(CensusNumber(line, 58, "solutions")),
                  static_cast<unsigned long long>(CensusNumber(line, 58, "cubes")),
                  static_cast<unsigned long long>(CensusNumber(line, 58, "allClasses")),
                  static_cast<unsigned long long>(CensusNumber(line, 58, "allSymmetricClasses")),
                  static_cast<unsigned long long>(CensusNumber(line, 58, "classes")));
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
    EXPECT_LT(std::stoull(Field(Summary(quiet.out), "marks")) * 20,
              std::stoull(Field(Summary(wholeOut), "marks")));

    const char* fields[] = {"solutions", "cubes", "classes", "symmetricClasses", "allClasses"};
    std::map<std::pair<int, std::string>, std::uint64_t> sum;
    for (int k = 1; k <= 3; ++k) {
        const Outcome shard = RunDriver("-u " + u + " --no-reduce --census --json -q --threads 1 --shard " +
                                        std::to_string(k) + "/3");
        ASSERT_EQ(shard.status, 0) << shard.err;
        for (int bound = 0; bound <= GetParam(); bound += bound == 0 ? kSmallestCubeBound : 1)
            for (const char* field : fields)
                sum[{bound, field}] += CensusNumber(CensusLine(shard.out), bound, field);
    }
    for (const auto& [key, n] : sum)
        EXPECT_EQ(n, CensusNumber(CensusLine(wholeOut), key.first, key.second))
            << key.first << " " << key.second;
}

INSTANTIATE_TEST_SUITE_P(UpperBounds, QuietCensus, ::testing::Values(58, 59, 60),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace
}  // namespace zanthe::driver
