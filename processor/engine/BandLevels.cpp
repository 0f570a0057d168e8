/*
 * Converts arrays of band powers to decibel levels, and arrays of doubles to floats. powersToDb
 * picks the eight-lane kernel when the caller allows it and the processor has wide vectors, and
 * the four-lane kernel otherwise. Each kernel walks the array one vector at a time: it adds 1e-12,
 * converts with fastmath, then adds the offset.
 */
#include "BandLevels.h"

#include "FastMath.h"
#include "Vectorise.h"
#include "VectorTypes.h"

#include <cstring>

namespace ql
{
namespace
{
template <int Lanes, size_t N>
[[gnu::always_inline]] inline void powersToDbLanes (const double* power, double offsetDb, double* db) noexcept
{
    using vd = typename Vectors<Lanes>::Doubles;
    // The loop has no tail, so N must split into whole vectors.
    static_assert (N % Lanes == 0);

    for (size_t k = 0; k < N; k += Lanes)
    {
        vd v;
        // memcpy loads and stores whole vectors without needing aligned arrays.
        std::memcpy (&v, power + k, sizeof v);
        // The floor keeps zero power finite: 0 reads 10 log10 (1e-12) = -120 dB before the offset.
        v = v + 1e-12;
        fastmath::powerToDbInPlace (v);
        v = v + offsetDb;
        std::memcpy (db + k, &v, sizeof v);
    }
}

template <size_t N>
QL_VECTOR_CLONES void powersToDbFourLanes (const double* power, double offsetDb, double* db) noexcept
{
    powersToDbLanes<4, N> (power, offsetDb, db);
}

#if QL_WIDE_VECTORS
template <size_t N>
QL_WIDE_VECTOR_TARGET void powersToDbEightLanes (const double* power, double offsetDb, double* db) noexcept
{
    powersToDbLanes<8, N> (power, offsetDb, db);
}
#endif
} // namespace

template <size_t N>
std::array<double, N> powersToDb (const std::array<double, N>& power, double offsetDb, bool allowWideVectors) noexcept
{
    std::array<double, N> db;
#if QL_WIDE_VECTORS
    if (allowWideVectors && hasWideVectors())
    {
        powersToDbEightLanes<N> (power.data(), offsetDb, db.data());
        return db;
    }
#endif
    // Marks the flag used in builds without wide vectors.
    juce::ignoreUnused (allowWideVectors);
    powersToDbFourLanes<N> (power.data(), offsetDb, db.data());
    return db;
}

// The template is defined only in this file, so only these sizes link.
template BandValues powersToDb (const BandValues&, double, bool) noexcept;
template BandPair powersToDb (const BandPair&, double, bool) noexcept;

template <size_t N>
QL_VECTOR_CLONES std::array<float, N> toFloats (const std::array<double, N>& values) noexcept
{
    std::array<float, N> rounded;
    for (size_t k = 0; k < N; ++k)
        rounded[k] = (float) values[k];
    return rounded;
}

template std::array<float, kNumBands> toFloats (const BandValues&) noexcept;
template std::array<float, 2 * kNumBands> toFloats (const BandPair&) noexcept;
} // namespace ql
