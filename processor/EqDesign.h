#pragma once

#include "Biquad.h"

#include <array>

namespace ql
{
// The seven-band EQ as a chain of up to nine sections: low cut (0-2),
// low shelf, three bells and high shelf (0 or 5), high cut (0-2).
struct EqDesign
{
    static constexpr int kMaxSections = 9;

    std::array<Biquad, kMaxSections> sections {};
    int count = 0;

    // Replaces the first `count` sections from a 20-value EQ array; sections
    // beyond `count` keep whatever they held and must not be run.
    void build (const std::array<float, 20>& eq, double sampleRate) noexcept;

private:
    void addCutFilter (double frequency, bool highPass, bool steep, double sampleRate) noexcept;
};

// Where each of the seven bands (low cut .. high cut) keeps its controls in
// the EQ array; -1 when the band has no such control.
inline int freqIdx (int band) noexcept
{
    static constexpr int table[] { 2, 4, 6, 9, 12, 15, 18 };
    return table[band];
}

inline int gainIdx (int band) noexcept
{
    static constexpr int table[] { -1, 5, 7, 10, 13, 16, -1 };
    return table[band];
}

inline int qIdx (int band) noexcept
{
    static constexpr int table[] { -1, -1, 8, 11, 14, -1, -1 };
    return table[band];
}

// The low and high cut's switch and slope; -1 for the other bands.
inline int onIdx (int band) noexcept
{
    return band == 0 ? 1 : band == 6 ? 17 : -1;
}

inline int slopeIdx (int band) noexcept
{
    return band == 0 ? 3 : band == 6 ? 19 : -1;
}

inline bool isCutBand (int band) noexcept { return onIdx (band) >= 0; }

inline const char* bandName (int band) noexcept
{
    static constexpr const char* table[] { "LOW CUT", "LOW SHELF", "BELL 1", "BELL 2",
                                           "BELL 3", "HIGH SHELF", "HIGH CUT" };
    return table[band];
}
} // namespace ql
