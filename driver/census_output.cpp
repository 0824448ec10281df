#include "driver/census_output.h"

#include <cstdio>
#include <map>

namespace zanthe::driver {

namespace {

// The rows of every bound the census lists, zero rows included.
std::map<std::int32_t, CensusRow> ListedRows(const Census& census, std::int32_t upperBound) {
    std::map<std::int32_t, CensusRow> rows = census.Rows();
    for (std::int32_t m = kSmallestCubeBound; m <= upperBound; ++m) rows[m];
    return rows;
}

// "2:10 4:1": the symmetric classes by stabiliser size.
std::string StabiliserText(const CensusRow& row) {
    std::string text;
    for (const auto& [size, count] : row.stabilisers) {
        if (!text.empty()) text += ' ';
        text += std::to_string(size) + ":" + std::to_string(count);
    }
    return text.empty() ? "-" : text;
}

std::string StabiliserJson(const CensusRow& row) {
    std::string text;
    for (const auto& [size, count] : row.stabilisers)
        text += (text.empty() ? "\"" : ", \"") + std::to_string(size) + "\": " + std::to_string(count);
    return "{" + text + "}";
}

std::string RowText(const std::string& label, const CensusRow& row) {
    char line[200];
    std::snprintf(line, sizeof line, "%6s %13llu %14llu %12llu %10llu %10llu %10llu  %s\n", label.c_str(),
                  static_cast<unsigned long long>(row.solutions), static_cast<unsigned long long>(row.cubes),
                  static_cast<unsigned long long>(row.allClasses),
                  static_cast<unsigned long long>(row.allSymmetricClasses),
                  static_cast<unsigned long long>(row.classes),
                  static_cast<unsigned long long>(row.symmetricClasses), StabiliserText(row).c_str());
    return line;
}

std::string RowJson(const CensusRow& row) {
    return "\"solutions\": " + std::to_string(row.solutions) + ", \"cubes\": " + std::to_string(row.cubes) +
           ", \"classes\": " + std::to_string(row.classes) +
           ", \"symmetricClasses\": " + std::to_string(row.symmetricClasses) +
           ", \"allClasses\": " + std::to_string(row.allClasses) +
           ", \"allSymmetricClasses\": " + std::to_string(row.allSymmetricClasses) +
           ", \"stabilisers\": " + StabiliserJson(row) + "}";
}

}  // namespace

std::string CensusText(const Census& census, std::int32_t upperBound) {
    std::string text = "census of the complete run with upper bound " + std::to_string(upperBound) + ": " +
                       std::to_string(Census::AllTransformations()) + " maps of the cubes, " +
                       std::to_string(Census::Transformations()) + " transformations of the lines\n";
    text += "                                      classes under the maps   line classes\n";
    text +=
        " bound     solutions          cubes      classes  symmetric    classes  symmetric  stabilisers\n";
    for (const auto& [bound, row] : ListedRows(census, upperBound))
        text += RowText(std::to_string(bound), row);
    return text + RowText("total", census.Total());
}

std::string CensusJson(const Census& census, std::int32_t upperBound) {
    std::string bounds;
    for (const auto& [bound, row] : ListedRows(census, upperBound))
        bounds += (bounds.empty() ? "{\"bound\": " : ", {\"bound\": ") + std::to_string(bound) + ", " +
                  RowJson(row);
    return "{\"census\": {\"upperBound\": " + std::to_string(upperBound) +
           ", \"transformations\": {\"lines\": " + std::to_string(Census::Transformations()) +
           ", \"all\": " + std::to_string(Census::AllTransformations()) + "}, \"bounds\": [" + bounds +
           "], \"total\": {" + RowJson(census.Total()) + "}}\n";
}

std::string ClassLines(const std::vector<CubeClass>& classes) {
    std::string text;
    std::int64_t number = 0;
    for (const CubeClass& c : classes) {
        text += "{\"class\": " + std::to_string(++number) + ", \"bound\": " + std::to_string(c.bound) +
                ", \"stabiliser\": " + std::to_string(c.stabiliser) + ", \"cells\": [";
        for (int k = 1; k <= kCellCount; ++k) text += (k > 1 ? ", " : "") + std::to_string(c.cells[k]);
        text += "]}\n";
    }
    return text;
}

}  // namespace zanthe::driver
