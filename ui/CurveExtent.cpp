#include "ui/CurveExtent.h"

#include <cmath>
#include <limits>

namespace ui
{
CurveExtent::CurveExtent (juce::Rectangle<float> a, const juce::Path& polyline, float p) : area (a), pad (p)
{
    juce::Path::Iterator it (polyline);
    juce::Point<float> start, last;
    while (it.next())
    {
        const juce::Point<float> point { it.x1, it.y1 };
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                start = last = point;
                addSegment (point, point);
                break;
            case juce::Path::Iterator::lineTo:
                addSegment (last, point);
                last = point;
                break;
            case juce::Path::Iterator::closePath:
                addSegment (last, start);
                last = start;
                break;
            // A curve lies inside the hull of its points.
            case juce::Path::Iterator::quadraticTo:
                addSegment (last, point);
                addSegment (point, { it.x2, it.y2 });
                last = { it.x2, it.y2 };
                break;
            case juce::Path::Iterator::cubicTo:
                addSegment (last, point);
                addSegment (point, { it.x2, it.y2 });
                addSegment ({ it.x2, it.y2 }, { it.x3, it.y3 });
                last = { it.x3, it.y3 };
                break;
        }
    }
}

int CurveExtent::stripOf (float x) const
{
    if (area.getWidth() <= 0.0f)
        return 0;
    const auto s = (int) std::floor ((x - area.getX()) / area.getWidth() * (float) kStrips);
    return juce::jlimit (0, kStrips - 1, s);
}

void CurveExtent::addSegment (juce::Point<float> a, juce::Point<float> b)
{
    const auto box = juce::Rectangle<float> (a, b).expanded (pad);
    const auto last = stripOf (box.getRight());
    for (auto s = stripOf (box.getX()); s <= last; ++s)
    {
        auto& strip = boxes[(size_t) s];
        strip = strip.isEmpty() ? box : strip.getUnion (box);
    }
}

void CurveExtent::addChange (juce::RectangleList<int>& out, const CurveExtent& before, const CurveExtent& after)
{
    for (size_t s = 0; s < (size_t) kStrips; ++s)
    {
        const auto& a = before.boxes[s];
        const auto& b = after.boxes[s];
        if (! a.isEmpty() || ! b.isEmpty())
            out.add ((a.isEmpty() ? b : b.isEmpty() ? a : a.getUnion (b)).getSmallestIntegerContainer());
    }
}
juce::Rectangle<int> CurveExtent::changeInStrip (const CurveExtent& before, const CurveExtent& after, int s)
{
    const auto& a = before.boxes[(size_t) s];
    const auto& b = after.boxes[(size_t) s];
    if (a.isEmpty() && b.isEmpty())
        return {};

    const auto box = (a.isEmpty() ? b : b.isEmpty() ? a : a.getUnion (b)).getSmallestIntegerContainer();
    const auto columns = after.stripColumns (s).getIntersectionWith ({ box.getX(), box.getRight() });
    return box.withLeft (columns.getStart()).withRight (columns.getEnd());
}

// A box reaches past its strip only by the pad, and the neighbour's box
// holds every segment within the pad of that neighbour: so the strips'
// columns, whole pixels from the floor of each edge, cover every change.
juce::Range<int> CurveExtent::stripColumns (int s) const
{
    const auto edge = [this] (int k) { return (int) std::floor (area.getX() + area.getWidth() * (float) k / (float) kStrips); };
    const auto left = s == 0 ? std::numeric_limits<int>::min() / 2 : edge (s);
    const auto right = s == kStrips - 1 ? std::numeric_limits<int>::max() / 2 : edge (s + 1);
    return { left, right };
}
} // namespace ui
