#pragma once

// Hot loops are also compiled for AVX2 where the toolchain can pick the
// variant at load time. Only the vector width changes: the arithmetic is the
// same (no fused multiply-add), so every variant gives the same result.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && ! defined(__clang__)
 #define QL_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define QL_VECTOR_CLONES
#endif
