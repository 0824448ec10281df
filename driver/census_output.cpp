/*
 * Turns census rows and cube classes into text and JSON, and reads the JSON back with checks.
 * Writing fills in the bounds that have no row, so the output lists each bound from 58 up; reading
 * drops the empty rows again. A row's member names sit in one table of names and member pointers,
 * shared by writer and reader, with a second table for the older names. The readers return an
 * empty string on success or a description of the problem, and what they had filled in by then
 * stays in the output argument. Reading a row first checks its shape, then the arithmetic between
 * its counts, and last its digest.
 */
#include "driver/census_output.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "engine/cube_check.h"
#include "engine/number_text.h"

namespace zanthe::driver {

namespace {

// The rows of every bound the census lists, zero rows included.
CensusRows ListedRows(CensusRows rows, std::int32_t upperBound) {
    // Indexing the map inserts a zero row where none exists and leaves existing rows alone. The
    // map was passed by value, so the caller's rows do not grow. Below 58 nothing is added.
    for (std::int32_t m = kSmallestCubeBound; m <= upperBound; ++m) rows[m];
    return rows;
}

// Sums with CensusRow::Add, which does not report a wrapped count here. ReadCensusObject therefore
// checks the sums for overflow before it relies on this total.
CensusRow TotalOf(const CensusRows& rows) {
    CensusRow total;
    for (const auto& [bound, row] : rows) total.Add(row);
    return total;
}

std::string DigestText(std::uint64_t digest) {
    // 16 hexadecimal digits and the closing null. The zero padding matters, because ReadRow
    // refuses a digest of any other length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

// "2:10 4:1": the symmetric line classes by the size of their stabiliser.
std::string StabiliserText(const CensusRow& row) {
    std::string text;
    for (const auto& [size, count] : row.stabilisers) {
        if (!text.empty()) text += ' ';
        text += std::to_string(size) + ":" + std::to_string(count);
    }
    // A row without symmetric line classes shows "-", so the last column of the table is never
    // blank.
    return text.empty() ? "-" : text;
}

// The same counts as an object with the sizes as string keys, as JSON requires: {"2": 10, "4": 1}.
// No entries give {}, which ReadRow accepts when the row has no symmetric line classes.
std::string StabiliserJson(const CensusRow& row) {
    std::string text;
    for (const auto& [size, count] : row.stabilisers)
        text += (text.empty() ? "\"" : ", \"") + std::to_string(size) + "\": " + std::to_string(count);
    return "{" + text + "}";
}

// The column widths and their order go with the heading line in CensusText: the classes under all
// maps come before the line classes, although the plain field names classes and symmetricClasses
// mean the latter. Change both places together.
std::string RowText(const std::string& label, const CensusRow& row) {
    char line[200];
    std::snprintf(line, sizeof line, "%6s %13llu %14llu %12llu %10llu %13llu %10llu  %s\n", label.c_str(),
                  static_cast<unsigned long long>(row.solutions), static_cast<unsigned long long>(row.cubes),
                  static_cast<unsigned long long>(row.allClasses),
                  static_cast<unsigned long long>(row.allSymmetricClasses),
                  static_cast<unsigned long long>(row.classes),
                  static_cast<unsigned long long>(row.symmetricClasses), StabiliserText(row).c_str());
    return line;
}

// A census row's counts under their JSON names, in the order they are
// written, and the name of its line stabilisers; the digest follows.
struct RowNames {
    // Pointers to members let RowJson and ReadRow walk the same list, so a count added here is
    // both written and expected. The size 6 and the table of old names must follow.
    std::pair<const char*, std::uint64_t CensusRow::*> counts[6];
    const char* lineStabilisers;
};
constexpr RowNames kRowNames = {{{"solutions", &CensusRow::solutions},
                                 {"cubes", &CensusRow::cubes},
                                 {"classes", &CensusRow::allClasses},
                                 {"symmetricClasses", &CensusRow::allSymmetricClasses},
                                 {"lineClasses", &CensusRow::classes},
                                 {"symmetricLineClasses", &CensusRow::symmetricClasses}},
                                "lineStabilisers"};
// The names that census shards and checkpoints were written with before:
// "classes" there are the line classes, and a row with "allClasses" is of
// this form.
constexpr RowNames kOldRowNames = {{{"solutions", &CensusRow::solutions},
                                    {"cubes", &CensusRow::cubes},
                                    {"classes", &CensusRow::classes},
                                    {"symmetricClasses", &CensusRow::symmetricClasses},
                                    {"allClasses", &CensusRow::allClasses},
                                    {"allSymmetricClasses", &CensusRow::allSymmetricClasses}},
                                   "stabilisers"};
// No member has this name in the current form, so its presence alone tells the two forms apart.
// That matters because "classes" occurs in both with different meanings.
constexpr const char* kOldFormMark = "allClasses";
constexpr const char* kRowDigest = "leaderDigest";
// The six counts, the line stabilisers and the digest make 8 members. Both forms have the same
// number, so one size check serves for either.
constexpr std::size_t kRowMembers = std::size(kRowNames.counts) + 2;

// Gives the members and the closing brace but no opening one. The caller writes "{" itself and can
// so put "bound" in front of a row, or nothing in front of the total.
std::string RowJson(const CensusRow& row) {
    std::string text;
    for (const auto& [name, count] : kRowNames.counts)
        text.append("\"").append(name).append("\": ").append(std::to_string(row.*count)).append(", ");
    return text.append("\"").append(kRowNames.lineStabilisers).append("\": ").append(StabiliserJson(row))
        .append(", \"").append(kRowDigest).append("\": \"").append(DigestText(row.leaderDigest)).append("\"}");
}

std::string Refused(const std::string& where, const std::string& what) { return where + " " + what; }

// The JSON parser stores whole numbers from 0 to 2^64 - 1 as unsigned. Negative numbers, fractions
// and larger values have another type and are refused here, not converted.
std::string ReadCount(const nlohmann::json& object, const char* name, const std::string& where,
                      std::uint64_t& out) {
    const auto it = object.find(name);
    if (it == object.end()) return Refused(where, std::string("lacks \"") + name + "\"");
    if (!it->is_number_unsigned())
        return Refused(where, std::string("has a \"") + name + "\" that is not a count");
    out = it->get<std::uint64_t>();
    return {};
}

// What a row's counts must be, whatever the run: every class holds one cube
// per map of the cubes (a quarter of them solutions of the run) and every
// line class one per transformation of the lines, less those a symmetric
// class repeats (its stabiliser's size divides its cubes). Empty, or what
// does not fit; no count may wrap.
std::string CountsProblem(const CensusRow& row) {
    // With 384 transformations of the lines and 3,072 maps, 10 line classes of stabiliser 2 and no
    // others hold 10 * 192 = 1,920 cubes, which must come from 480 solutions.
    const std::uint64_t lines = static_cast<std::uint64_t>(Census::Transformations());
    const std::uint64_t maps = static_cast<std::uint64_t>(Census::AllTransformations());
    std::uint64_t quarter = 0;
    if (__builtin_mul_overflow(row.solutions, 4, &quarter) || quarter != row.cubes)
        return "does not count 4 cubes for each solution";
    // This must come before the next step: the subtraction there is unsigned and would wrap to a
    // huge number if the symmetric classes were more than all.
    if (row.symmetricClasses > row.classes) return "counts more symmetric line classes than line classes";
    std::uint64_t lineCubes = 0;
    if (__builtin_mul_overflow(row.classes - row.symmetricClasses, lines, &lineCubes))
        return "counts more line classes than a count holds";
    // The division is exact and never by zero, because ReadRow lets in only sizes from 2 up that
    // divide the transformations. Call this after the stabilisers are filled in, or symmetric
    // classes would contribute no cubes.
    for (const auto& [size, count] : row.stabilisers) {
        std::uint64_t cubes = 0;
        if (__builtin_mul_overflow(count, lines / static_cast<std::uint64_t>(size), &cubes) ||
            __builtin_add_overflow(lineCubes, cubes, &lineCubes))
            return "counts more line classes than a count holds";
    }
    if (lineCubes != row.cubes) return "does not count the cubes its line classes hold";
    if (row.allSymmetricClasses > row.allClasses) return "counts more symmetric classes than classes";
    // A symmetric class holds from 1 to half of one cube per map.
    const std::uint64_t plain = row.allClasses - row.allSymmetricClasses;
    // One plain and one symmetric class give least = 3,072 + 1 = 3,073 and most = 3,072 + 1,536 =
    // 4,608. This is a range and not an equality because a row does not record stabilisers under
    // all maps.
    std::uint64_t least = 0, most = 0, halves = 0;
    // The order of the terms counts: most is formed from least while that still holds just the
    // plain classes, and only then are the symmetric ones added to least.
    if (__builtin_mul_overflow(plain, maps, &least) || __builtin_mul_overflow(row.allSymmetricClasses, maps / 2, &halves) ||
        __builtin_add_overflow(least, halves, &most) || __builtin_add_overflow(least, row.allSymmetricClasses, &least))
        return "counts more classes than a count holds";
    if (row.cubes < least || row.cubes > most) return "does not count the cubes its classes hold";
    return {};
}

// ROW of CensusObject: exactly its members.
std::string ReadRow(const nlohmann::json& object, const std::string& where, std::size_t otherMembers,
                    CensusRow& row) {
    // otherMembers is what the caller has beside the row: 1 for "bound", 0 for the total. With the
    // exact size and each expected name found below, no unknown member can slip through.
    if (!object.is_object()) return Refused(where, "is not an object");
    if (object.size() != kRowMembers + otherMembers) return Refused(where, "has other members than a census row");
    const RowNames& names = object.contains(kOldFormMark) ? kOldRowNames : kRowNames;
    for (const auto& [name, count] : names.counts)
        if (std::string problem = ReadCount(object, name, where, row.*count); !problem.empty()) return problem;
    const auto stabilisers = object.find(names.lineStabilisers);
    if (stabilisers == object.end() || !stabilisers->is_object())
        return Refused(where, std::string("lacks the object \"") + names.lineStabilisers + "\"");
    // Summed apart from the row so that the sizes can be held against "symmetricLineClasses",
    // which the file states separately.
    std::uint64_t symmetric = 0;
    for (const auto& [size, count] : stabilisers->items()) {
        int s = 0;
        const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), s);
        // The whole key must be a number, so "2x" and an empty key fail. The test s < 2 stands
        // before the remainder and keeps a zero from becoming a divisor; size 1 would mean a class
        // without symmetry, which is not listed here.
        if (error != std::errc{} || end != size.data() + size.size() || s < 2 ||
            Census::Transformations() % s != 0 || !count.is_number_unsigned() ||
            count.get<std::uint64_t>() == 0)
            return Refused(where,
                           "has a line stabiliser size that does not divide the transformations, or no count");
        row.stabilisers[s] = count.get<std::uint64_t>();
        if (__builtin_add_overflow(symmetric, count.get<std::uint64_t>(), &symmetric))
            return Refused(where, "counts more line stabilisers than a count holds");
    }
    // CountsProblem subtracts the symmetric classes as one number and adds them back by size, so
    // the two must agree before it is called.
    if (symmetric != row.symmetricClasses)
        return Refused(where, "counts other symmetric line classes than its line stabilisers");
    if (std::string problem = CountsProblem(row); !problem.empty()) return Refused(where, problem);
    const auto digest = object.find(kRowDigest);
    // Stays empty when the member is missing or not a string, and the length test below then
    // refuses it with the same message.
    std::string_view text;
    if (digest != object.end() && digest->is_string()) text = digest->get_ref<const std::string&>();
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), row.leaderDigest, 16);
    // from_chars would also take capital digits and shorter text. The digest is accepted just as
    // DigestText writes it, in 16 lower-case digits.
    if (text.size() != 16 || error != std::errc{} || end != text.data() + text.size() ||
        text.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return Refused(where, std::string("lacks a \"") + kRowDigest + "\" of 16 hexadecimal digits");
    return {};
}

}  // namespace

