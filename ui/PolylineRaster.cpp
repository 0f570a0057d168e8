#include "ui/PolylineRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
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

juce::uint32 coverageLevel (float coverage) { return (juce::uint32) (std::min (1.0f, std::max (0.0f, coverage)) * 255.0f + 0.5f); }

// A full level blends as JUCE's solid fills do (an extra alpha of 256 leaves
// the colour whole); partial ones as its anti-aliased edges.
template <class Pixel>
forcedinline void blendPixel (juce::uint8* at, const juce::PixelARGB& colour, juce::uint32 level)
{
    reinterpret_cast<Pixel*> (at)->blend (colour, level + (level >= 255 ? 1u : 0u));
}

// The colour as JUCE's blends take it at each coverage level: blending one of
// these is blending the colour with that level as extra alpha (a full level
// as a solid fill), without the multiplications per pixel.
class LevelColours
{
public:
    explicit LevelColours (const juce::PixelARGB& colour)
    {
        // Level 0 blends too (rows a column walks past): it must leave the pixel as it is.
        colours[0] = juce::PixelARGB (0, 0, 0, 0);
        for (juce::uint32 level = 1; level < 256; ++level)
        {
            colours[level] = colour;
            colours[level].multiplyAlpha ((int) (level >= 255 ? 255 : level - 1));
        }
        for (size_t level = 0; level < 256; ++level)
        {
            const auto& c = colours[level];
            rgb[level] = { c.getRed(), c.getGreen(), c.getBlue(), 0x100u - c.getAlpha() };
        }
    }

    template <class Pixel>
    forcedinline void blend (juce::uint8* at, juce::uint32 level) const
    {
        if constexpr (std::is_same_v<Pixel, juce::PixelRGB>)
        {
            // JUCE's blend channel by channel, without its clamp: a
            // premultiplied colour's channels are at most its alpha, so
            // no sum passes 255.
            auto& pixel = *reinterpret_cast<juce::PixelRGB*> (at);
            const auto& c = rgb[level];
            pixel.setARGB (0xff, (juce::uint8) (c.red + ((pixel.getRed() * c.keep) >> 8)),
                           (juce::uint8) (c.green + ((pixel.getGreen() * c.keep) >> 8)),
                           (juce::uint8) (c.blue + ((pixel.getBlue() * c.keep) >> 8)));
        }
        else
        {
            reinterpret_cast<Pixel*> (at)->blend (colours[level]);
        }
    }

private:
    struct Channels
    {
        juce::uint32 red, green, blue, keep;
    };

    juce::PixelARGB colours[256];
    Channels rgb[256];
};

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

// The writable pixels a stroke of the path may ink.
juce::Rectangle<int> strokeArea (const Target& target, const juce::Path& path, float reach)
{
    const auto reachBox = path.getBoundsTransformed (target.toPixels).expanded (reach + 1.0f);
    return writableArea (target).getIntersection (reachBox.getSmallestIntegerContainer());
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

    Line (const Piece& p, float halfWidthInPixels) : piece (p), halfWidth (halfWidthInPixels)
    {
        const auto delta = p.b - p.a;
        length = std::sqrt (delta.x * delta.x + delta.y * delta.y);
        dir = length > 0.0f ? delta / length : Point { 1.0f, 0.0f };
        perRamp = 1.0f / std::max (std::abs (dir.x), std::abs (dir.y));
    }

    bool hasSquareEnd() const { return piece.squareStart || piece.squareEnd; }

    // A pixel centre given by its distance along the line from its start
    // and across it. Round ends need no branch: past an end, the distance
    // grows with the overshoot.
    template <bool squareEnds>
    float coverageAt (float along, float across) const
    {
        if constexpr (squareEnds)
        {
            auto distance = std::abs (across);
            if (along < 0.0f && ! piece.squareStart)
                distance = std::sqrt (along * along + across * across);
            else if (along > length && ! piece.squareEnd)
                distance = std::sqrt ((along - length) * (along - length) + across * across);
            // The cut takes its share of what the pixel would hold uncut.
            auto coverage = std::min (1.0f, (halfWidth - distance) * perRamp + 0.5f);
            if (piece.squareStart)
                coverage *= juce::jlimit (0.0f, 1.0f, along + 0.5f);
            if (piece.squareEnd)
                coverage *= juce::jlimit (0.0f, 1.0f, length - along + 0.5f);
            return coverage;
        }
        else
        {
            const auto overshoot = std::max (0.0f, std::max (-along, along - length));
            const auto distance = std::sqrt (overshoot * overshoot + across * across);
            return (halfWidth - distance) * perRamp + 0.5f;
        }
    }
};

