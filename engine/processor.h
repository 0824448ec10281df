// What the processor offers the engine, asked once for the whole program:
// the bit instructions the fast enumeration needs, and the AVX-512 subsets
// that its lanes and the check of each solution use.
#pragma once

namespace zanthe {

struct ProcessorFeatures {
    bool bitInstructions = false;   // popcnt, lzcnt, and the tzcnt and pext of BMI1 and BMI2
    bool popcnt = false;            // popcnt alone
    bool avx512f = false;           // AVX-512 F, its registers saved by the operating system
    bool laneInstructions = false;  // AVX-512 F, DQ, BW, VPOPCNTDQ and VBMI2: the fast enumeration's lanes
};

const ProcessorFeatures& Processor();

}  // namespace zanthe
