#pragma once

#include <cstdint>

namespace ql
{
// Vectors of 4 or 8 doubles with their float and index companions, for the
// filter kernels that are built once per vector width. `splat` fills every
// lane as 0 + x, which compiles to one broadcast (a negative zero reads as
// zero, which these filters cannot tell apart).
template <int Lanes>
struct Vectors;

template <>
struct Vectors<4>
{
    typedef double Doubles __attribute__ ((vector_size (32)));
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef int64_t Indices __attribute__ ((vector_size (32)));

    [[gnu::always_inline]] static Doubles splat (double x) noexcept { return Doubles {} + x; }
};

template <>
struct Vectors<8>
{
    typedef double Doubles __attribute__ ((vector_size (64)));
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef int64_t Indices __attribute__ ((vector_size (64)));

    [[gnu::always_inline]] static Doubles splat (double x) noexcept { return Doubles {} + x; }
};

} // namespace ql
