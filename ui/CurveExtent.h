#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace ui
{
// Where a drawn polyline lies, strip by strip: the area is cut into equal
// vertical strips, and each strip holds the box around the parts of the
// segments that come within `pad` of its columns, widened by `pad`, and
// which segments those are. When one curve replaces another, only the strips
// whose segments differ can show a change, and only inside the joined boxes
// of the two.
class CurveExtent
{
public:
    static constexpr int kStrips = 24;

    // Measures the polyline over the area; the storage is kept, so that a
    // view measuring its curves on every frame allocates nothing.
    void measure (juce::Rectangle<float> area, const juce::Path& polyline, float pad);

    // The area in strip s where `after` drawn instead of `before` can change
    // pixels, in whole pixels, cut to the strip's own columns, so that the
    // boxes of different strips never overlap; empty where the strip's
    // segments are the same. Both must have been measured over the same
    // area with the same pad.
    static juce::Rectangle<int> changeInStrip (const CurveExtent& before, const CurveExtent& after, int s);

private:
    struct Segment
    {
        juce::Point<float> a, b;
        bool operator== (const Segment& o) const { return a == o.a && b == o.b; }
    };

    void addSegment (juce::Point<float> a, juce::Point<float> b);
    bool sameSegmentsIn (const CurveExtent& other, int s) const;
    int stripOf (float x) const;
    juce::Range<int> stripColumns (int s) const;

    juce::Rectangle<float> area;
    float pad = 0.0f;
    std::array<juce::Rectangle<float>, kStrips> boxes {};
    // The segments in the order drawn, and the first and one past the last that reach each strip.
    std::vector<Segment> segments;
    std::array<juce::Range<int>, kStrips> reaching {};
};
} // namespace ui
