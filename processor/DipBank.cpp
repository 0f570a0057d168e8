#include "DipBank.h"

#include "DipResponse.h"
#include "FastMath.h"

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

void DipBank::run (float* left, float* right, int length) noexcept
{
    for (size_t k = 0; k < applied.size(); ++k)
    {
        auto& l = state[0][k];
        auto& r = state[1][k];

        if (applied[k] < kMinDipDb)
        {
            l[0] = l[1] = r[0] = r[1] = 0.0;
            continue;
        }

        const auto& f = filters[k];
        for (int n = 0; n < length; ++n)
        {
            left[n] = (float) f.process (left[n], l[0], l[1]);
            right[n] = (float) f.process (right[n], r[0], r[1]);
        }
    }
}
} // namespace ql
