#pragma once

#include <cstdint>

namespace ql
{
// Vectors of 4 or 8 doubles with their float and index companions, for the
// filter kernels that are built once per vector width. The kernels fill a
// vector with `Doubles {} + x`, which compiles to one broadcast (a negative
// zero reads as zero, which the filters cannot tell apart). No function takes
// or returns these types, so no call ever depends on the vector unit.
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

// Whether any lane of a vector of lane masks (or integers) is not zero: the
// upper half OR-ed onto the lower until one lane is left, without a branch.
template <typename V>
[[gnu::always_inline]] inline bool anyLaneSet (const V& lanes) noexcept
{
    constexpr int count = (int) (sizeof (V) / sizeof (lanes[0]));
    static_assert (count == 4 || count == 8);

    V folded = lanes;
    if constexpr (count == 8)
    {
        folded |= __builtin_shufflevector (folded, folded, 4, 5, 6, 7, 4, 5, 6, 7);
        folded |= __builtin_shufflevector (folded, folded, 2, 3, 2, 3, 2, 3, 2, 3);
    }
    else
    {
        folded |= __builtin_shufflevector (folded, folded, 2, 3, 2, 3);
    }
    return (folded[0] | folded[1]) != 0;
}
} // namespace ql