// The total line comes from the census itself, not from the listed rows, which may include added
// zero rows.
std::string CensusText(const Census& census, std::int32_t upperBound) {
    std::string text = "census of the complete run with upper bound " + std::to_string(upperBound) + ": " +
                       std::to_string(Census::AllTransformations()) + " maps of the cubes, " +
                       std::to_string(Census::Transformations()) + " transformations of the lines\n";
    text += " bound     solutions          cubes      classes  symmetric  line classes  symmetric  line stabilisers\n";
    for (const auto& [bound, row] : ListedRows(census.Rows(), upperBound))
        text += RowText(std::to_string(bound), row);
    return text + RowText("total", census.Total());
}

std::string CensusJson(const Census& census, std::int32_t upperBound) {
    return "{\"census\": " + CensusObject(census.Rows(), upperBound) + "}\n";
}

// The total is summed from the rows given, so a caller with merged rows needs no Census. RowJson
// closes the brace of the total, and the last "}" closes the object itself.
std::string CensusObject(const CensusRows& rows, std::int32_t upperBound) {
    std::string bounds;
    for (const auto& [bound, row] : ListedRows(rows, upperBound))
        bounds += (bounds.empty() ? "{\"bound\": " : ", {\"bound\": ") + std::to_string(bound) + ", " +
                  RowJson(row);
    return "{\"upperBound\": " + std::to_string(upperBound) +
           ", \"transformations\": {\"lines\": " + std::to_string(Census::Transformations()) +
           ", \"all\": " + std::to_string(Census::AllTransformations()) + "}, \"bounds\": [" + bounds +
           "], \"total\": {" + RowJson(TotalOf(rows)) + "}";
}

