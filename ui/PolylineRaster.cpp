#include "ui/PolylineRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace ui::raster
{
namespace
{
using Point = juce::Point<float>;

// Pixel indices from device coordinates, kept far inside int's range (and
// without a library call: these run for every column of every line).
int floorPixel (float v)
{
    v = juce::jlimit (-1.0e8f, 1.0e8f, v);
    const auto i = (int) v;
    return i - ((float) i > v ? 1 : 0);
}

int ceilPixel (float v)
{
    v = juce::jlimit (-1.0e8f, 1.0e8f, v);
    const auto i = (int) v;
    return i + ((float) i < v ? 1 : 0);
}

// The pixels whose centres lie inside the box.
juce::Rectangle<int> pixelsCentredIn (juce::Rectangle<float> box)
{
    const auto x0 = ceilPixel (box.getX() - 0.5f), x1 = floorPixel (box.getRight() - 0.5f) + 1;
    const auto y0 = ceilPixel (box.getY() - 0.5f), y1 = floorPixel (box.getBottom() - 0.5f) + 1;
    return juce::Rectangle<int>::leftTopRightBottom (x0, y0, std::max (x0, x1), std::max (y0, y1));
}

juce::uint32 coverageLevel (float coverage) { return (juce::uint32) (juce::jlimit (0.0f, 1.0f, coverage) * 255.0f + 0.5f); }

// A full level blends as JUCE's solid fills do (an extra alpha of 256 leaves
// the colour whole); partial ones as its anti-aliased edges.
template <class Pixel>
forcedinline void blendPixel (juce::uint8* at, const juce::PixelARGB& colour, juce::uint32 level)
{
    reinterpret_cast<Pixel*> (at)->blend (colour, level + (level >= 255 ? 1u : 0u));
}

template <class Draw>
void withPixelType (const juce::Image::BitmapData& pixels, Draw&& draw)
{
    if (pixels.pixelFormat == juce::Image::ARGB)
        draw (juce::PixelARGB {});
    else if (pixels.pixelFormat == juce::Image::RGB)
        draw (juce::PixelRGB {});
    else
        jassertfalse; // a single-channel image has no colour to take
}

// Each straight piece of the path, in device pixels. Curves are taken as
// straight lines to their ends: the views build their polylines of lines.
template <class Visit>
void forEachSegment (const juce::Path& path, const juce::AffineTransform& toPixels, Visit&& visit)
{
    juce::Path::Iterator it (path);
    Point start, last;
    const auto next = [&] (Point p) {
        p = p.transformedBy (toPixels);
        visit (last, p);
        last = p;
    };
    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                start = last = Point { it.x1, it.y1 }.transformedBy (toPixels);
                break;
            case juce::Path::Iterator::lineTo: next ({ it.x1, it.y1 }); break;
            case juce::Path::Iterator::quadraticTo: next ({ it.x2, it.y2 }); break;
            case juce::Path::Iterator::cubicTo: next ({ it.x3, it.y3 }); break;
            case juce::Path::Iterator::closePath:
                visit (last, start);
                last = start;
                break;
        }
    }
}

juce::Rectangle<int> writableArea (const Target& target)
{
    return target.clip.getBounds().getIntersection ({ target.pixels.width, target.pixels.height });
}

float deviceScale (const juce::AffineTransform& t) { return std::sqrt (std::abs (t.getDeterminant())); }

// Each pixel's largest coverage so far in one stroke, so that a pixel near
// several segments is blended once, and each column's rows that may hold
// some. The levels are zero between strokes (the blend clears what it
// visits), so no stroke clears the whole area; the buffers belong to the
// painting thread and only grow.
class CoverageMask
{
public:
    void begin (juce::Rectangle<int> a)
    {
        area = a;
        const auto size = (size_t) a.getWidth() * (size_t) a.getHeight();
        if (levels.size() < size)
            levels.resize (size, 0);
        columns.assign ((size_t) a.getWidth(), {});
    }

    // Column by column: a thin line's runs mostly go down a column.
    size_t indexOf (int x, int y) const
    {
        return (size_t) (x - area.getX()) * (size_t) area.getHeight() + (size_t) (y - area.getY());
    }

    size_t columnStep() const { return (size_t) area.getHeight(); }

    void add (size_t index, juce::uint32 level) { levels[index] = (juce::uint8) std::max ((juce::uint32) levels[index], level); }

