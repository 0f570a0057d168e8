#include "ui/PolylineRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace ui::raster
{
namespace
{
using Point = juce::Point<float>;

// Pixel indices from device coordinates, kept far inside int's range.
int floorPixel (float v) { return (int) std::floor (juce::jlimit (-1.0e8f, 1.0e8f, v)); }
int ceilPixel (float v) { return (int) std::ceil (juce::jlimit (-1.0e8f, 1.0e8f, v)); }

// The pixels whose centres lie inside the box.
juce::Rectangle<int> pixelsCentredIn (juce::Rectangle<float> box)
{
    const auto x0 = ceilPixel (box.getX() - 0.5f), x1 = floorPixel (box.getRight() - 0.5f) + 1;
    const auto y0 = ceilPixel (box.getY() - 0.5f), y1 = floorPixel (box.getBottom() - 0.5f) + 1;
    return juce::Rectangle<int>::leftTopRightBottom (x0, y0, std::max (x0, x1), std::max (y0, y1));
}

juce::uint32 coverageLevel (float coverage) { return (juce::uint32) (juce::jlimit (0.0f, 1.0f, coverage) * 255.0f + 0.5f); }

// A full level blends as JUCE's solid fills do; partial ones as its anti-aliased edges.
template <class Pixel>
void blendPixel (juce::uint8* at, const juce::PixelARGB& colour, juce::uint32 level)
{
    auto* pixel = reinterpret_cast<Pixel*> (at);
    if (level >= 255)
        pixel->blend (colour);
    else
        pixel->blend (colour, level);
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
// several segments is blended once. The levels are zero between strokes (each
// is cleared as its pixel is blended), so no stroke clears the whole area; the
// buffers belong to the painting thread and only grow.
class CoverageMask
{
public:
    void begin (juce::Rectangle<int> a)
    {
        area = a;
        const auto size = (size_t) a.getWidth() * (size_t) a.getHeight();
        if (levels.size() < size)
            levels.resize (size, 0);
        touched.clear();
    }

    void add (int x, int y, juce::uint8 level)
    {
        const auto i = (size_t) (y - area.getY()) * (size_t) area.getWidth() + (size_t) (x - area.getX());
        auto& held = levels[i];
        if (level <= held)
            return;
        if (held == 0)
            touched.push_back ((juce::uint32) i);
        held = level;
    }

    template <class Pixel>
    void blendInto (juce::Image::BitmapData& pixels, const juce::PixelARGB& colour)
    {
        const auto w = (juce::uint32) area.getWidth();
        for (const auto i : touched)
        {
            const auto x = area.getX() + (int) (i % w), y = area.getY() + (int) (i / w);
            blendPixel<Pixel> (pixels.getPixelPointer (x, y), colour, levels[i]);
            levels[i] = 0;
        }
        touched.clear();
    }

private:
    juce::Rectangle<int> area;
    std::vector<juce::uint8> levels;
    std::vector<juce::uint32> touched;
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
        const auto length = delta.getDistanceFromOrigin();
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
            if (! part.isEmpty())
                scan (line, part, scanReach);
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

        float coverageAt (Point p) const
        {
            const auto ap = p - piece.a;
            const auto along = ap.x * dir.x + ap.y * dir.y;
            auto distance = std::abs (ap.x * dir.y - ap.y * dir.x);
            if (along < 0.0f && ! piece.squareStart)
                distance = ap.getDistanceFromOrigin();
            else if (along > length && ! piece.squareEnd)
                distance = p.getDistanceFrom (piece.b);

            auto coverage = juce::jlimit (0.0f, 1.0f, (halfWidth - distance) * perRamp + 0.5f);
            if (piece.squareStart)
                coverage *= juce::jlimit (0.0f, 1.0f, along + 0.5f);
            if (piece.squareEnd)
                coverage *= juce::jlimit (0.0f, 1.0f, length - along + 0.5f);
            return coverage;
        }
    };

    // Along the line's longer axis, only the pixels across it within reach.
    void scan (const Line& line, juce::Rectangle<int> part, float r)
    {
        const auto& a = line.piece.a;
        const auto& b = line.piece.b;
        const auto alongX = std::abs (line.dir.x) >= std::abs (line.dir.y);
        const auto major0 = alongX ? std::min (a.x, b.x) : std::min (a.y, b.y);
        const auto major1 = alongX ? std::max (a.x, b.x) : std::max (a.y, b.y);
        const auto slope = alongX ? line.dir.y / line.dir.x : line.dir.x / line.dir.y;
        const auto aMajor = alongX ? a.x : a.y, aMinor = alongX ? a.y : a.x;
        const auto majorRange = alongX ? part.getHorizontalRange() : part.getVerticalRange();
        const auto minorRange = alongX ? part.getVerticalRange() : part.getHorizontalRange();

        for (int i = majorRange.getStart(); i < majorRange.getEnd(); ++i)
        {
            const auto c = (float) i + 0.5f;
            const auto from = juce::jlimit (major0, major1, c - r), to = juce::jlimit (major0, major1, c + r);
            const auto m0 = aMinor + (from - aMajor) * slope, m1 = aMinor + (to - aMajor) * slope;
            const auto first = std::max (minorRange.getStart(), ceilPixel (std::min (m0, m1) - r - 0.5f));
            const auto last = std::min (minorRange.getEnd() - 1, floorPixel (std::max (m0, m1) + r - 0.5f));
            for (int j = first; j <= last; ++j)
            {
                const auto x = alongX ? i : j, y = alongX ? j : i;
                const auto level = coverageLevel (line.coverageAt ({ (float) x + 0.5f, (float) y + 0.5f }));
                if (level > 0)
                    mask.add (x, y, (juce::uint8) level);
            }
        }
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

// One column from lo to hi (device rows); the end pixels get the part of them inside.
template <class Pixel>
void fillColumn (juce::Image::BitmapData& pixels, int x, float lo, float hi, juce::Range<int> rows,
                 const juce::PixelARGB* colours, int firstRow)
{
    const auto first = std::max (rows.getStart(), floorPixel (lo));
    const auto end = std::min (rows.getEnd(), ceilPixel (hi));
    auto* at = first < end ? pixels.getPixelPointer (x, first) : nullptr;
    for (int y = first; y < end; ++y, at += pixels.lineStride)
    {
        const auto level = coverageLevel (std::min (hi, (float) y + 1.0f) - std::max (lo, (float) y));
        if (level > 0)
            blendPixel<Pixel> (at, colours[y - firstRow], level);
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

    const auto columns = pixelsCentredIn (span).getHorizontalRange();
    const auto rowsReached = juce::Range<int> (floorPixel (std::min (span.getY(), levelY)),
                                               ceilPixel (std::max (span.getBottom(), levelY)));
    const auto area = writableArea (target).getIntersection ({ columns.getStart(), rowsReached.getStart(),
                                                               columns.getLength(), rowsReached.getLength() });
    if (area.isEmpty())
        return;

    const auto* colours = rowColours (area.getVerticalRange(), atTop, deviceY (topY), atBottom, deviceY (bottomY));
    withPixelType (target.pixels, [&] (auto pixelType) {
        using Pixel = decltype (pixelType);
        forEachSegment (path, toPixels, [&] (Point a, Point b) {
            if (a.x == b.x)
                return;
            const auto [left, right] = a.x < b.x ? std::pair (a, b) : std::pair (b, a);
            const auto slope = (right.y - left.y) / (right.x - left.x);
            // A column centre on a corner belongs to the segment on its right;
            // the last one on the span's right end to the segment before it.
            const auto lastColumn = right.x >= span.getRight() ? floorPixel (right.x - 0.5f) : ceilPixel (right.x - 0.5f) - 1;
            const auto own = juce::Range<int> (ceilPixel (left.x - 0.5f), std::max (ceilPixel (left.x - 0.5f), lastColumn + 1))
                                 .getIntersectionWith (area.getHorizontalRange());
            for (const auto& clipped : target.clip)
            {
                const auto cols = own.getIntersectionWith (clipped.getHorizontalRange());
                const auto rows = area.getVerticalRange().getIntersectionWith (clipped.getVerticalRange());
                if (cols.isEmpty() || rows.isEmpty())
                    continue;
                for (int x = cols.getStart(); x < cols.getEnd(); ++x)
                {
                    const auto curveY = left.y + ((float) x + 0.5f - left.x) * slope;
                    fillColumn<Pixel> (target.pixels, x, std::min (curveY, levelY), std::max (curveY, levelY), rows,
                                       colours, area.getY());
                }
            }
        });
    });
}
} // namespace ui::raster
