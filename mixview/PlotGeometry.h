#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <optional>

// Where the mix view's EQ plot lies and how it maps frequency and level,
// derived from the middle panel's rectangle.
struct PlotGeometry
{
    explicit PlotGeometry (juce::Rectangle<int> graphPanel)
        : left ((float) graphPanel.getX() + 14.0f),
          width ((float) juce::jmax (0, graphPanel.getWidth() - 28)),
          top ((float) graphPanel.getY() + 44.0f),
          height ((float) juce::jmax (0, juce::jmax (0, graphPanel.getHeight() - 56) - 128)),
          bottom (top + height),
          curveHeight (juce::jmax (0.0f, height - 36.0f)),
          centre (top + 18.0f + curveHeight * 0.5f)
    {
    }

    static constexpr double kLnThousand = 6.907755278982137;

    float x (double hz) const { return left + width * (float) (std::log (hz / 20.0) / kLnThousand); }

    // Curves: +-20 dB fill the curve band around the 0 dB centre line.
    float yEq (double db) const { return centre - curveHeight * 0.5f * (float) juce::jlimit (-1.0, 1.0, db / 20.0); }

    // Spectra: -96 dB at the bottom, 0 dB at the top.
    float ySpec (double db) const { return bottom - height * (float) ((juce::jlimit (-96.0, 0.0, db) + 96.0) / 96.0); }

    // The frequency a node dragged to x asks for: 20 Hz left of the plot,
    // 20 kHz right of it.
    float hzAt (float xPos) const
    {
        const auto t = width > 0.0f ? (xPos - left) / width : 0.0f;
        return t < 0.0f ? 20.0f : 20.0f * std::pow (1000.0f, juce::jmin (t, 1.0f));
    }

    // The gain a node dragged to y asks for, within +-maxDb. With no curve
    // band every gain lies on the centre line: above it is +maxDb, below it
    // -maxDb, and on it no gain at all.
    std::optional<float> dbAt (float yPos, float maxDb) const
    {
        const auto above = centre - yPos;
        if (curveHeight <= 0.0f)
            return above == 0.0f ? std::nullopt : std::optional<float> (above > 0.0f ? maxDb : -maxDb);
        return juce::jlimit (-maxDb, maxDb, above / (curveHeight * 0.5f) * 20.0f);
    }

    bool contains (juce::Point<float> p) const
    {
        return left <= p.x && p.x < left + width && top <= p.y && p.y < bottom;
    }

    juce::Rectangle<float> area() const { return { left, top, width, height }; }

    float left, width, top, height, bottom, curveHeight, centre;
};