std::string ReadCensusObject(const nlohmann::json& object, std::int32_t upperBound, CensusRows& rows) {
    // Earlier contents are dropped even when the object is then refused. After a failure rows may
    // hold the bounds read so far, so use them only when the result is empty.
    rows.clear();
    if (!object.is_object() || object.size() != 4) return "the census is not an object of four members";
    const auto bound = object.find("upperBound"), transformations = object.find("transformations");
    if (bound == object.end() || !bound->is_number_integer() || bound->get<std::int64_t>() != upperBound)
        return "the census's \"upperBound\" is not the run's, " + std::to_string(upperBound);
    // Counts taken under other numbers of transformations could not be added to this program's, so
    // both numbers must match, with no further member beside them. The comparison is by value,
    // whichever integer type the parser chose.
    const nlohmann::json ours = {{"lines", Census::Transformations()}, {"all", Census::AllTransformations()}};
    if (transformations == object.end() || *transformations != ours)
        return "the census is not taken under this program's " + std::to_string(Census::AllTransformations()) +
               " maps and " + std::to_string(Census::Transformations()) + " transformations";
    const auto bounds = object.find("bounds"), total = object.find("total");
    if (bounds == object.end() || !bounds->is_array()) return "the census lacks the array \"bounds\"";
    // Bound 60 needs three rows: 58, 59 and 60. A bound below 58 gives 0 instead of a negative
    // number, so an empty array is then right.
    if (bounds->size() != static_cast<std::size_t>(std::max(0, upperBound - kSmallestCubeBound + 1)))
        return "the census does not list every bound from 58 to " + std::to_string(upperBound);
    // Rows must stand in rising order without gaps. Matching each against the next expected bound
    // also rules out duplicates, since the number of rows is already fixed.
    std::int32_t expected = kSmallestCubeBound;
    for (const nlohmann::json& listed : *bounds) {
        const std::string where = "the census row of bound " + std::to_string(expected);
        const auto m = listed.is_object() ? listed.find("bound") : listed.end();
        if (m == listed.end() || !m->is_number_integer() || m->get<std::int64_t>() != expected)
            return "the census's row " + std::to_string(expected - kSmallestCubeBound + 1) +
                   " is not that of bound " + std::to_string(expected);
        CensusRow row;
        if (std::string problem = ReadRow(listed, where, 1, row); !problem.empty()) return problem;
        // Skipping empty rows keeps the map to bounds with something counted; ListedRows puts the
        // others back when it is written.
        if (row.solutions != 0 || row.classes != 0 || row.cubes != 0) rows[expected] = row;
        ++expected;
    }
    // The rows' sum must not wrap (the digests are summed modulo 2^64).
    CensusRow sum;
    // Three sums are enough: the symmetric counts are no larger than their classes, and the cubes
    // are four times the solutions, which ReadRow checks without wrapping in the total as well.
    for (const auto& [m, row] : rows)
        for (const auto& [into, from] : {std::pair{&sum.solutions, row.solutions},
                                         {&sum.classes, row.classes},
                                         {&sum.allClasses, row.allClasses}})
            if (__builtin_add_overflow(*into, from, into))
                return "the census's rows add up to more than a count holds";
    CensusRow read;
    if (total == object.end()) return "the census lacks \"total\"";
    if (std::string problem = ReadRow(*total, "the census's total", 0, read); !problem.empty())
        return problem;
    // Compares whole rows, so the stabilisers and the digest must add up too, not just the counts.
    if (read != TotalOf(rows)) return "the census's total is not the sum of its rows";
    return {};
}