    void markRows (int x, int first, int last)
    {
        auto& rows = columns[(size_t) (x - area.getX())];
        rows.first = std::min (rows.first, first);
        rows.last = std::max (rows.last, last);
    }

    // Column by column over the marked rows; a level of 0 leaves its pixel as it is.
    template <class Pixel>
    void blendInto (juce::Image::BitmapData& pixels, const juce::PixelARGB& colour)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto rows = columns[(size_t) (x - area.getX())];
            if (rows.first > rows.last)
                continue;
            auto index = indexOf (x, rows.first);
            auto* at = pixels.getPixelPointer (x, rows.first);
            for (int y = rows.first; y <= rows.last; ++y, ++index, at += pixels.lineStride)
            {
                blendPixel<Pixel> (at, colour, levels[index]);
                levels[index] = 0;
            }
        }
    }

private:
    struct Rows
    {
        int first = std::numeric_limits<int>::max(), last = std::numeric_limits<int>::min();
    };

    juce::Rectangle<int> area;
    std::vector<juce::uint8> levels;
    std::vector<Rows> columns;
};

CoverageMask& threadMask()
{
    thread_local CoverageMask mask;
    return mask;
}

// A straight piece of a stroke. A square end stops the ink where the piece
// ends (a dash's end); the others are round, as the distance to the line gives.
struct Piece
{
    Point a, b;
    bool squareStart = false, squareEnd = false;
};

// One stroke: its pieces' coverage gathers in the mask, then each pixel blends once.
class StrokeJob
{
public:
    StrokeJob (Target& t, const juce::Path& path, float width)
        : target (t), halfWidth (width * deviceScale (t.toPixels) * 0.5f), reach (halfWidth + 0.5f)
    {
        const auto reachBox = path.getBoundsTransformed (t.toPixels).expanded (reach + 1.0f);
        area = writableArea (t).getIntersection (reachBox.getSmallestIntegerContainer());
        if (! area.isEmpty())
            mask.begin (area);
    }

    bool isEmpty() const { return area.isEmpty(); }

    void draw (const Piece& piece)
    {
        const auto delta = piece.b - piece.a;
        const auto length = std::sqrt (delta.x * delta.x + delta.y * delta.y);
        const auto dir = length > 0.0f ? delta / length : Point { 1.0f, 0.0f };
        const Line line { piece, length, dir, halfWidth, 1.0f / std::max (std::abs (dir.x), std::abs (dir.y)) };
        // A square end's corner lies a little beyond the round end's reach.
        const auto scanReach = reach + (piece.squareStart || piece.squareEnd ? 0.5f : 0.0f);
        const auto box = pixelsCentredIn (juce::Rectangle<float> (piece.a, piece.b).expanded (scanReach))
                             .getIntersection (area);
        if (box.isEmpty())
            return;
        for (const auto& clipped : target.clip)
        {
            const auto part = clipped.getIntersection (box);
            if (part.isEmpty())
                continue;
            if (piece.squareStart || piece.squareEnd)
                scan<true> (line, part, scanReach);
            else
                scan<false> (line, part, scanReach);
        }
    }

    void finish (juce::Colour colour)
    {
        withPixelType (target.pixels, [&] (auto pixelType) {
            mask.blendInto<decltype (pixelType)> (target.pixels, colour.getPixelARGB());
        });
    }

private:
    // The edge ramps over one pixel measured along the pixel axis closest to
    // the line's normal (for level and upright lines that is the distance
    // itself), so the ink summed over each column (or row) is the line's width
    // there, whatever the line's slant and phase.
    struct Line
    {
        Piece piece;
        float length;
        Point dir;
        float halfWidth, perRamp;

        // A pixel centre given by its distance along the line from its start
        // and across it. Round ends need no branch: past an end, the distance
        // grows with the overshoot.
        template <bool squareEnds>
        juce::uint32 levelAt (float along, float across) const
        {
            if constexpr (squareEnds)
            {
                auto distance = std::abs (across);
                if (along < 0.0f && ! piece.squareStart)
                    distance = std::sqrt (along * along + across * across);
                else if (along > length && ! piece.squareEnd)
                    distance = std::sqrt ((along - length) * (along - length) + across * across);
                auto coverage = (halfWidth - distance) * perRamp + 0.5f;
                if (piece.squareStart)
                    coverage *= juce::jlimit (0.0f, 1.0f, along + 0.5f);
                if (piece.squareEnd)
                    coverage *= juce::jlimit (0.0f, 1.0f, length - along + 0.5f);
                return coverageLevel (coverage);
            }
            else
            {
                const auto overshoot = std::max (0.0f, std::max (-along, along - length));
                const auto distance = std::sqrt (overshoot * overshoot + across * across);
                return coverageLevel ((halfWidth - distance) * perRamp + 0.5f);
            }
        }
    };