// One stroke: its pieces' coverage gathers in the mask, then each pixel blends once.
class StrokeJob
{
public:
    StrokeJob (Target& t, const juce::Path& path, float width)
        : target (t), halfWidth (width * deviceScale (t.toPixels) * 0.5f), reach (halfWidth + 0.5f)
    {
        area = strokeArea (t, path, reach);
        if (! area.isEmpty())
            mask.begin (area);
    }

    bool isEmpty() const { return area.isEmpty(); }

    void draw (const Piece& piece)
    {
        const Line line (piece, halfWidth);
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
                mask.add (index, coverageLevel (line.template coverageAt<squareEnds> (along, across)));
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

// Whether every piece of the path lies at or right of the one before it, as
// the views' lines do (each a function of x): their pieces then meet the
// columns in order, and a walk over the columns finds each column's pieces
// in a window that only moves right.
bool runsAlongX (const juce::Path& path, const juce::AffineTransform& toPixels)
{
    auto along = true;
    auto reached = -std::numeric_limits<float>::infinity();
    forEachSegment (path, toPixels, [&] (Point a, Point b) {
        along = along && a.x >= reached && b.x >= a.x;
        reached = b.x;
    });
    return along;
}

// A piece as the column walk meets it. Where all the pixels of a column
// within its reach lie beside it (none past an end), their coverage is
// `peak` less `fallPerRow` for each row away from the line's y, up to
// `runHalf` rows away.
struct ColumnLine : Line
{
    float slope = 0.0f, peak, fallPerRow = 0.0f, runHalf = 0.0f, insideFrom = 1.0f, insideTo = 0.0f;
    // The same in levels, rounded.
    float peakLevel, fallLevel = 0.0f;
    // How far from the piece a pixel centre takes some ink (and its
    // square), and the piece's rise in y per length along it (none if level).
    float inkRadius, inkRadiusSquared, risePerLength = 0.0f;
    // How far the ink reaches up and down a column from the line.
    float acrossReach = 0.0f;
    // How far a square end cuts in, and the ends past which the ink rounds off.
    float startCut, endCut;
    Point ends[2];

    ColumnLine (const Piece& p, float halfWidthInPixels)
        : Line (p, halfWidthInPixels), peak (halfWidth * perRamp + 0.5f), peakLevel (peak * 255.0f + 0.5f),
          inkRadius (halfWidth + 0.5f / perRamp), inkRadiusSquared (inkRadius * inkRadius),
          startCut (p.squareStart ? 0.5f : 0.0f), endCut (p.squareEnd ? 0.5f : 0.0f),
          ends { p.a - dir * startCut, p.b + dir * endCut }
    {
        if (dir.x > 0.0f)
            acrossReach = inkRadius / dir.x;
        if (dir.y != 0.0f)
            risePerLength = 1.0f / dir.y;
        if (p.b.x <= p.a.x)
            return; // upright: never beside a column centre alone
        slope = (p.b.y - p.a.y) / (p.b.x - p.a.x);
        fallPerRow = dir.x * perRamp;
        fallLevel = fallPerRow * 255.0f;
        runHalf = peak / fallPerRow;
        // The column centres whose run stays beside the piece, in x.
        const auto margin = (p.squareStart || p.squareEnd ? 0.5f : 0.0f) + runHalf * std::abs (dir.y);
        insideFrom = p.a.x + margin * dir.x;
        insideTo = p.a.x + (length - margin) * dir.x;
    }

    float yAt (float x) const { return piece.a.y + (x - piece.a.x) * slope; }

    // Where the column's run lies beside the piece: `offset` rows from the line.
    juce::uint32 levelAt (float offset) const
    {
        return (juce::uint32) std::min (255.0f, std::max (0.0f, peakLevel - std::abs (offset) * fallLevel));
    }

    // Where the piece inks the column through x: the span of y within reach
    // of it (the ramp's outer end, half a pixel further past a square end),
    // and the part of it whose points lie beside the piece, where the ink
    // depends only on the distance across it.
    struct Reach
    {
        juce::Range<float> all, beside;
    };

    Reach reachAt (float x) const
    {
        Reach reach;
        if (dir.x <= 0.0f) // upright
        {
            reach.all = uprightAt (x, -startCut, length + endCut);
            reach.beside = uprightAt (x, startCut, length - endCut);
        }
        else
        {
            const auto y = yAt (x);
            const auto lo = y - acrossReach, hi = y + acrossReach;
            const auto alongAtY = (x - piece.a.x) * dir.x;
            reach.all = besideAt (lo, hi, alongAtY, -startCut, length + endCut);
            reach.beside = besideAt (lo, hi, alongAtY, startCut, length - endCut);
        }
        for (const auto& end : ends)
            if (const auto dx = x - end.x; dx * dx < inkRadiusSquared)
            {
                const auto h = std::sqrt (inkRadiusSquared - dx * dx);
                reach.all = reach.all.isEmpty() ? juce::Range<float> (end.y - h, end.y + h)
                                                : reach.all.getUnionWith ({ end.y - h, end.y + h });
            }
        return reach;
    }

    // The span of y from `lo` to `hi` (within reach across the piece) that
    // lies between two distances along it; `alongAtY` is how far along the
    // piece the column meets its line.
    juce::Range<float> besideAt (float lo, float hi, float alongAtY, float from, float to) const
    {
        if (from >= to)
            return {};
        if (dir.y != 0.0f)
        {
            const auto y0 = piece.a.y + (from - alongAtY) * risePerLength, y1 = piece.a.y + (to - alongAtY) * risePerLength;
            lo = std::max (lo, std::min (y0, y1));
            hi = std::min (hi, std::max (y0, y1));
        }
        else if (alongAtY < from || alongAtY > to)
        {
            return {};
        }
        return lo < hi ? juce::Range<float> (lo, hi) : juce::Range<float>();
    }

    juce::Range<float> uprightAt (float x, float from, float to) const
    {
        const auto& a = piece.a;
        if (from >= to || std::abs (x - a.x) >= inkRadius)
            return {};
        const auto y0 = a.y + from * dir.y, y1 = a.y + to * dir.y;
        return { std::min (y0, y1), std::max (y0, y1) };
    }

    bool isInsideAt (float x) const { return x >= insideFrom && x <= insideTo; }
};

// The clip seen column by column: runs of neighbouring columns that the
// same rectangles reach, each with those rectangles' rows inside an area.
// A pixel that two rectangles hold is blended for each, as a walk over the
// rectangles would.
class ClipColumns
{
public:
    struct Span
    {
        int left, right;
        size_t firstRows, numRows;
    };

    struct Rows
    {
        const juce::Range<int>* from;
        const juce::Range<int>* to;
        const juce::Range<int>* begin() const { return from; }
        const juce::Range<int>* end() const { return to; }
        size_t size() const { return (size_t) (to - from); }
    };

    void build (const juce::RectangleList<int>& clip, juce::Rectangle<int> area)
    {
        edges.clear();
        for (const auto& r : clip)
            if (const auto part = r.getIntersection (area); ! part.isEmpty())
            {
                edges.push_back (part.getX());
                edges.push_back (part.getRight());
            }
        std::sort (edges.begin(), edges.end());
        edges.erase (std::unique (edges.begin(), edges.end()), edges.end());

        runs.clear();
        rows.clear();
        for (size_t i = 0; i + 1 < edges.size(); ++i)
        {
            const Span span { edges[i], edges[i + 1], rows.size(), 0 };
            for (const auto& r : clip)
                if (const auto part = r.getIntersection (area); ! part.isEmpty() && part.getX() <= span.left && part.getRight() >= span.right)
                    rows.push_back (part.getVerticalRange());
            if (rows.size() > span.firstRows)
                runs.push_back ({ span.left, span.right, span.firstRows, rows.size() - span.firstRows });
        }
    }

    const std::vector<Span>& spans() const { return runs; }
    Rows rowsOf (const Span& span) const { return { rows.data() + span.firstRows, rows.data() + span.firstRows + span.numRows }; }

private:
    std::vector<int> edges;
    std::vector<Span> runs;
    std::vector<juce::Range<int>> rows;
};

// One stroke of a line running along x, column by column: each column's
// pixels take the largest coverage of the pieces within reach (gathered in a
// small buffer down the column), then blend once, so no pixel is inked twice
// and no mask of the whole area is needed.
class ColumnStroke
{
public:
    ColumnStroke (Target& t, const juce::Path& path, float width)
        : target (t), halfWidth (width * deviceScale (t.toPixels) * 0.5f), reach (halfWidth + 0.5f)
    {
        area = strokeArea (t, path, reach);
        lines.clear();
        if (area.isEmpty())
            return;
        if (column.size() < (size_t) area.getHeight())
            column.resize ((size_t) area.getHeight(), 0.0f);
        clipColumns.build (t.clip, area);
    }

    bool isEmpty() const { return area.isEmpty(); }

    void draw (const Piece& piece)
    {
        lines.emplace_back (piece, halfWidth);
        anySquareEnd = anySquareEnd || lines.back().hasSquareEnd();
    }

    void finish (juce::Colour colour)
    {
        const LevelColours colours (colour.getPixelARGB());
        withPixelType (target.pixels, [&] (auto pixelType) { walk<decltype (pixelType)> (colours); });
    }

private:
    template <class Pixel>
    void walk (const LevelColours& colours)
    {
        // How far right of its piece a pixel centre may still be inked (a
        // square end's corner lies a little beyond the round end's reach).
        const auto window = reach + (anySquareEnd ? 0.5f : 0.0f);
        const auto* const pieces = lines.data();
        const auto count = lines.size();
        const auto lineStride = target.pixels.lineStride;
        // Where along x each piece's window starts and ends, side by side.
        xWindows.resize (count);
        for (size_t i = 0; i < count; ++i)
            xWindows[i] = { pieces[i].piece.a.x - window, std::max (pieces[i].piece.a.x, pieces[i].piece.b.x) + window };
        const auto* const windows = xWindows.data();
        // The column's coverage by row.
        auto* const levels = column.data() - area.getY();
        size_t first = 0;
        // Only the columns the clip reaches: the others are not measured at all.
        for (const auto& span : clipColumns.spans())
        {
            const auto rows = clipColumns.rowsOf (span);
            for (int x = span.left; x < span.right; ++x)
            {
                const auto centre = (float) x + 0.5f;
                while (first < count && windows[first].second < centre)
                    ++first;
                auto last = first;
                while (last < count && windows[last].first <= centre)
                    ++last;
                if (last == first)
                    continue;
                if (last == first + 1 && pieces[first].isInsideAt (centre))
                {
                    // The columns up to the piece's end or the next piece's reach.
                    auto end = std::min (span.right, floorPixel (pieces[first].insideTo - 0.5f) + 1);
                    if (last < count)
                        end = std::min (end, ceilPixel (windows[last].first - 0.5f));
                    end = std::max (end, x + 1);
                    drawAlone<Pixel> (pieces[first], x, end, rows, colours);
                    x = end - 1;
                    continue;
                }
                auto top = area.getBottom(), bottom = area.getY() - 1;
                for (auto i = first; i < last; ++i)
                {
                    if (pieces[i].hasSquareEnd())
                        gather<true> (pieces[i], centre, levels, top, bottom);
                    else
                        gather<false> (pieces[i], centre, levels, top, bottom);
                }
                if (top > bottom)
                    continue;
                if (rows.size() == 1 && rows.begin()->getStart() <= top && rows.begin()->getEnd() > bottom)
                {
                    // The usual case: one rectangle holds the whole run, cleared as it is blended.
                    auto* at = target.pixels.getPixelPointer (x, top);
                    for (int y = top; y <= bottom; ++y, at += lineStride)
                    {
                        const auto level = coverageLevel (levels[y]);
                        levels[y] = 0.0f;
                        if (level != 0)
                            colours.blend<Pixel> (at, level);
                    }
                    continue;
                }
                for (const auto& clipped : rows)
                {
                    const auto from = std::max (top, clipped.getStart()), to = std::min (bottom, clipped.getEnd() - 1);
                    auto* at = from <= to ? target.pixels.getPixelPointer (x, from) : nullptr;
                    for (int y = from; y <= to; ++y, at += lineStride)
                        if (const auto level = coverageLevel (levels[y]); level != 0)
                            colours.blend<Pixel> (at, level);
                }
                std::fill (levels + top, levels + bottom + 1, 0.0f);
            }
        }
    }

    // Columns only one piece reaches, away from its ends: down each column
    // the coverage falls off linearly from the line's y, and each pixel
    // blends as it is reached.
    template <class Pixel>
    void drawAlone (const ColumnLine& line, int left, int right, ClipColumns::Rows rows, const LevelColours& colours)
    {
        auto* const data = target.pixels.data;
        const auto lineStride = (size_t) target.pixels.lineStride, pixelStride = (size_t) target.pixels.pixelStride;
        for (int x = left; x < right; ++x)
        {
            const auto y = line.yAt ((float) x + 0.5f);
            const auto runTop = ceilPixel (y - line.runHalf - 0.5f), runBottom = floorPixel (y + line.runHalf - 0.5f);
            for (const auto& clipped : rows)
            {
                const auto from = std::max (clipped.getStart(), runTop);
                const auto to = std::min (clipped.getEnd() - 1, runBottom);
                if (from > to)
                    continue;
                auto* at = data + (size_t) x * pixelStride + (size_t) from * lineStride;
                auto offset = (float) from + 0.5f - y;
                for (int row = from; row <= to; ++row, at += lineStride, offset += 1.0f)
                    colours.blend<Pixel> (at, line.levelAt (offset));
            }
        }
    }

    // The rows of the column a piece may reach, measured pixel by pixel.
    template <bool squareEnds>
    void gather (const ColumnLine& line, float centre, float* levels, int& top, int& bottom)
    {
        const auto& a = line.piece.a;
        const auto span = line.reachAt (centre);
        if (span.all.isEmpty())
            return;
        auto firstRow = ceilPixel (span.all.getStart() - 0.5f), lastRow = floorPixel (span.all.getEnd() - 0.5f);
        auto firstBeside = 0, lastBeside = -1;
        if (! span.beside.isEmpty())
        {
            firstBeside = ceilPixel (span.beside.getStart() - 0.5f);
            lastBeside = floorPixel (span.beside.getEnd() - 0.5f);
        }
        firstRow = std::max (area.getY(), firstRow);
        lastRow = std::min (area.getBottom() - 1, lastRow);
        if (firstRow > lastRow)
            return;
        top = std::min (top, firstRow);
        bottom = std::max (bottom, lastRow);

        const auto ap = Point { centre, (float) firstRow + 0.5f } - a;
        auto along = ap.x * line.dir.x + ap.y * line.dir.y;
        auto across = ap.x * line.dir.y - ap.y * line.dir.x;
        auto* cell = levels + firstRow;
        const auto measure = [&] (int end, auto beside) {
            for (; firstRow < end; ++firstRow, ++cell)
            {
                if constexpr (decltype (beside)::value)
                    *cell = std::max (*cell, line.peak - std::abs (across) * line.perRamp);
                else
                    *cell = std::max (*cell, line.template coverageAt<squareEnds> (along, across));
                along += line.dir.y;
                across -= line.dir.x;
            }
        };
        // Beside the piece the distance is the one across it.
        firstBeside = juce::jlimit (firstRow, lastRow + 1, firstBeside);
        lastBeside = juce::jlimit (firstBeside - 1, lastRow, lastBeside);
        measure (firstBeside, std::false_type {});
        measure (lastBeside + 1, std::true_type {});
        measure (lastRow + 1, std::false_type {});
    }

    Target& target;
    float halfWidth, reach;
    bool anySquareEnd = false;
    juce::Rectangle<int> area;
    // The painting thread's buffers, kept between strokes; the column is
    // zero between columns.
    static inline thread_local std::vector<ColumnLine> lines;
    static inline thread_local std::vector<float> column;
    static inline thread_local ClipColumns clipColumns;
    static inline thread_local std::vector<std::pair<float, float>> xWindows;
};

// A stroke's pieces, solid or in dashes, drawn by the walk that suits the path.
template <class Draw>
void strokePieces (Target& target, const juce::Path& path, float width, juce::Colour colour, Draw&& drawPieces)
{
    if (width <= 0.0f || colour.isTransparent())
        return;
    const auto run = [&] (auto&& job) {
        if (job.isEmpty())
            return;
        drawPieces ([&] (const Piece& piece) { job.draw (piece); });
        job.finish (colour);
    };
    if (runsAlongX (path, target.toPixels))
        run (ColumnStroke (target, path, width));
    else
        run (StrokeJob (target, path, width));
}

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

// One colour over a run of pixels along a row, as JUCE's blend does it
// channel by channel (each channel kept by 256 - alpha, the colour's added
// and clamped), byte by byte in a loop the compiler can vectorise.
template <class Pixel>
void blendRun (juce::uint8* at, int count, const juce::PixelARGB& colour)
{
    constexpr auto stride = sizeof (Pixel);
    constexpr size_t chunk = stride * 16;
    const auto keep = 0x100u - colour.getAlpha();
    if (keep == 0x100u)
        return;
    // The colour's bytes as they lie in the pixels, repeated over a chunk.
    Pixel ink;
    ink.set (colour);
    juce::uint8 pattern[chunk];
    for (size_t i = 0; i < chunk; i += stride)
        std::memcpy (pattern + i, &ink, stride);
    for (auto left = (size_t) count * stride; left > 0;)
    {
        const auto n = std::min (left, chunk);
        for (size_t i = 0; i < n; ++i)
            at[i] = (juce::uint8) std::min (0xffu, pattern[i] + ((at[i] * keep) >> 8));
        at += n;
        left -= n;
    }
}

// The full pixels row by row, in runs along the image's memory (copied from
// `filled` where it is given); then the one or two partly covered pixels of
// each column. The columns and the row colours are those of the area; `part`
// lies inside it.
template <class Pixel>
void fillRows (juce::Image::BitmapData& pixels, juce::Rectangle<int> area, juce::Rectangle<int> part,
               const FilledColumn* columns, const juce::PixelARGB* colours, const juce::Image::BitmapData* filled)
{
    const auto* partColumns = columns + (part.getX() - area.getX());
    const auto width = part.getWidth();
    const auto packed = pixels.pixelStride == (int) sizeof (Pixel);

    // Columns in blocks: the rows where all of a block's columns are full,
    // and those where any may be, so that only the rows a block's curve
    // crosses look at its columns one by one.
    struct Block
    {
        int allFrom = std::numeric_limits<int>::min(), allTo = std::numeric_limits<int>::max();
        int anyFrom = std::numeric_limits<int>::max(), anyTo = std::numeric_limits<int>::min();
    };
    constexpr int blockWidth = 8;
    thread_local std::vector<Block> blocks;
    blocks.assign ((size_t) ((width + blockWidth - 1) / blockWidth), {});
    auto anyFrom = part.getBottom(), anyTo = part.getY();
    for (int i = 0; i < width; ++i)
    {
        const auto& column = partColumns[i];
        auto& block = blocks[(size_t) (i / blockWidth)];
        block.allFrom = std::max (block.allFrom, column.fullFirst);
        block.allTo = std::min (block.allTo, column.fullEnd);
        if (column.fullFirst < column.fullEnd)
        {
            block.anyFrom = std::min (block.anyFrom, column.fullFirst);
            block.anyTo = std::max (block.anyTo, column.fullEnd);
            anyFrom = std::min (anyFrom, column.fullFirst);
            anyTo = std::max (anyTo, column.fullEnd);
        }
    }

    for (int y = std::max (part.getY(), anyFrom); y < std::min (part.getBottom(), anyTo); ++y)
    {
        const auto& colour = colours[y - area.getY()];
        auto* const row = pixels.getPixelPointer (part.getX(), y);
        const auto* const filledRow = filled != nullptr ? filled->getPixelPointer (part.getX(), y) : nullptr;
        auto runStart = -1;
        const auto endRun = [&] (int end) {
            if (runStart < 0)
                return;
            const auto offset = (size_t) runStart * (size_t) pixels.pixelStride;
            if (filledRow != nullptr)
                std::memcpy (row + offset, filledRow + offset, (size_t) (end - runStart) * (size_t) pixels.pixelStride);
            else if (packed)
                blendRun<Pixel> (row + offset, end - runStart, colour);
            else
                for (auto k = runStart; k < end; ++k)
                    reinterpret_cast<Pixel*> (row + k * pixels.pixelStride)->blend (colour);
            runStart = -1;
        };
        for (int i = 0; i < width; i += blockWidth)
        {
            const auto& block = blocks[(size_t) (i / blockWidth)];
            if (y >= block.allFrom && y < block.allTo)
            {
                if (runStart < 0)
                    runStart = i;
            }
            else if (y < block.anyFrom || y >= block.anyTo)
            {
                endRun (i);
            }
            else
            {
                for (int k = i; k < std::min (width, i + blockWidth); ++k)
                {
                    if (y >= partColumns[k].fullFirst && y < partColumns[k].fullEnd)
                    {
                        if (runStart < 0)
                            runStart = k;
                    }
                    else
                    {
                        endRun (k);
                    }
                }
            }
        }
        endRun (width);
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

// Both fills: each column's extent first, then the rows.
void fillColumns (Target& target, const juce::Path& path, float level, juce::Colour atTop, float topY,
                  juce::Colour atBottom, float bottomY, const juce::Image::BitmapData* filled)
{
    if (atTop.isTransparent() && atBottom.isTransparent())
        return;
    const auto& toPixels = target.toPixels;
    const auto deviceY = [&] (float y) { return Point { 0.0f, y }.transformedBy (toPixels).y; };
    const auto levelY = deviceY (level);

    // From the points' extremes: a level segment's box has no height, and a
    // union of rectangles would drop it.
    auto minX = std::numeric_limits<float>::max(), minY = minX;
    auto maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    forEachSegment (path, toPixels, [&] (Point a, Point b) {
        minX = std::min ({ minX, a.x, b.x });
        maxX = std::max ({ maxX, a.x, b.x });
        minY = std::min ({ minY, a.y, b.y });
        maxY = std::max ({ maxY, a.y, b.y });
    });
    if (minX > maxX)
        return;
    const auto span = juce::Rectangle<float>::leftTopRightBottom (minX, minY, maxX, maxY);

    const auto spanColumns = pixelsCentredIn (span).getHorizontalRange();
    const auto rowsReached = juce::Range<int> (floorPixel (std::min (span.getY(), levelY)),
                                               ceilPixel (std::max (span.getBottom(), levelY)));
    const auto area = writableArea (target).getIntersection ({ spanColumns.getStart(), rowsReached.getStart(),
                                                               spanColumns.getLength(), rowsReached.getLength() });
    if (area.isEmpty())
        return;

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
                fillRows<decltype (pixelType)> (target.pixels, area, part, columns.data(), colours, filled);
    });
}
} // namespace

void stroke (Target& target, const juce::Path& path, float width, juce::Colour colour)
{
    strokePieces (target, path, width, colour, [&] (auto&& draw) {
        forEachSegment (path, target.toPixels, [&] (Point a, Point b) { draw ({ a, b }); });
    });
}

void strokeDashed (Target& target, const juce::Path& path, float width, const float* dashes, int numDashes,
                   juce::Colour colour)
{
    float pattern = 0.0f;
    for (int i = 0; i < numDashes; ++i)
        pattern += std::max (0.0f, dashes[i]);
    if (pattern <= 0.0f) // a pattern without length leaves no gaps
        return stroke (target, path, width, colour);

    strokePieces (target, path, width, colour, [&] (auto&& draw) {
        // A piece is drawn once the next one shows whether the line ends with it.
        std::optional<Piece> held;
        const auto hold = [&] (const Piece& piece) {
            if (held)
                draw (*held);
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
            draw (*held);
        }
    });
}

void fillToLevel (Target& target, const juce::Path& path, float level, juce::Colour atTop, float topY,
                  juce::Colour atBottom, float bottomY)
{
    fillColumns (target, path, level, atTop, topY, atBottom, bottomY, nullptr);
}

void fillToLevel (Target& target, const juce::Path& path, float level, juce::Colour atTop, float topY,
                  juce::Colour atBottom, float bottomY, const juce::Image::BitmapData& filled)
{
    jassert (filled.pixelFormat == target.pixels.pixelFormat && filled.width == target.pixels.width
             && filled.height == target.pixels.height);
    fillColumns (target, path, level, atTop, topY, atBottom, bottomY, &filled);
}

} // namespace ui::raster
