#pragma once

// Hot loops are also compiled for wider vector units where the toolchain can
// pick the variant when the program loads. Only the vector width changes: the
// arithmetic is the same (the files that use this are built without fused
// multiply-add contraction), so every variant gives the same result.
// Sanitizer builds keep one variant: their runtimes are not up yet when the
// loader runs the variant resolvers.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && ! defined(__clang__) \
    && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
 #define QL_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define QL_VECTOR_CLONES
#endif

// Eight doubles per vector, chosen at run time.
#if defined(__x86_64__) && defined(__GNUC__)
 #define QL_WIDE_VECTORS 1
 #define QL_WIDE_VECTOR_TARGET __attribute__ ((target ("avx512f,avx512dq,avx512vl,avx512bw")))

namespace ql
{
// Read once while the program loads, so the audio thread only reads a bool.
inline const bool wideVectorsSupported = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq")
           && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512bw");
}();

inline bool hasWideVectors() noexcept { return wideVectorsSupported; }
} // namespace ql
#else
 #define QL_WIDE_VECTORS 0
#endif
