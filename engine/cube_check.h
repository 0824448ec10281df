// An independent check of a complete cube, by adding up its lines.
#pragma once

#include <cstdint>
#include <string>

#include "engine/cube_model.h"

namespace zanthe {

// Empty when the cube (stored cells; repeated cells are filled in here) has
// all 76 lines summing to 130, all 26 complement pairs adding up to 65 and
// 52 pairwise distinct stored values strictly between the two limits;
// otherwise a sentence naming the first fault.
std::string FindCubeFault(const CubeCells& cells, std::int32_t lowBound, std::int32_t highBound);

// The check runs a first pass over all lines, pairs and values at once,
// and looks for the fault's name only when that pass fails: in 64-bit
// words, or in AVX-512 registers (processors with AVX-512 F), which
// FindCubeFault uses where the processor has them. Both give the same
// verdicts; kLanes runs as kWords on a processor without AVX-512.
enum class CheckVariant { kWords, kLanes };
std::string FindCubeFaultWith(const CubeCells& cells, std::int32_t lowBound, std::int32_t highBound,
                              CheckVariant variant);

// The same check of a cube as written out with all 64 cells, as the JSON
// output gives it: each repeated cell must also hold its stored cell's value.
std::string FindWrittenCubeFault(const CubeCells& written, std::int32_t lowBound, std::int32_t highBound);

// The upper bound a cube needs: the largest of v and 65 - v over its stored
// cells, so that every entry lies in 65 - bound ... bound.
std::int32_t UpperBoundOf(const CubeCells& cells);

}  // namespace zanthe
