/*
 * Turns the 20-value EQ array into biquad sections in signal order: an optional high-pass, then
 * the shelf, bell, bell, bell, shelf group only when some gain is audible, then an optional
 * low-pass. A cut adds one section, or two when steep, so the chain holds between 0 and 9
 * sections.
 */
#include "EqDesign.h"

#include "Cookbook.h"

#include <algorithm>
#include <cmath>

namespace ql
{
namespace
{
// Butterworth 2Q values, kept as the rounded constants the response was tuned with.
constexpr double kSingleStage = 1.4142;
constexpr double kFirstOfTwo = 1.0824;
constexpr double kSecondOfTwo = 2.6132;

constexpr float kMinBellQ = 0.2f;
constexpr float kFlatGainDb = 0.01f;
} // namespace

void EqDesign::addCutFilter (double frequency, bool highPass, bool steep, double sampleRate) noexcept
{
    const auto angle = cookbook::angleOf (frequency, sampleRate);
    const auto section = [&] (double twoQ)
    { return highPass ? cookbook::highPass (angle, twoQ) : cookbook::lowPass (angle, twoQ); };

    if (steep)
    {
        sections[(size_t) count++] = section (kFirstOfTwo);
        sections[(size_t) count++] = section (kSecondOfTwo);
    }
    else
    {
        sections[(size_t) count++] = section (kSingleStage);
    }
}

void EqDesign::build (const std::array<float, 20>& eq, double sampleRate) noexcept
{
    count = 0;

    if (eq[0] < 0.5f)
        return;

    if (eq[1] > 0.5f)
        addCutFilter (eq[2], true, eq[3] > 0.5f, sampleRate);

    // Gains under 0.01 dB in magnitude count as flat; when all five are flat the whole group is
    // skipped and only the cuts remain.
    const bool anyGain = std::abs (eq[5]) >= kFlatGainDb || std::abs (eq[7]) >= kFlatGainDb
                         || std::abs (eq[10]) >= kFlatGainDb || std::abs (eq[13]) >= kFlatGainDb
                         || std::abs (eq[16]) >= kFlatGainDb;

    if (anyGain)
    {
        const auto angle = [sampleRate] (float frequency) { return cookbook::angleOf (frequency, sampleRate); };
        const auto bell = [&] (size_t first)
            {
        // Reads frequency, gain and Q from first, first + 1 and first + 2; a Q below 0.2 is raised
        // to 0.2.
        return cookbook::peaking (angle (eq[first]), cookbook::amplitudeOf (eq[first + 1]),
                                  std::max (eq[first + 2], kMinBellQ));
    };

        sections[(size_t) count++] = cookbook::lowShelf (angle (eq[4]), eq[5]);
        sections[(size_t) count++] = bell (6);
        sections[(size_t) count++] = bell (9);
        sections[(size_t) count++] = bell (12);
        sections[(size_t) count++] = cookbook::highShelf (angle (eq[15]), eq[16]);
    }

    // A high cut at or above 0.45 of the sample rate is left out: at 44.1 kHz the limit is 19845
    // Hz, so a 20 kHz setting adds no section.
    if (eq[17] > 0.5f && (double) eq[18] < 0.45 * sampleRate)
        addCutFilter (eq[18], false, eq[19] > 0.5f, sampleRate);
}
} // namespace ql