    // Along the line's longer axis, only the pixels across it within reach.
    // Where a run lies wholly beside the piece (not past an end), its
    // coverage is a trapezoid across the run; elsewhere each pixel's distance
    // to the piece is measured, changing by constant steps down the run.
    template <bool squareEnds>
    void scan (const Line& line, juce::Rectangle<int> part, float r)
    {
        const auto& a = line.piece.a;
        const auto& b = line.piece.b;
        const auto& dir = line.dir;
        const auto alongX = std::abs (dir.x) >= std::abs (dir.y);
        const auto major0 = alongX ? std::min (a.x, b.x) : std::min (a.y, b.y);
        const auto major1 = alongX ? std::max (a.x, b.x) : std::max (a.y, b.y);
        const auto dirMajor = alongX ? dir.x : dir.y, dirMinor = alongX ? dir.y : dir.x;
        const auto slope = dirMinor / dirMajor;
        const auto aMajor = alongX ? a.x : a.y, aMinor = alongX ? a.y : a.x;
        const auto majorRange = alongX ? part.getHorizontalRange() : part.getVerticalRange();
        const auto minorRange = alongX ? part.getVerticalRange() : part.getHorizontalRange();
        // Half the run's ink, in pixels along the run, and how far along the
        // piece the run's ends lie from its middle.
        const auto halfRun = line.halfWidth * line.perRamp + 0.5f;
        const auto runSpread = (halfRun + 0.5f) * std::abs (dirMinor);
        const auto runLength = (int) (2.0f * halfRun) + 1;
        // A square end's ink fades over the half pixel inside it.
        constexpr auto endMargin = squareEnds ? 0.5f : 0.0f;
        // One pixel further down the run.
        const auto stepAlong = dirMinor, stepAcross = alongX ? -dir.x : dir.y;
        const auto stepIndex = alongX ? 1 : mask.columnStep();

        for (int i = majorRange.getStart(); i < majorRange.getEnd(); ++i)
        {
            const auto c = (float) i + 0.5f;
            const auto middle = aMinor + (c - aMajor) * slope;
            const auto alongMiddle = (c - aMajor) / dirMajor;
            if (alongMiddle - runSpread >= endMargin && alongMiddle + runSpread <= line.length - endMargin)
            {
                // The same number of pixels down every such run: the loop's end is foreseen.
                auto first = ceilPixel (middle - halfRun - 0.5f), last = first + runLength - 1;
                if (first < minorRange.getStart() || last >= minorRange.getEnd())
                {
                    first = std::max (first, minorRange.getStart());
                    last = std::min (last, minorRange.getEnd() - 1);
                    if (first > last)
                        continue;
                }
                mark (alongX, i, first, last);
                auto index = alongX ? mask.indexOf (i, first) : mask.indexOf (first, i);
                auto offset = (float) first + 0.5f - middle;
                for (int j = first; j <= last; ++j, index += stepIndex, offset += 1.0f)
                    mask.add (index, coverageLevel (halfRun - std::abs (offset)));
                continue;
            }

            const auto from = juce::jlimit (major0, major1, c - r), to = juce::jlimit (major0, major1, c + r);
            const auto m0 = aMinor + (from - aMajor) * slope, m1 = aMinor + (to - aMajor) * slope;
            const auto first = std::max (minorRange.getStart(), ceilPixel (std::min (m0, m1) - r - 0.5f));
            const auto last = std::min (minorRange.getEnd() - 1, floorPixel (std::max (m0, m1) + r - 0.5f));
            if (first > last)
                continue;
            mark (alongX, i, first, last);
            const auto x0 = alongX ? i : first, y0 = alongX ? first : i;
            const auto ap = Point { (float) x0 + 0.5f, (float) y0 + 0.5f } - a;
            auto along = ap.x * dir.x + ap.y * dir.y;
            auto across = ap.x * dir.y - ap.y * dir.x;
            auto index = mask.indexOf (x0, y0);
            for (int j = first; j <= last; ++j, index += stepIndex)
            {
                mask.add (index, line.template levelAt<squareEnds> (along, across));
                along += stepAlong;
                across += stepAcross;
            }
        }
    }