namespace {

// Like RowJson this leaves out the opening brace, so that ClassLines can put the class number
// first. The cells are indexed from 1 to 64 in the cube but fill a JSON array from 0.
std::string ClassMembers(const CubeClass& c) {
    std::string text = "\"bound\": " + std::to_string(c.bound) +
                       ", \"stabiliser\": " + std::to_string(c.stabiliser) + ", \"cells\": [";
    for (int k = 1; k <= kCellCount; ++k) text += (k > 1 ? ", " : "") + std::to_string(c.cells[k]);
    return text + "]}\n";
}

// Checks one line of the classes file: the shape first, then the ranges, and last whether the
// cells form a cube. The cells come last because their limits depend on the bound.
std::string ReadClass(const nlohmann::json& line, bool numbered, std::int64_t number, CubeClass& c) {
    if (!line.is_object() || line.size() != (numbered ? 4u : 3u)) return "not a class";
    if (numbered) {
        const auto n = line.find("class");
        if (n == line.end() || !n->is_number_integer() || n->get<std::int64_t>() != number)
            return "not class " + std::to_string(number);
    }
    const auto bound = line.find("bound"), stabiliser = line.find("stabiliser"), cells = line.find("cells");
    // The range is tested on the JSON value, before it is narrowed to 32 bits, so a large number
    // cannot turn into a valid bound.
    if (bound == line.end() || !bound->is_number_integer() || *bound < kSmallestCubeBound ||
        *bound > kMaxUpperBound)
        return "no bound of a cube";
    if (stabiliser == line.end() || !stabiliser->is_number_integer() || *stabiliser < 1 ||
        Census::Transformations() % stabiliser->get<int>() != 0)
        return "no stabiliser";
    if (cells == line.end() || !cells->is_array() || cells->size() != kCellCount) return "not 64 cells";
    c.bound = bound->get<std::int32_t>();
    c.stabiliser = stabiliser->get<int>();
    for (int k = 1; k <= kCellCount; ++k) {
        const nlohmann::json& v = (*cells)[static_cast<std::size_t>(k - 1)];
        // For bound 58 the cells run from 65 - 58 = 7 to 58, which is just 52 values. This too is
        // tested before narrowing.
        if (!v.is_number_integer() || v < 65 - c.bound || v > c.bound) return "a cell outside its bound";
        c.cells[k] = v.get<std::int32_t>();
    }
    // The limits passed lie one beyond the allowed cells on either side: 6 and 59 for bound 58.
    if (const std::string fault = FindWrittenCubeFault(c.cells, 64 - c.bound, c.bound + 1); !fault.empty())
        return "not a cube: " + fault;
    // The bound must be the cube's own and not merely large enough: a cube of bound 58 listed
    // under 60 would pass the checks above but belongs to another census row.
    if (UpperBoundOf(c.cells) != c.bound) return "a cube of another bound";
    return {};
}

}  // namespace

