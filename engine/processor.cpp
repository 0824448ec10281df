/*
 * Queries cpuid for the instruction groups the engine can use and keeps the answer for later
 * calls. An unavailable leaf ends the queries early, leaving the remaining features as
 * initialized.
 */
#include "engine/processor.h"

#include <cpuid.h>

namespace zanthe {

namespace {

ProcessorFeatures AskProcessor() {
    ProcessorFeatures f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
    f.popcnt = (c & bit_POPCNT) != 0;
    // The operating system saves the vector and mask registers (XCR0: SSE,
    // AVX, opmask and both halves of the ZMM registers).
    bool zmmSaved = false;
    // xgetbv faults unless OSXSAVE is set, so this bit is tested first.
    if ((c & bit_OSXSAVE) != 0) {
        unsigned xcr0 = 0, xcr0High = 0;
        __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
        constexpr unsigned kZmmState = 0xE6;
        zmmSaved = (xcr0 & kZmmState) == kZmmState;
    }
    if (!__get_cpuid(0x8000'0001, &a, &b, &c, &d)) return f;
    // Taken now because the next query overwrites c.
    const bool lzcnt = (c & bit_LZCNT) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return f;
    f.bitInstructions = f.popcnt && lzcnt && (b & bit_BMI) != 0 && (b & bit_BMI2) != 0;
    f.avx512f = zmmSaved && (b & bit_AVX512F) != 0;
    f.laneInstructions = f.avx512f && (b & bit_AVX512DQ) != 0 && (b & bit_AVX512BW) != 0 &&
                         (c & bit_AVX512VPOPCNTDQ) != 0 && (c & bit_AVX512VBMI2) != 0;
    return f;
}

}  // namespace

const ProcessorFeatures& Processor() {
    // Initialized on the first call only, even when several threads arrive together.
    static const ProcessorFeatures features = AskProcessor();
    return features;
}

}  // namespace zanthe
