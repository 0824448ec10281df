// How the driver writes a census: a table for people, a JSON line for
// programs, and the classes file, one JSON line per class.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/census.h"

namespace zanthe::driver {

// 58 is the smallest bound for which 52 distinct values fit; the census
// lists every bound from there up to the run's own, with or without cubes.
inline constexpr std::int32_t kSmallestCubeBound = 58;

using CensusRows = std::map<std::int32_t, CensusRow>;

std::string CensusText(const Census& census, std::int32_t upperBound);
// {"census": CensusObject} and a line break.
std::string CensusJson(const Census& census, std::int32_t upperBound);

// The one place a census is written as JSON and read back (a run's census
// line, a census shard, a checkpoint): {"upperBound": U, "transformations":
// {"lines": 384, "all": 3072}, "bounds": [{"bound": m, ROW}, ...], "total":
// {ROW}} with every bound from 58 to U, where ROW is "solutions", "cubes",
// "classes" and "symmetricClasses" (under all 3,072 maps of the cubes),
// "lineClasses" and "symmetricLineClasses" (under the 384 transformations of
// the lines), "lineStabilisers" (the symmetric line classes by the size of
// their stabiliser) and "leaderDigest" (16 hexadecimal digits). A row with
// "allClasses" has the names of older files, read too: "classes" and
// "symmetricClasses" there are the line classes, "allClasses" and
// "allSymmetricClasses" the classes, "stabilisers" the line stabilisers.
std::string CensusObject(const CensusRows& rows, std::int32_t upperBound);
// The rows of such an object, checked as if it came from anywhere: its
// bound is `upperBound`, its transformations this program's, every bound
// listed once, and the total the sum of the rows. Rows without anything
// counted are left out. Empty, or what is wrong.
std::string ReadCensusObject(const nlohmann::json& object, std::int32_t upperBound, CensusRows& rows);

// {"class": i, "bound": m, "stabiliser": s, "cells": [c01 ... c64]} for
// each class, numbered from 1 in the order given (Census::Classes() or
// Census::LineClasses()).
std::string ClassLines(const std::vector<CubeClass>& classes);

// The classes file while a resumable run goes on: a line for each class as
// it is counted, {"bound": m, "stabiliser": s, "cells": [...]}, in the
// order the run's units combine. ClassLines replaces it at the end.
std::string ClassLogLine(const CubeClass& c);

// The classes of a classes file in either form (with `numbered`, the form
// of ClassLines), each checked as a cube of its bound. Empty, or
// "LINE: what is wrong".
std::string ReadClassLines(std::string_view text, bool numbered, std::vector<CubeClass>& classes);

}  // namespace zanthe::driver
