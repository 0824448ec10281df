// The processor's vector intrinsics, for the parts of the engine that run
// in AVX-512 registers. Internal to the engine.
#pragma once

// GCC 12's AVX-512 intrinsics fill unused lanes from a deliberately
// undefined vector, which its own uninitialized-value check then reports.
#if defined(__clang__)
#include <immintrin.h>
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif
