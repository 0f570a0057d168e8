#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace ui
{
// Where a drawn polyline lies, strip by strip: the area is cut into equal
// vertical strips, and each strip holds the box around the segments that
// come within `pad` of it, widened by `pad`. When one curve replaces another,
// only the joined boxes of the two can show a change.
class CurveExtent
{
public:
    static constexpr int kStrips = 24;

    CurveExtent() = default;
    CurveExtent (juce::Rectangle<float> area, const juce::Path& polyline, float pad);

    // Adds the area where `after` drawn instead of `before` can change pixels;
    // both must have been made over the same area with the same pad.
    static void addChange (juce::RectangleList<int>& out, const CurveExtent& before, const CurveExtent& after);

    // The same area in strip s alone, in whole pixels, cut to the strip's
    // own columns, so that the boxes of different strips never overlap.
    static juce::Rectangle<int> changeInStrip (const CurveExtent& before, const CurveExtent& after, int s);

private:
    void addSegment (juce::Point<float> a, juce::Point<float> b);
    int stripOf (float x) const;
    juce::Range<int> stripColumns (int s) const;

    juce::Rectangle<float> area;
    float pad = 0.0f;
    std::array<juce::Rectangle<float>, kStrips> boxes {};
};
} // namespace ui
