// How the driver writes a census: a table for people, a JSON line for
// programs, and the classes file, one JSON line per class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/census.h"

namespace zanthe::driver {

// 58 is the smallest bound for which 52 distinct values fit; the census
// lists every bound from there up to the run's own, with or without cubes.
inline constexpr std::int32_t kSmallestCubeBound = 58;

std::string CensusText(const Census& census, std::int32_t upperBound);
std::string CensusJson(const Census& census, std::int32_t upperBound);

// {"class": i, "bound": m, "stabiliser": s, "cells": [c01 ... c64]} for
// each class, numbered from 1 in the order given (Census::Classes() or
// Census::LineClasses()).
std::string ClassLines(const std::vector<CubeClass>& classes);

}  // namespace zanthe::driver