    // The rows a run may ink, column by column.
    void mark (bool alongX, int i, int first, int last)
    {
        if (alongX)
            mask.markRows (i, first, last);
        else
            for (int x = first; x <= last; ++x)
                mask.markRows (x, i, i);
    }

    Target& target;
    CoverageMask& mask = threadMask();
    float halfWidth, reach;
    juce::Rectangle<int> area;
};

// The colour of each row of the area, the gradient read at the row's centre
// and mixed premultiplied, as JUCE's gradient fills mix their colours.
const juce::PixelARGB* rowColours (juce::Range<int> rows, juce::Colour atTop, float top, juce::Colour atBottom, float bottom)
{
    thread_local std::vector<juce::PixelARGB> table;
    table.resize ((size_t) rows.getLength());
    const auto first = atTop.getPixelARGB(), last = atBottom.getPixelARGB();
    for (int y = rows.getStart(); y < rows.getEnd(); ++y)
    {
        const auto centre = (float) y + 0.5f;
        const auto t = top == bottom ? (centre < top ? 0.0f : 1.0f) : juce::jlimit (0.0f, 1.0f, (centre - top) / (bottom - top));
        auto& colour = table[(size_t) (y - rows.getStart())];
        colour = first;
        colour.tween (last, (juce::uint32) juce::roundToInt (t * 256.0f));
    }
    return table.data();
}

// Where a column is filled: rows [first, end) are touched, [fullFirst, fullEnd)
// fully; the pixels between take the part of them inside lo..hi.
struct FilledColumn
{
    int first = 0, end = 0, fullFirst = 0, fullEnd = 0;
    float lo = 0.0f, hi = 0.0f;
};

FilledColumn filledBetween (float lo, float hi)
{
    return { floorPixel (lo), ceilPixel (hi), ceilPixel (lo), floorPixel (hi), lo, hi };
}

// The full rows row by row, so that the writes run along the image's memory;
// then the one or two partly covered pixels of each column. The columns and
// the row colours are those of the area; `part` lies inside it.
template <class Pixel>
void fillRows (juce::Image::BitmapData& pixels, juce::Rectangle<int> area, juce::Rectangle<int> part,
               const FilledColumn* columns, const juce::PixelARGB* colours)
{
    const auto* partColumns = columns + (part.getX() - area.getX());
    for (int y = part.getY(); y < part.getBottom(); ++y)
    {
        const auto& colour = colours[y - area.getY()];
        auto* at = pixels.getPixelPointer (part.getX(), y);
        const auto* column = partColumns;
        for (int x = part.getX(); x < part.getRight(); ++x, ++column, at += pixels.pixelStride)
            if (y >= column->fullFirst && y < column->fullEnd)
                reinterpret_cast<Pixel*> (at)->blend (colour);
    }

    const auto* column = partColumns;
    for (int x = part.getX(); x < part.getRight(); ++x, ++column)
    {
        const auto blendIfPartial = [&] (int y) {
            if (y < part.getY() || y >= part.getBottom() || (y >= column->fullFirst && y < column->fullEnd))
                return;
            blendPixel<Pixel> (pixels.getPixelPointer (x, y), colours[y - area.getY()],
                               coverageLevel (std::min (column->hi, (float) y + 1.0f) - std::max (column->lo, (float) y)));
        };
        if (column->first < column->end)
            blendIfPartial (column->first);
        if (column->end - 1 > column->first)
            blendIfPartial (column->end - 1);
    }
}
} // namespace

void stroke (Target& target, const juce::Path& path, float width, juce::Colour colour)
{
    if (width <= 0.0f || colour.isTransparent())
        return;
    StrokeJob job (target, path, width);
    if (job.isEmpty())
        return;
    forEachSegment (path, target.toPixels, [&] (Point a, Point b) { job.draw ({ a, b }); });
    job.finish (colour);
}