std::string ClassLines(const std::vector<CubeClass>& classes) {
    std::string text;
    std::int64_t number = 0;
    for (const CubeClass& c : classes)
        text += "{\"class\": " + std::to_string(++number) + ", " + ClassMembers(c);
    return text;
}

std::string ClassLogLine(const CubeClass& c) { return std::string(1, '{').append(ClassMembers(c)); }

// Appends to classes without clearing it, and the classes before a faulty line stay in. Empty text
// is accepted and adds none.
std::string ReadClassLines(std::string_view text, bool numbered, std::vector<CubeClass>& classes) {
    std::int64_t line = 0;
    while (!text.empty()) {
        ++line;
        const auto end = text.find('\n');
        // The writers end each line with a break, so a last line without one was not written
        // completely and is refused, even if its JSON happens to parse.
        if (end == std::string_view::npos) return std::to_string(line) + ": the line is cut off";
        // The last argument turns exceptions off; bad text gives a discarded value, which is
        // reported with its line number.
        const nlohmann::json value = nlohmann::json::parse(text.substr(0, end), nullptr, false);
        CubeClass c{};
        if (value.is_discarded()) return std::to_string(line) + ": not valid JSON";
        // The line counter serves also as the expected class number, so numbered classes must run
        // from 1 without gaps or blank lines.
        if (std::string problem = ReadClass(value, numbered, line, c); !problem.empty())
            return std::to_string(line) + ": " + problem;
        classes.push_back(c);
        text.remove_prefix(end + 1);
    }
    return {};
}

}  // namespace zanthe::driver
