#pragma once

#include "processor/BandGrid.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where spectra lie in the plot, band centre by band centre: the range of
// heights of every point drawn there. The line between two centres lies in
// the box of their two ranges, so a few columns of such boxes hold every
// pixel the spectra touch, far less than the box around them all.
class SpectraExtent
{
public:
    void add (int band, float y);
    void add (const SpectraExtent& other);
    bool isEmpty() const { return ! any; }

    // The boxes around the lines, widened by `pad`, joined within each of
    // `columns` equal columns of `area` and cut to it: a few rectangles that
    // never overlap. `xs` are the band centres' places across.
    juce::RectangleList<int> area (const std::array<float, ql::kNumBands>& xs, float pad, juce::Rectangle<int> within,
                                   int columns) const;

private:
    std::array<float, ql::kNumBands> top {}, bottom {};
    std::array<bool, ql::kNumBands> has {};
    bool any = false;
};
