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
    }

    template <class Pixel>
    forcedinline void blend (juce::uint8* at, juce::uint32 level) const
    {
        reinterpret_cast<Pixel*> (at)->blend (colours[level]);
    }

private:
    juce::PixelARGB colours[256];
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
    // How far from the piece a pixel centre takes some ink, and the
    // piece's rise in y per length along it (none if level).
    float inkRadius, risePerLength = 0.0f;

    ColumnLine (const Piece& p, float halfWidthInPixels)
        : Line (p, halfWidthInPixels), peak (halfWidth * perRamp + 0.5f), peakLevel (peak * 255.0f + 0.5f),
          inkRadius (halfWidth + 0.5f / perRamp)
    {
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
        const auto startCut = piece.squareStart ? 0.5f : 0.0f, endCut = piece.squareEnd ? 0.5f : 0.0f;
        auto all = besideAt (x, -startCut, length + endCut);
        for (const auto& end : { piece.a - dir * startCut, piece.b + dir * endCut })
            if (const auto dx = x - end.x; dx * dx < inkRadius * inkRadius)
            {
                const auto h = std::sqrt (inkRadius * inkRadius - dx * dx);
                all = all.isEmpty() ? juce::Range<float> (end.y - h, end.y + h)
                                    : all.getUnionWith ({ end.y - h, end.y + h });
            }
        return { all, besideAt (x, startCut, length - endCut) };
    }

    // The span of y through x within reach across the piece, between two
    // distances along it.
    juce::Range<float> besideAt (float x, float from, float to) const
    {
        const auto& a = piece.a;
        if (from >= to)
            return {};
        if (dir.x <= 0.0f) // upright
        {
            if (std::abs (x - a.x) >= inkRadius)
                return {};
            const auto y0 = a.y + from * dir.y, y1 = a.y + to * dir.y;
            return { std::min (y0, y1), std::max (y0, y1) };
        }
        const auto y = yAt (x), across = inkRadius / dir.x;
        auto lo = y - across, hi = y + across;
        const auto alongAtY = (x - a.x) * dir.x;
        if (dir.y != 0.0f)
        {
            const auto y0 = a.y + (from - alongAtY) * risePerLength, y1 = a.y + (to - alongAtY) * risePerLength;
            lo = std::max (lo, std::min (y0, y1));
            hi = std::min (hi, std::max (y0, y1));
        }
        else if (alongAtY < from || alongAtY > to)
        {
            return {};
        }
        return lo < hi ? juce::Range<float> (lo, hi) : juce::Range<float>();
    }

    bool isInsideAt (float x) const { return x >= insideFrom && x <= insideTo; }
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
        size_t first = 0;
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto centre = (float) x + 0.5f;
            while (first < lines.size() && std::max (lines[first].piece.a.x, lines[first].piece.b.x) + window < centre)
                ++first;
            auto last = first;
            while (last < lines.size() && lines[last].piece.a.x - window <= centre)
                ++last;
            if (last == first)
                continue;
            if (last == first + 1 && lines[first].isInsideAt (centre))
            {
                // The columns up to the piece's end or the next piece's reach.
                auto end = std::min (area.getRight(), floorPixel (lines[first].insideTo - 0.5f) + 1);
                if (last < lines.size())
                    end = std::min (end, ceilPixel (lines[last].piece.a.x - window - 0.5f));
                end = std::max (end, x + 1);
                drawAlone<Pixel> (lines[first], x, end, colours);
                x = end - 1;
                continue;
            }
            auto top = area.getBottom(), bottom = area.getY() - 1;
            for (auto i = first; i < last; ++i)
            {
                if (lines[i].hasSquareEnd())
                    gather<true> (lines[i], centre, top, bottom);
                else
                    gather<false> (lines[i], centre, top, bottom);
            }
            if (top > bottom)
                continue;
            for (const auto& clipped : target.clip)
            {
                if (x < clipped.getX() || x >= clipped.getRight())
                    continue;
                const auto from = std::max (top, clipped.getY()), to = std::min (bottom, clipped.getBottom() - 1);
                auto* at = from <= to ? target.pixels.getPixelPointer (x, from) : nullptr;
                for (int y = from; y <= to; ++y, at += target.pixels.lineStride)
                    colours.blend<Pixel> (at, coverageLevel (column[(size_t) (y - area.getY())]));
            }
            std::fill (column.begin() + (top - area.getY()), column.begin() + (bottom - area.getY() + 1), 0.0f);
        }
    }

    // Columns only one piece reaches, away from its ends: down each column
    // the coverage falls off linearly from the line's y, and each pixel
    // blends as it is reached.
    template <class Pixel>
    void drawAlone (const ColumnLine& line, int left, int right, const LevelColours& colours)
    {
        auto* const data = target.pixels.data;
        const auto lineStride = (size_t) target.pixels.lineStride, pixelStride = (size_t) target.pixels.pixelStride;
        for (const auto& clipped : target.clip)
        {
            const auto x0 = std::max (left, clipped.getX()), x1 = std::min (right, clipped.getRight());
            const auto top = std::max (area.getY(), clipped.getY());
            const auto bottom = std::min (area.getBottom(), clipped.getBottom()) - 1;
            for (int x = x0; x < x1; ++x)
            {
                const auto y = line.yAt ((float) x + 0.5f);
                const auto from = std::max (top, ceilPixel (y - line.runHalf - 0.5f));
                const auto to = std::min (bottom, floorPixel (y + line.runHalf - 0.5f));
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
    void gather (const ColumnLine& line, float centre, int& top, int& bottom)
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
        auto* cell = column.data() + (firstRow - area.getY());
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

// The full rows row by row, so that the writes run along the image's memory;
// then the one or two partly covered pixels of each column. The columns and
// the row colours are those of the area; `part` lies inside it.
// Full pixels are copied from `filled` where it is given.
template <class Pixel>
void fillRows (juce::Image::BitmapData& pixels, juce::Rectangle<int> area, juce::Rectangle<int> part,
               const FilledColumn* columns, const juce::PixelARGB* colours, const juce::Image::BitmapData* filled)
{
    const auto* partColumns = columns + (part.getX() - area.getX());
    for (int y = part.getY(); y < part.getBottom(); ++y)
    {
        auto* at = pixels.getPixelPointer (part.getX(), y);
        const auto* column = partColumns;
        if (filled != nullptr)
        {
            const auto* from = filled->getPixelPointer (part.getX(), y);
            for (int x = part.getX(); x < part.getRight(); ++x, ++column, at += pixels.pixelStride, from += pixels.pixelStride)
                if (y >= column->fullFirst && y < column->fullEnd)
                    *reinterpret_cast<Pixel*> (at) = *reinterpret_cast<const Pixel*> (from);
            continue;
        }
        const auto& colour = colours[y - area.getY()];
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
