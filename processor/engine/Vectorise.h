#pragma once

// Hot loops are also compiled for wider vector units where the toolchain can
// pick the variant when the program loads. Only the vector width changes: the
// arithmetic is the same (the files that use this are built without fused
// multiply-add contraction), so every variant gives the same result. Kernels
// that fuse multiply-adds say so, and all of them round alike.
// Sanitizer builds keep one variant: their runtimes are not up yet when the
// loader runs the variant resolvers.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && ! defined(__clang__) \
    && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
 #define QL_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define QL_VECTOR_CLONES
#endif

// A lambda is a function of its own and would not inherit the vector target
// of the kernel that calls it: lambdas in kernels are marked to be inlined.
#define QL_INLINE_LAMBDA __attribute__ ((always_inline))

// Eight doubles per vector (AVX-512), and four with fused multiply-add (AVX2
// and FMA), chosen at run time. Fused kernels round a * b + c once, the
// plain ones twice.
#if defined(__x86_64__) && defined(__GNUC__)
 #define QL_WIDE_VECTORS 1
 #define QL_WIDE_VECTOR_TARGET __attribute__ ((target ("avx512f,avx512dq,avx512vl,avx512bw")))
 #define QL_FUSED_VECTOR_TARGET __attribute__ ((target ("avx2,fma")))
 // Fused multiply-adds come from GCC's builtins, which no optimisation looks
 // into; other compilers build the plain kernels.
 #if defined(__clang__)
  #define QL_FUSED_VECTORS 0
 #else
  #define QL_FUSED_VECTORS 1
  #include <immintrin.h> // declares the builtins
 #endif

namespace ql
{
// Read once while the program loads, so the audio thread only reads a bool.
inline const bool wideVectorsSupported = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq")
           && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512bw");
}();

inline const bool fusedVectorsSupported = []
{
    __builtin_cpu_init();
    return QL_FUSED_VECTORS && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}();

inline bool hasWideVectors() noexcept { return wideVectorsSupported; }
inline bool hasFusedVectors() noexcept { return fusedVectorsSupported; }

#if QL_FUSED_VECTORS
// result = a * b + c on vectors of 4 or 8 doubles, rounded once. Only for
// kernels compiled for a target that has it.
template <typename V>
[[gnu::always_inline]] inline void fusedMulAdd (V& result, const V& a, const V& b, const V& c) noexcept
{
    // The builtins' vector results would draw a note on the calling
    // convention, which never applies: this is always inlined.
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wpsabi"
    if constexpr (sizeof (V) == 64)
        result = __builtin_ia32_vfmaddpd512_mask (a, b, c, (unsigned char) -1, 4);
    else
        result = __builtin_ia32_vfmaddpd256 (a, b, c);
 #pragma GCC diagnostic pop
}
#endif
} // namespace ql
#else
 #define QL_WIDE_VECTORS 0
 #define QL_FUSED_VECTORS 0

namespace ql
{
inline bool hasWideVectors() noexcept { return false; }
inline bool hasFusedVectors() noexcept { return false; }
} // namespace ql
#endif

namespace ql
{
// Which kernel a filter bank runs: the fastest this processor has, or, for
// tests that compare them, four lanes with or without fused multiply-add.
enum class Kernel
{
    fastest,
    fusedFourLanes,
    plain
};

// Whether `kernel` rounds a * b + c once on this processor.
inline bool isFused (Kernel kernel) noexcept
{
    switch (kernel)
    {
        case Kernel::fastest:        return QL_FUSED_VECTORS && (hasWideVectors() || hasFusedVectors());
        case Kernel::fusedFourLanes: return hasFusedVectors();
        case Kernel::plain:          return false;
    }
    return false;
}
} // namespace ql
