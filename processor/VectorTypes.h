#pragma once

#include <cstdint>

namespace ql
{
// Vectors of 4 or 8 doubles with their float and index companions, for the
// filter kernels that are built once per vector width.
template <int Lanes>
struct Vectors;

template <>
struct Vectors<4>
{
    typedef double Doubles __attribute__ ((vector_size (32)));
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef int64_t Indices __attribute__ ((vector_size (32)));
};

template <>
struct Vectors<8>
{
    typedef double Doubles __attribute__ ((vector_size (64)));
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef int64_t Indices __attribute__ ((vector_size (64)));
};

template <typename Vector>
[[gnu::always_inline]] inline Vector splat (double value) noexcept
{
    Vector v;
    for (int i = 0; i < (int) (sizeof (Vector) / sizeof (double)); ++i)
        v[i] = value;
    return v;
}
} // namespace ql
