#include "ui/CurveExtent.h"

#include <cmath>
#include <limits>

namespace ui
{
void CurveExtent::measure (juce::Rectangle<float> a, const juce::Path& polyline, float p)
{
    area = a;
    pad = p;
    boxes.fill ({});
    reaching.fill ({});
    segments.clear();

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
    const auto index = (int) segments.size();
    segments.push_back ({ a, b });

    const auto whole = juce::Rectangle<float> (a, b).expanded (pad);
    const auto last = stripOf (whole.getRight());
    if (b.x < a.x)
        std::swap (a, b);
    for (auto s = stripOf (whole.getX()); s <= last; ++s)
    {
        // Only the part of the segment within the pad of the strip's columns can ink them.
        const auto left = s == 0 ? whole.getX() : area.getX() + area.getWidth() * (float) s / (float) kStrips - pad;
        const auto right = s == kStrips - 1 ? whole.getRight()
                                            : area.getX() + area.getWidth() * (float) (s + 1) / (float) kStrips + pad;
        auto box = whole;
        if (b.x > a.x)
        {
            const auto x0 = std::max (a.x, left), x1 = std::min (b.x, right);
            if (x0 > x1)
                continue;
            const auto y0 = a.y + (b.y - a.y) * (x0 - a.x) / (b.x - a.x);
            const auto y1 = a.y + (b.y - a.y) * (x1 - a.x) / (b.x - a.x);
            box = juce::Rectangle<float>::leftTopRightBottom (x0, std::min (y0, y1), x1, std::max (y0, y1)).expanded (pad);
        }
        auto& strip = boxes[(size_t) s];
        strip = strip.isEmpty() ? box : strip.getUnion (box);
        auto& reach = reaching[(size_t) s];
        reach = reach.isEmpty() ? juce::Range<int> (index, index + 1) : reach.withEnd (index + 1);
    }
}

// A polyline that runs along x reaches each strip with a run of its segments;
// any other compares from the strip's first segment to its last.
bool CurveExtent::sameSegmentsIn (const CurveExtent& other, int s) const
{
    const auto mine = reaching[(size_t) s], theirs = other.reaching[(size_t) s];
    if (mine.getLength() != theirs.getLength())
        return false;
    return std::equal (segments.begin() + mine.getStart(), segments.begin() + mine.getEnd(),
                       other.segments.begin() + theirs.getStart());
}

juce::Rectangle<int> CurveExtent::changeInStrip (const CurveExtent& before, const CurveExtent& after, int s)
{
    const auto& a = before.boxes[(size_t) s];
    const auto& b = after.boxes[(size_t) s];
    if ((a.isEmpty() && b.isEmpty()) || before.sameSegmentsIn (after, s))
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