void strokeDashed (Target& target, const juce::Path& path, float width, const float* dashes, int numDashes,
                   juce::Colour colour)
{
    float pattern = 0.0f;
    for (int i = 0; i < numDashes; ++i)
        pattern += std::max (0.0f, dashes[i]);
    if (pattern <= 0.0f) // a pattern without length leaves no gaps
        return stroke (target, path, width, colour);

    if (width <= 0.0f || colour.isTransparent())
        return;
    StrokeJob job (target, path, width);
    if (job.isEmpty())
        return;

    // A piece is drawn once the next one shows whether the line ends with it.
    std::optional<Piece> held;
    const auto hold = [&] (const Piece& piece) {
        if (held)
            job.draw (*held);
        held = piece;
    };

    const auto scale = deviceScale (target.toPixels);
    const auto dashLength = [&] (int i) { return std::max (0.0f, dashes[i]) * scale; };
    int index = 0;
    auto left = dashLength (0);
    bool on = true, dashStarts = true;
    forEachSegment (path, target.toPixels, [&] (Point a, Point b) {
        const auto length = a.getDistanceFrom (b);
        float done = 0.0f;
        while (done < length)
        {
            while (left <= 0.0f)
            {
                index = (index + 1) % numDashes;
                left = dashLength (index);
                on = ! on;
                dashStarts = on;
            }
            const auto step = std::min (left, length - done);
            // A dash ending a hair past a corner ends at the corner.
            const auto ends = left - step < 1.0e-3f;
            if (on)
                hold ({ a + (b - a) * (done / length), a + (b - a) * ((done + step) / length), dashStarts, ends });
            dashStarts = false;
            done += step;
            left = ends ? 0.0f : left - step;
        }
    });
    if (held)
    {
        held->squareEnd = true;
        job.draw (*held);
    }
    job.finish (colour);
}

void fillToLevel (Target& target, const juce::Path& path, float level, juce::Colour atTop, float topY,
                  juce::Colour atBottom, float bottomY)
{
    if (atTop.isTransparent() && atBottom.isTransparent())
        return;
    const auto& toPixels = target.toPixels;
    const auto deviceY = [&] (float y) { return Point { 0.0f, y }.transformedBy (toPixels).y; };
    const auto levelY = deviceY (level);

    juce::Rectangle<float> span;
    bool first = true;
    forEachSegment (path, toPixels, [&] (Point a, Point b) {
        const auto box = juce::Rectangle<float> (a, b);
        span = first ? box : span.getUnion (box);
        first = false;
    });
    if (first)
        return;

    const auto spanColumns = pixelsCentredIn (span).getHorizontalRange();
    const auto rowsReached = juce::Range<int> (floorPixel (std::min (span.getY(), levelY)),
                                               ceilPixel (std::max (span.getBottom(), levelY)));
    const auto area = writableArea (target).getIntersection ({ spanColumns.getStart(), rowsReached.getStart(),
                                                               spanColumns.getLength(), rowsReached.getLength() });
    if (area.isEmpty())
        return;

    // Each column's extent first, then the rows.
    thread_local std::vector<FilledColumn> columns;
    columns.assign ((size_t) area.getWidth(), {});
    const auto* colours = rowColours (area.getVerticalRange(), atTop, deviceY (topY), atBottom, deviceY (bottomY));
    forEachSegment (path, toPixels, [&] (Point a, Point b) {
        if (a.x == b.x)
            return;
        const auto [left, right] = a.x < b.x ? std::pair (a, b) : std::pair (b, a);
        const auto slope = (right.y - left.y) / (right.x - left.x);
        // A column centre on a corner belongs to the segment on its right;
        // the last one on the span's right end to the segment before it.
        const auto firstColumn = ceilPixel (left.x - 0.5f);
        const auto lastColumn = right.x >= span.getRight() ? floorPixel (right.x - 0.5f) : ceilPixel (right.x - 0.5f) - 1;
        const auto own = juce::Range<int> (firstColumn, std::max (firstColumn, lastColumn + 1)).getIntersectionWith (area.getHorizontalRange());
        for (int x = own.getStart(); x < own.getEnd(); ++x)
        {
            const auto curveY = left.y + ((float) x + 0.5f - left.x) * slope;
            columns[(size_t) (x - area.getX())] = filledBetween (std::min (curveY, levelY), std::max (curveY, levelY));
        }
    });

    withPixelType (target.pixels, [&] (auto pixelType) {
        for (const auto& clipped : target.clip)
            if (const auto part = clipped.getIntersection (area); ! part.isEmpty())
                fillRows<decltype (pixelType)> (target.pixels, area, part, columns.data(), colours);
    });
}
} // namespace ui::raster
