#pragma once

#include "Vectorise.h"
#include "VectorTypes.h"
#include "processor/Biquad.h"

#include <cstddef>
#include <utility>

namespace ql::pipeline
{
// Calls f with std::integral_constant<int, i> for the run-time index i < N,
// so that f indexes register-held arrays with constants only.
template <typename F, int... Is>
[[gnu::always_inline]] inline void withConstant (int i, F&& f, std::integer_sequence<int, Is...>) noexcept
{
    ((i == Is ? (f (std::integral_constant<int, Is> {}), 0) : 0), ...);
}

// Vecs x Lanes / 2 sections in cascade on both channels, as a pipeline over
// Lanes-wide vectors of doubles: each vector holds Lanes / 2 sections (the
// positions), both channels side by side, and at step t the section at
// position p works on sample t - Lag x p. Every section sees the float
// samples the one before it wrote, so the result equals running the sections
// one after the other. A new pipeline holds identity sections with zero
// states; the input enters at position 0 and the output leaves the top
// position. With a lag of 2 a section's output is taken two steps after it
// was made, so the rounding to float and the move to the next lane are off
// the chain from one step to the next: fewer sections run faster.
// Fused kernels compute each section as
//   y = b0 x + z1,  z1 = (b1 x + z2) - a1 y,  z2 = b2 x - a2 y
// with every multiply-add rounded once.
//
// Everything is inlined into the caller's kernel, so the states, outputs and
// coefficients stay in registers (coefficients may be read as memory
// operands). For that the kernel declares them as arrays of its own, which
// the pipeline refers to: one object holding them all would stay in memory.
template <int Lanes, int Vecs, bool Fused, int Lag = 1>
struct SectionPipeline
{
    static_assert (Lag == 1 || Lag == 2);

    using vd = typename Vectors<Lanes>::Doubles;
    using vf = typename Vectors<Lanes>::Floats;
    using vi = typename Vectors<Lanes>::Indices;

    static constexpr int perVector = Lanes / 2;
    static constexpr int positions = Vecs * perVector;
    static constexpr size_t kEarlier = Lag == 2 ? (size_t) Vecs : 1;

    struct Coefficients
    {
        vd b0, b1, b2, a1, a2;
    };

    // Lane masks of each position in a vector: both channels, left only,
    // right only. Whole-vector blends instead of lane writes, which would
    // stall the next full read.
    typedef vi LaneMasks[(size_t) perVector][3];

    Coefficients (&c)[(size_t) Vecs];
    vd (&z1)[(size_t) Vecs];
    vd (&z2)[(size_t) Vecs];
    vd (&y)[(size_t) Vecs];
    vd (&earlier)[kEarlier]; // y of the step before, with a lag of 2
    LaneMasks& laneMask;

    // Identity sections, zero states.
    [[gnu::always_inline]] void clear() const noexcept
    {
        for (size_t v = 0; v < (size_t) Vecs; ++v)
        {
            c[v] = { vd {} + 1.0, vd {}, vd {}, vd {}, vd {} };
            z1[v] = z2[v] = y[v] = vd {};
        }
        for (auto& e : earlier)
            e = vd {};

        for (size_t d = 0; d < (size_t) perVector; ++d)
        {
            for (int lane = 0; lane < Lanes; ++lane)
            {
                laneMask[d][0][lane] = lane / 2 == (int) d ? -1 : 0;
                laneMask[d][1][lane] = lane == (int) d * 2 ? -1 : 0;
                laneMask[d][2][lane] = lane == (int) d * 2 + 1 ? -1 : 0;
            }
        }
    }

    [[gnu::always_inline]] static void blend (vd& target, const vi& mask, double value) noexcept
    {
        target = (vd) ((mask & (vi) (vd {} + value)) | (~mask & (vi) target));
    }

    // The section that position p runs from now on (both channels).
    [[gnu::always_inline]] void setSection (int p, const Biquad& f) const noexcept
    {
        const auto& mask = laneMask[(size_t) (p % perVector)][0];
        auto& cv = c[(size_t) (p / perVector)];
        blend (cv.b0, mask, f.b0);
        blend (cv.b1, mask, f.b1);
        blend (cv.b2, mask, f.b2);
        blend (cv.a1, mask, Fused ? -f.a1 : f.a1);
        blend (cv.a2, mask, Fused ? -f.a2 : f.a2);
    }

