#include "DipBank.h"

#include "DipResponse.h"
#include "FastMath.h"
#include "Vectorise.h"

namespace ql
{
void DipBank::reset() noexcept
{
    filters.fill (Biquad {});
    for (auto& channel : state)
        for (auto& band : channel)
            band[0] = band[1] = 0.0;
    applied.fill (0.0);
}

void DipBank::design (const BandValues& depthDb, const std::array<cookbook::Angle, kNumBands>& angles,
                      double q) noexcept
{
    applied = depthDb;

    // A = 10^(-depth / 40), for all bands in one vector loop.
    BandValues amplitude;
    for (size_t k = 0; k < applied.size(); ++k)
        amplitude[k] = fastmath::exp2 (applied[k] * -0.08304820237218406);

    for (size_t k = 0; k < applied.size(); ++k)
        if (applied[k] >= kMinDipDb)
            filters[k] = cookbook::peaking (angles[k], amplitude[k], q);
}

void DipBank::plan (int piece) noexcept
{
    for (size_t k = 0; k < applied.size(); ++k)
    {
        plannedActive[piece][k] = applied[k] >= kMinDipDb;
        planned[piece][k] = filters[k];
    }
}

QL_VECTOR_CLONES
void DipBank::runPlanned (float* left, float* right, int length) noexcept
{
    using v4d = double __attribute__ ((vector_size (32)));
    using v4i = decltype (v4d {} < v4d {});
    using v4f = float __attribute__ ((vector_size (16)));

    const int pieces = (length + kPieceLength - 1) / kPieceLength;

    // Only dips active somewhere in the run take part; the others rest with cleared states.
    int order[kNumBands];
    int count = 0;
    for (int k = 0; k < kNumBands; ++k)
    {
        bool active = false;
        for (int i = 0; i < pieces; ++i)
            active = active || plannedActive[i][k];

        if (active)
            order[count++] = k;
        else
            state[0][k][0] = state[0][k][1] = state[1][k][0] = state[1][k][1] = 0.0;
    }

    if (count == 0)
        return;

    // Pair p holds the lanes [dip 2p left, dip 2p right, dip 2p+1 left, dip 2p+1 right];
    // an odd count leaves one identity dip at the end, whose output nobody reads.
    constexpr int kMaxPairs = kNumBands / 2;
    const int pairs = (count + 1) / 2;
    v4d b0[kMaxPairs], b1[kMaxPairs], b2[kMaxPairs], a1[kMaxPairs], a2[kMaxPairs];
    v4d z1[kMaxPairs], z2[kMaxPairs], y[kMaxPairs], dipIndex[kMaxPairs];

    for (int p = 0; p < pairs; ++p)
    {
        b0[p] = v4d { 1.0, 1.0, 1.0, 1.0 };
        b1[p] = b2[p] = a1[p] = a2[p] = z1[p] = z2[p] = y[p] = v4d {};
        dipIndex[p] = v4d { 2.0 * p, 2.0 * p, 2.0 * p + 1, 2.0 * p + 1 };
    }

    for (int j = 0; j < count; ++j)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            z1[j / 2][(j % 2) * 2 + ch] = state[ch][order[j]][0];
            z2[j / 2][(j % 2) * 2 + ch] = state[ch][order[j]][1];
        }
    }

    // Dip j reaches the first sample of piece i at step 32 i + j: it takes that
    // piece's design then, or passes the piece through with cleared states.
    const auto startPiece = [&] (int j, int piece)
    {
        const auto p = j / 2;
        const auto lane = (j % 2) * 2;
        const auto k = (size_t) order[j];
        const auto active = plannedActive[piece][k];
        const auto& f = active ? planned[piece][k] : Biquad {};

        for (int ch = lane; ch < lane + 2; ++ch)
        {
            b0[p][ch] = f.b0;
            b1[p][ch] = f.b1;
            b2[p][ch] = f.b2;
            a1[p][ch] = f.a1;
            a2[p][ch] = f.a2;
            if (! active)
                z1[p][ch] = z2[p][ch] = 0.0;
        }
    };

    const int last = count - 1;
    const auto step = [&] (int t, auto edge)
    {
        const auto j = t % kPieceLength;
        if (j < count && t - j < length)
            startPiece (j, (t - j) / kPieceLength);

        const auto in = t < length ? v4d { 0.0, 0.0, left[t], right[t] } : v4d {};

        // High pairs first, so every pair reads what its neighbour wrote one step ago.
        for (int p = pairs - 1; p >= 0; --p)
        {
            const auto x = __builtin_shuffle (p == 0 ? in : y[p - 1], y[p], v4i { 2, 3, 4, 5 });
            const auto out = b0[p] * x + z1[p];
            const auto nextZ1 = b1[p] * x - a1[p] * out + z2[p];
            const auto nextZ2 = b2[p] * x - a2[p] * out;
            // Each dip hands the next the float sample it would have written.
            const auto rounded = __builtin_convertvector (out, v4f);
            v4d widened;
            for (int lane = 0; lane < 4; ++lane)
                widened[lane] = rounded[lane];
            y[p] = widened;

            if constexpr (decltype (edge)::value)
            {
                // Dips before their first sample or past their last keep their states.
                const auto n = (double) t - dipIndex[p];
                const auto live = (n >= 0.0) & (n < (double) length);
                z1[p] = (v4d) ((live & (v4i) nextZ1) | (~live & (v4i) z1[p]));
                z2[p] = (v4d) ((live & (v4i) nextZ2) | (~live & (v4i) z2[p]));
            }
            else
            {
                z1[p] = nextZ1;
                z2[p] = nextZ2;
            }
        }

        const auto n = t - last;
        if (n >= 0 && n < length)
        {
            left[n] = (float) y[last / 2][(last % 2) * 2];
            right[n] = (float) y[last / 2][(last % 2) * 2 + 1];
        }
    };

    const auto steps = length + last;
    int t = 0;
    for (; t < last && t < steps; ++t)
        step (t, std::true_type {});
    for (; t < length; ++t)
        step (t, std::false_type {});
    for (; t < steps; ++t)
        step (t, std::true_type {});

    for (int j = 0; j < count; ++j)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            state[ch][order[j]][0] = z1[j / 2][(j % 2) * 2 + ch];
            state[ch][order[j]][1] = z2[j / 2][(j % 2) * 2 + ch];
        }
    }
}
} // namespace ql