    // Position p's states on channel ch (0 left, 1 right).
    [[gnu::always_inline]] void setState (int p, int ch, double s1, double s2) const noexcept
    {
        const auto& mask = laneMask[(size_t) (p % perVector)][(size_t) (1 + ch)];
        withConstant (p / perVector, [&] (auto v) QL_INLINE_LAMBDA
        {
            blend (z1[v], mask, s1);
            blend (z2[v], mask, s2);
        }, std::make_integer_sequence<int, Vecs> {});
    }

    [[gnu::always_inline]] void getState (int p, int ch, double& s1, double& s2) const noexcept
    {
        const auto lane = (p % perVector) * 2 + ch;
        withConstant (p / perVector, [&] (auto v) QL_INLINE_LAMBDA
        {
            s1 = z1[v][lane];
            s2 = z2[v][lane];
        }, std::make_integer_sequence<int, Vecs> {});
    }

    // One step: a new input pair enters, every position moves on by a sample.
    [[gnu::always_inline]] void step (float left, float right) const noexcept
    {
        vd in {};
        in[Lanes - 2] = left;
        in[Lanes - 1] = right;
        step (in);
    }

    [[gnu::always_inline]] void step (const vd& in) const noexcept
    {
        // Highest vector first, so each reads what the one below wrote Lag steps ago.
        for (size_t v = (size_t) Vecs; v-- > 0;)
        {
            // x: the last position of the vector below, then this vector's positions but its last.
            const auto& made = [this] (size_t i) QL_INLINE_LAMBDA -> const vd& {
                if constexpr (Lag == 2)
                    return earlier[i];
                else
                    return y[i];
            };
            const auto& below = v == 0 ? in : made (v - 1);
            vd x;
            if constexpr (Lanes == 4)
                x = __builtin_shufflevector (below, made (v), 2, 3, 4, 5);
            else
                x = __builtin_shufflevector (below, made (v), 6, 7, 8, 9, 10, 11, 12, 13);

            vd out;
            if constexpr (Fused)
            {
#if QL_FUSED_VECTORS
                vd b1x, b2x = c[v].b2 * x;
                fusedMulAdd (out, c[v].b0, x, z1[v]);
                fusedMulAdd (b1x, c[v].b1, x, z2[v]);
                fusedMulAdd (z1[v], c[v].a1, out, b1x);
                fusedMulAdd (z2[v], c[v].a2, out, b2x);
#endif
            }
            else
            {
                out = c[v].b0 * x + z1[v];
                z1[v] = c[v].b1 * x - c[v].a1 * out + z2[v];
                z2[v] = c[v].b2 * x - c[v].a2 * out;
            }
            if constexpr (Lag == 2)
                earlier[v] = y[v];

            const auto rounded = __builtin_convertvector (out, vf);
#if defined(__GNUC__) && ! defined(__clang__)
            if constexpr (Lanes == 8)
                asm ("vcvtps2pd %t1, %g0" : "=v"(y[v]) : "v"(rounded)); // GCC would split it in two
            else
#endif
                y[v] = __builtin_convertvector (rounded, vd);
        }
    }

    // What the top position wrote at the last step.
    [[gnu::always_inline]] float outLeft() const noexcept { return (float) y[Vecs - 1][Lanes - 2]; }
    [[gnu::always_inline]] float outRight() const noexcept { return (float) y[Vecs - 1][Lanes - 1]; }
};

// Declares the registers of a pipeline as arrays of this frame (the kernel's,
// as everything is inlined) and runs body (pipeline), a new pipeline on them.
template <int Lanes, int Vecs, bool Fused, int Lag, typename Body>
[[gnu::always_inline]] inline void withPipeline (Body&& body) noexcept
{
    using Pipeline = SectionPipeline<Lanes, Vecs, Fused, Lag>;
    typename Pipeline::Coefficients c[(size_t) Vecs];
    typename Pipeline::vd z1[(size_t) Vecs], z2[(size_t) Vecs], y[(size_t) Vecs], earlier[Pipeline::kEarlier];
    typename Pipeline::LaneMasks masks;
    const Pipeline sections { c, z1, z2, y, earlier, masks };
    sections.clear();
    body (sections);
}
} // namespace ql::pipeline
