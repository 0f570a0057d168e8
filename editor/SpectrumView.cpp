#include "editor/SpectrumView.h"

#include "views/RowHelpers.h"
#include "processor/Clock.h"
#include "processor/engine/DipResponse.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Panels.h"
#include "ui/PolylineRaster.h"
#include "ui/UnseenMoves.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour kCut { 0xffff6b6b };
const juce::Colour kAboveInk = ui::whiteAt (0xd9);

using Bands = std::array<float, ql::kNumBands>;

constexpr double kLowestHz = 30.0;
constexpr double kSpan = 600.0; // 30 Hz to 18 kHz
constexpr int kBandPathPoints = 160;
constexpr int kCutPoints = SpectrumView::kCutPoints;
constexpr double kGridHz[] { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0 };

// What a band of a silent copy reads: below the plot's floor.
constexpr float kSilenceDb = -120.0f;

// Below this the drawn cut is too shallow to show or to report.
constexpr double kVisibleCutDb = 0.05;

using CutCurve = std::array<double, kCutPoints>;

// Point i of n spread evenly over the plot's log frequency axis.
double pointHz (int i, int n)
{
    return kLowestHz * std::pow (kSpan, (double) i / (double) (n - 1));
}

// Frequency across; level up from the floor, or cut depth down from the top.
struct Axes
{
    juce::Rectangle<float> plot;

    float x (double hz) const
    {
        return plot.getX() + plot.getWidth() * (float) (std::log (hz / kLowestHz) / std::log (kSpan));
    }

    static constexpr double kFloorDb = -78.0, kTopDb = -6.0;

    float levelY (double db) const
    {
        return plot.getBottom() - (float) ((juce::jlimit (kFloorDb, kTopDb, db) - kFloorDb) / (kTopDb - kFloorDb)) * plot.getHeight();
    }

    // 12 dB reaches 0.42 of the way down, so the deepest cuts leave the
    // spectra below them in view.
    float cutY (double depth) const
    {
        return plot.getY() + 2.0f + (float) juce::jlimit (0.0, 14.0, depth) * (0.42f * plot.getHeight() / 12.0f);
    }
};

// Where each point of a band curve stands: across the axis, and between
// which band centres it reads. The same for every view and every frame.
struct BandPoint
{
    float across;   // 0 at the lowest frequency, 1 at the highest
    size_t lower, upper;
    double frac;
    int piece;      // the stretch between two band centres (or beyond the end ones) it lies on
};

const std::array<BandPoint, kBandPathPoints>& bandPoints()
{
    static const auto points = [] {
        std::array<BandPoint, kBandPathPoints> table {};
        for (int i = 0; i < kBandPathPoints; ++i)
        {
            const auto hz = pointHz (i, kBandPathPoints);
            const auto p = (ql::kNumBands - 1) * std::log (hz / 40.0) / std::log (400.0);
            const auto lower = juce::jlimit (0, ql::kNumBands - 1, (int) std::floor (p));
            const auto upper = juce::jlimit (0, ql::kNumBands - 2, (int) std::floor (p)) + 1;
            table[(size_t) i] = { (float) (std::log (hz / kLowestHz) / std::log (kSpan)), (size_t) lower, (size_t) upper,
                                  juce::jlimit (0.0, 1.0, p - lower), juce::jlimit (-1, ql::kNumBands - 1, (int) std::floor (p)) };
        }
        return table;
    }();
    return points;
}

void addPoint (juce::Path& line, bool first, juce::Point<float> p)
{
    if (first)
        line.startNewSubPath (p);
    else
        line.lineTo (p);
}

// Band values read between the band centres, as a line, into a path whose
// storage is kept. Between two band centres the line runs straight (the
// frequency axis and the band grid are both logarithmic) until the plot's
// edge stops it: only the points where it may bend are kept, so the strokes
// go over a few long segments instead of many short ones.
void bandPath (juce::Path& path, const Bands& b, const Axes& axes)
{
    std::array<double, kBandPathPoints> db {};
    std::array<int, kBandPathPoints> stretch {};
    for (size_t i = 0; i < (size_t) kBandPathPoints; ++i)
    {
        const auto& point = bandPoints()[i];
        db[i] = b[point.lower] + (b[point.upper] - b[point.lower]) * point.frac;
        const auto edge = db[i] < Axes::kFloorDb ? 0 : db[i] > Axes::kTopDb ? 2 : 1;
        stretch[i] = point.piece * 3 + edge;
    }

    path.clear();
    for (size_t i = 0; i < (size_t) kBandPathPoints; ++i)
    {
        const auto inside = i > 0 && i + 1 < (size_t) kBandPathPoints && stretch[i - 1] == stretch[i]
                         && stretch[i + 1] == stretch[i];
        if (! inside)
            addPoint (path, i == 0, { axes.plot.getX() + axes.plot.getWidth() * bandPoints()[i].across, axes.levelY (db[i]) });
    }
}

// Each band keeps the level it is drawn at until a point of the line that it
// places would move by an unseen amount or more; `whole` takes every level.
void holdBands (Bands& shown, const Bands& now, const Axes& axes, bool whole)
{
    if (whole)
    {
        shown = now;
        return;
    }
    std::array<bool, ql::kNumBands> moves {};
    for (const auto& point : bandPoints())
    {
        const auto at = [&point] (const Bands& b) { return b[point.lower] + (b[point.upper] - b[point.lower]) * point.frac; };
        if (! (std::abs (axes.levelY (at (now)) - axes.levelY (at (shown))) < ui::kUnseenMove))
            moves[point.lower] = moves[point.upper] = true;
    }
    for (size_t k = 0; k < shown.size(); ++k)
        if (moves[k])
            shown[k] = now[k];
}

// Each cut point's distance from each band centre, as the bell reads it.
const std::array<std::array<double, ql::kNumBands>, kCutPoints>& cutDistances()
{
    static const auto table = [] {
        std::array<std::array<double, ql::kNumBands>, kCutPoints> r {};
        for (int i = 0; i < kCutPoints; ++i)
        {
            const auto hz = pointHz (i, kCutPoints);
            for (int k = 0; k < ql::kNumBands; ++k)
            {
                const auto fc = ql::bandCentreHz (k);
                r[(size_t) i][(size_t) k] = hz / fc - fc / hz;
            }
        }
        return r;
    }();
    return table;
}

const std::array<float, kCutPoints>& cutAcross()
{
    static const auto table = [] {
        std::array<float, kCutPoints> across {};
        for (int i = 0; i < kCutPoints; ++i)
            across[(size_t) i] = (float) (std::log (pointHz (i, kCutPoints) / kLowestHz) / std::log (kSpan));
        return across;
    }();
    return table;
}

// The whole-track duck plus every band's dip, each as the bell the engine estimates it by.
CutCurve cutCurve (const Bands& cut, float giveWayDb, double focus)
{
    const auto q = ql::dipQ (focus);
    const auto& distances = cutDistances();
    CutCurve depth {};
    for (size_t i = 0; i < (size_t) kCutPoints; ++i)
    {
        double sum = giveWayDb;
        for (size_t k = 0; k < (size_t) ql::kNumBands; ++k)
        {
            const double dip = cut[k];
            if (dip < ql::kMinDipDb)
                continue;
            const auto r = distances[i][k];
            sum += dip / (1.0 + q * q * r * r);
        }
        depth[i] = sum;
    }
    return depth;
}

double maxDepthOf (const CutCurve& depth)
{
    return std::max (0.0, *std::max_element (depth.begin(), depth.end()));
}

void paintGrid (juce::Graphics& g, const Axes& axes)
{
    const auto& plot = axes.plot;
    g.setFont (ui::uiFont (9.0f, true));
    for (const auto hz : kGridHz)
    {
        const auto x = axes.x (hz);
        if (plot.getHeight() > 0.0f)
        {
            g.setColour (ui::colours::border.withAlpha ((juce::uint8) 0x73));
            g.fillRect (juce::Rectangle<float> ((float) (int) x, plot.getY(), 1.0f, plot.getHeight()));
        }

        const auto label = hz >= 1000.0 ? juce::String ((int) (hz / 1000.0)) + "k" : juce::String ((int) hz);
        g.setColour (ui::colours::dim.withAlpha ((juce::uint8) 0xa6));
        g.drawText (label, juce::Rectangle<float> (x - 16.0f, plot.getBottom() + 2.0f, 32.0f, 12.0f),
                    juce::Justification::centred, true);
    }
}

// Darkens the plot below the Low limit and above the High limit.
void paintLimits (juce::Graphics& g, const Axes& axes, double lowHz, double highHz)
{
    const auto& plot = axes.plot;
    const auto lowX = std::max (axes.x (lowHz), plot.getX());
    const auto highX = std::min (axes.x (highHz), plot.getRight());
    g.setColour (ui::blackAt (0x59));
    g.fillRect (plot.withRight (lowX));
    g.fillRect (plot.withLeft (highX));
}

// The curves are drawn straight into the frame's pixels: JUCE's path
// fills would build an edge table for every area and stroke.
// This track's area, from its line down to the plot's floor; copied from
// `filled` where that holds the area filled whole.
void fillOwn (ui::raster::Target& t, const Axes& axes, const juce::Path& line, float level, juce::Colour c,
              const juce::Image::BitmapData* filled)
{
    const auto& plot = axes.plot;
    const auto top = c.withAlpha ((juce::uint8) 0x59), bottom = c.withAlpha ((juce::uint8) 0x0a);
    if (filled != nullptr)
        ui::raster::fillToLevel (t, line, level, top, plot.getY(), bottom, plot.getBottom(), *filled);
    else
        ui::raster::fillToLevel (t, line, level, top, plot.getY(), bottom, plot.getBottom());
}

void paintOwn (ui::raster::Target& t, const Axes& axes, const juce::Path& line, juce::Colour c,
               const juce::Image::BitmapData& filled)
{
    fillOwn (t, axes, line, axes.plot.getBottom(), c, &filled);
    ui::raster::stroke (t, line, 1.4f, c.withAlpha ((juce::uint8) 0xcc));
}

void paintAbove (ui::raster::Target& t, const juce::Path& line)
{
    const float dashes[] { 5.0f, 3.0f };
    ui::raster::strokeDashed (t, line, 1.6f, dashes, 2, kAboveInk);
}

// The cut points' rows: between them the line runs straight.
using CutRows = std::array<float, kCutPoints>;

CutRows cutRows (const Axes& axes, const CutCurve& depth)
{
    CutRows rows {};
    for (size_t i = 0; i < (size_t) kCutPoints; ++i)
        rows[i] = axes.cutY (depth[i]);
    return rows;
}

// The cut's points are held in blocks of this many, between anchors.
constexpr size_t kCutBlock = 8;

// The cut's line through its points' rows, or nothing while the cut is too shallow to show.
void cutLine (juce::Path& line, const Axes& axes, const CutRows& rows, bool shown)
{
    line.clear();
    if (! shown)
        return;

    std::array<juce::Point<float>, kCutPoints> points;
    for (size_t i = 0; i < (size_t) kCutPoints; ++i)
        points[i] = { axes.plot.getX() + axes.plot.getWidth() * cutAcross()[i], rows[i] };

    // Where the cut is shallow or gently bent, many points lie on one
    // straight line: a segment runs on from the last point kept while every
    // point it passes stays within 0.06 of a unit of it (far less than its
    // smoothing shows); fewer joints are cheaper to stroke. Every block's
    // anchors are kept, so a block's segments hang on its own points alone.
    constexpr float kTolerance = 0.06f;
    const auto passesNear = [&points] (size_t from, size_t to) {
        // The points run left to right, so the distance to the chord's line is the one to the chord.
        const auto d = points[to] - points[from];
        const auto reach = kTolerance * d.getDistanceFromOrigin();
        for (auto k = from + 1; k < to; ++k)
        {
            const auto p = points[k] - points[from];
            if (std::abs (d.x * p.y - d.y * p.x) > reach)
                return false;
        }
        return true;
    };

    addPoint (line, true, points[0]);
    size_t kept = 0;
    for (size_t i = 1; i + 1 < (size_t) kCutPoints; ++i)
        if (i % kCutBlock == 0 || ! passesNear (kept, i + 1))
        {
            addPoint (line, false, points[i]);
            kept = i;
        }
    addPoint (line, false, points[(size_t) kCutPoints - 1]);
}

void paintCut (ui::raster::Target& t, const Axes& axes, const juce::Path& line)
{
    const auto& plot = axes.plot;
    const auto top = plot.getY() + 2.0f;

    if (! line.isEmpty())
    {
        const auto area = kCut.withAlpha ((juce::uint8) 0x38);
        ui::raster::fillToLevel (t, line, top, area, top, area, plot.getBottom());
        ui::raster::stroke (t, line, 2.0f, kCut);
    }

    // The 0 dB line of the cut axis: the row of pixels at the top, filled
    // from a flat line along its lower edge.
    const auto row = std::floor (top);
    juce::Path edge;
    edge.startNewSubPath (plot.getX(), row + 1.0f);
    edge.lineTo (plot.getRight(), row + 1.0f);
    const auto zero = kCut.withAlpha ((juce::uint8) 0x59);
    ui::raster::fillToLevel (t, edge, row, zero, row, zero, row + 1.0f);
}

// One legend item taken from the left of what is left of the strip: a swatch
// box, a gap and the caption; returns the swatch box.
juce::Rectangle<float> legendItem (juce::Graphics& g, juce::Rectangle<float>& strip, const juce::String& text)
{
    const auto swatch = strip.removeFromLeft (18.0f);
    strip.removeFromLeft (6.0f);
    const auto box = strip.removeFromLeft (ui::textWidth (g.getCurrentFont(), text) + 18.0f);
    g.setColour (ui::colours::dim);
    g.drawText (text, box, juce::Justification::centredLeft, true);
    return swatch;
}

void paintBar (juce::Graphics& g, juce::Rectangle<float> swatch, juce::Colour c)
{
    g.setColour (c);
    g.fillRoundedRectangle (juce::Rectangle<float> (14.0f, 4.0f).withCentre (swatch.getCentre()), 2.0f);
}

void paintLegend (juce::Graphics& g, juce::Rectangle<float> strip, juce::Colour own, const juce::String& maskers)
{
    paintBar (g, legendItem (g, strip, "THIS TRACK"), own);

    const auto dashBox = legendItem (g, strip, maskers);
    g.setColour (kAboveInk);
    for (const auto dx : { 0.0f, 6.0f, 12.0f })
        g.fillRect (juce::Rectangle<float> (dashBox.getX() + dx, dashBox.getCentreY() - 1.0f, 4.0f, 2.0f));

    paintBar (g, legendItem (g, strip, "CUT"), kCut);
}
} // namespace

SpectrumView::SpectrumView (PriorityProcessor& p) : proc (p)
{
    // The display window covers every pixel, so nothing behind it need be drawn.
    setOpaque (true);
}

SpectrumView::~SpectrumView() = default;

SpectrumView::TextInputs SpectrumView::TextInputs::of (qlui::GiveWayRole role, int maskerCount, double maxDepth)
{
    return { role, maskerCount, maxDepth > kVisibleCutDb, std::llround (maxDepth * 10.0) };
}

SpectrumView::Status SpectrumView::status (qlui::GiveWayRole role, int maskerCount, double maxDepth)
{
    return status (TextInputs::of (role, maskerCount, maxDepth));
}

SpectrumView::Status SpectrumView::status (const TextInputs& in)
{
    using Role = qlui::GiveWayRole;
    const auto role = in.role;
    const auto maskerCount = in.maskerCount;
    const auto cutting = in.cutting;
    const auto colour = cutting ? kCut : ui::colours::dim;
    const auto depth = "  -" + juce::String (in.depthTenths / 10) + "." + juce::String (in.depthTenths % 10) + " dB";

    if (role == Role::leads)
        return { "PRIORITY 1 NEVER GIVES WAY", colour };
    if (maskerCount == 0)
        return { role == Role::chosenTracks ? "NO CHOSEN TRACK IS PLAYING" : "NOTHING ABOVE IS PLAYING", colour };
    if (! cutting)
        return { "NO COLLISIONS", colour };
    if (role == Role::chosenTracks)
        return { "GIVING WAY TO " + juce::String (maskerCount) + (maskerCount == 1 ? " CHOSEN TRACK" : " CHOSEN TRACKS")
                     + depth,
                 colour };
    return { "GIVING WAY" + depth, colour };
}

juce::String SpectrumView::maskerText (qlui::GiveWayRole role, int maskerCount)
{
    const juce::String who (role == qlui::GiveWayRole::chosenTracks ? "CHOSEN TRACKS" : "HIGHER PRIORITY");
    return maskerCount > 0 ? who + " (" + juce::String (maskerCount) + ")" : who;
}

SpectrumView::Reading SpectrumView::read() const
{
    Reading r {};
    if (ql::Clock::nowMs() - proc.meterBlockMs.load() >= ql::kPlayingWindowMs)
    {
        r.own.fill (kSilenceDb);
        r.above.fill (kSilenceDb);
        return r;
    }

    for (size_t i = 0; i < r.own.size(); ++i)
    {
        r.own[i] = proc.meterBandDb[i].load();
        r.above[i] = proc.meterMaskerDb[i].load();
        r.cut[i] = proc.meterCutDb[i].load();
    }
    r.duckDb = proc.meterDuckDb.load();
    r.maskerCount = proc.meterMaskerCount.load();
    return r;
}

SpectrumView::Status SpectrumView::currentStatus() const
{
    const auto params = proc.currentParams();
    return status (qlui::giveWayRole (params.rank, params.targetCount), read().maskerCount,
                   maxDepthOf (cutCurve (cut, giveWayDb, params.focus)));
}

// The first paint shows the meters as they are; later ones glide toward them.
void SpectrumView::smooth (const Reading& reading)
{
    const auto k = primed ? 0.35f : 1.0f;
    for (size_t i = 0; i < own.size(); ++i)
    {
        own[i] += (reading.own[i] - own[i]) * k;
        above[i] += (reading.above[i] - above[i]) * k;
        cut[i] += (reading.cut[i] - cut[i]) * k;
    }
    giveWayDb += (reading.duckDb - giveWayDb) * k;
    primed = true;
}

namespace
{
// Joins the first `count` boxes two by two while any two meet; returns how many are left.
template <size_t size, class Meet>
size_t joinWhereTheyMeet (std::array<juce::Rectangle<int>, size>& boxes, size_t count, Meet&& meet)
{
    for (auto joined = true; joined;)
    {
        joined = false;
        for (size_t i = 0; i < count && ! joined; ++i)
            for (size_t j = i + 1; j < count && ! joined; ++j)
                if (meet (boxes[i], boxes[j]))
                {
                    boxes[i] = boxes[i].getUnion (boxes[j]);
                    boxes[j] = boxes[--count];
                    joined = true;
                }
    }
    return count;
}
} // namespace

bool SpectrumView::Drawn::sameFrame (const Drawn& o) const
{
    return bounds == o.bounds && lowHz == o.lowHz && highHz == o.highHz && colour == o.colour
        && cutLine.isEmpty() == o.cutLine.isEmpty();
}

void SpectrumView::changedPixels (const Drawn& before, const Drawn& after, juce::RectangleList<int>& changed)
{
    changed.clear();
    if (! before.sameFrame (after))
    {
        changed.add (after.bounds);
        return;
    }

    const std::pair<const ui::CurveExtent*, const ui::CurveExtent*> moved[] {
        { before.ownLine != after.ownLine ? &before.ownExtent : nullptr, &after.ownExtent },
        { before.aboveLine != after.aboveLine ? &before.aboveExtent : nullptr, &after.aboveExtent },
        { before.cutLine != after.cutLine ? &before.cutExtent : nullptr, &after.cutExtent }
    };

    // Strip by strip, the boxes of the curves that moved, those that
    // overlap joined: a few rectangles that never overlap, so that the
    // screen's list of areas stays short.
    for (int s = 0; s < ui::CurveExtent::kStrips; ++s)
    {
        std::array<juce::Rectangle<int>, 3> boxes;
        size_t count = 0;
        for (const auto& [old, now] : moved)
            if (old != nullptr)
                if (const auto box = ui::CurveExtent::changeInStrip (*old, *now, s); ! box.isEmpty())
                    boxes[count++] = box;

        count = joinWhereTheyMeet (boxes, count, [] (auto a, auto b) { return a.intersects (b); });

        for (size_t i = 0; i < count; ++i)
            changed.addWithoutMerging (boxes[i].getIntersection (after.bounds));
    }
}

void SpectrumView::changedArea (const Drawn& before, const Drawn& after, juce::RectangleList<int>& changed,
                                juce::RectangleList<int>& columns)
{
    columns.clear();
    if (! before.sameFrame (after))
    {
        columns.add (after.bounds);
        return;
    }

    changedPixels (before, after, changed);

    // Every fill pays for each rectangle of the clip, and the screen clears
    // and copies out each one on its own: join the boxes into a few columns,
    // and in each column those whose rows meet, so that the rows between
    // curves far apart stay out.
    constexpr int kColumns = 6;
    const auto& all = after.bounds;
    for (int c = 0; c < kColumns; ++c)
    {
        const auto left = all.getX() + all.getWidth() * c / kColumns;
        const auto column = all.withLeft (left).withRight (all.getX() + all.getWidth() * (c + 1) / kColumns);
        std::array<juce::Rectangle<int>, 3 * ui::CurveExtent::kStrips> boxes;
        size_t count = 0;
        for (const auto& r : changed)
            if (const auto part = r.getIntersection (column); ! part.isEmpty() && count < boxes.size())
                boxes[count++] = part;
        const auto rowsMeet = [] (auto a, auto b) { return a.getY() <= b.getBottom() && b.getY() <= a.getBottom(); };
        count = joinWhereTheyMeet (boxes, count, rowsMeet);
        for (size_t i = 0; i < count; ++i)
            columns.addWithoutMerging (boxes[i]);
    }
}

juce::Rectangle<int> SpectrumView::textStrip() const
{
    return getLocalBounds().reduced (16, 12).removeFromTop (16);
}

namespace
{
// The plot of a view of a size: below the text strip, above the labels.
Axes axesOf (juce::Rectangle<int> bounds)
{
    auto area = bounds.reduced (16, 12);
    area.removeFromTop (16);
    area.removeFromTop (6);
    area.removeFromBottom (14);
    return { area.toFloat() };
}
} // namespace

void SpectrumView::step()
{
    const auto axes = axesOf (getLocalBounds());
    const auto params = proc.currentParams();
    const auto reading = read();
    smooth (reading);
    const auto role = qlui::giveWayRole (params.rank, params.targetCount);
    const auto depth = cutCurve (cut, giveWayDb, params.focus);
    const auto maxDepth = maxDepthOf (depth);

    // Past any pixel a stroke inks: half the widest line (1), the half pixel
    // of its smoothing, half a pixel more at a dash's square end, and a pixel
    // to spare.
    constexpr float kStrokeReach = 3.0f;
    next.bounds = getLocalBounds();
    next.lowHz = params.lowHz;
    next.highHz = params.highHz;
    next.colour = qlui::rankColour (params.rank);
    next.maskerCount = reading.maskerCount;

    // Unseen moves are not drawn: only what moves by a quarter pixel or
    // more. The first step, and the first on a new plot, take every value.
    const auto whole = heldPlot != axes.plot;
    heldPlot = axes.plot;
    const auto cutShown = maxDepth > kVisibleCutDb;
    holdBands (shownOwn, own, axes, whole);
    holdBands (shownAbove, above, axes, whole || next.maskerCount == 0);
    const auto rows = cutRows (axes, depth);
    if (whole || ! cutShown)
        shownCutRows = rows;
    else
        ui::holdInBlocks (shownCutRows.data(), rows.data(), rows.size(), kCutBlock);

    bandPath (next.ownLine, shownOwn, axes);
    if (next.maskerCount > 0)
        bandPath (next.aboveLine, shownAbove, axes);
    else
        next.aboveLine.clear();
    cutLine (next.cutLine, axes, shownCutRows, cutShown);
    next.ownExtent.measure (axes.plot, next.ownLine, kStrokeReach);
    next.aboveExtent.measure (axes.plot, next.aboveLine, kStrokeReach);
    next.cutExtent.measure (axes.plot, next.cutLine, kStrokeReach);

    // The texts change far more seldom than the curves.
    const auto inputs = TextInputs::of (role, next.maskerCount, maxDepth);
    if (! textInputs.has_value() || ! (inputs == *textInputs))
    {
        textInputs = inputs;
        maskersMade = maskerText (role, next.maskerCount);
        statusMade = status (inputs);
    }
    next.maskers = maskersMade;
    next.shown = statusMade;
    changedArea (drawn, next, changedScratch, nextChanged);
    stepped = true;
}

void SpectrumView::update()
{
    step();

    auto& area = toRepaint;
    area.clear();
    for (const auto& r : nextChanged)
        area.addWithoutMerging (r);
    if (next.maskers != drawn.maskers || next.colour != drawn.colour)
    {
        area.add (textStrip());
    }
    else if (next.shown.text != drawn.shown.text || next.shown.colour != drawn.shown.colour)
    {
        // The status stands at the strip's right end.
        const auto font = ui::uiFont (10.0f, true);
        const auto width = juce::jmax (ui::textWidth (font, next.shown.text), ui::textWidth (font, drawn.shown.text));
        const auto strip = textStrip();
        area.add (strip.withLeft (strip.getRight() - (int) width - 2));
    }

    // What an earlier paint did not reach is still to be drawn.
    area.add (unpainted);
    area.add (mayBeStale);
    mayBeStale.clear();
    unpainted.swapWith (area);
    for (const auto& r : unpainted)
        repaint (r);
}

// The frame's backdrop with this track's area filled everywhere, made
// again when the backdrop or the colour changes: most of the area under the
// line is copied from it instead of blended on every repaint.
const juce::Image& SpectrumView::backdropFilled (const juce::AffineTransform& toPixels)
{
    if (filledVersion != frame.backdropVersion() || filledColour != next.colour)
    {
        filledVersion = frame.backdropVersion();
        filledColour = next.colour;
        filledBackdrop = frame.backdrop().createCopy();
        juce::Image::BitmapData pixels (filledBackdrop, juce::Image::BitmapData::readWrite);
        const juce::RectangleList<int> all (filledBackdrop.getBounds());
        ui::raster::Target target { pixels, all, toPixels };
        juce::Path top;
        top.startNewSubPath (0.0f, 0.0f);
        top.lineTo ((float) getWidth(), 0.0f);
        fillOwn (target, axesOf (getLocalBounds()), top, (float) getHeight(), filledColour, nullptr);
    }
    return filledBackdrop;
}

void SpectrumView::paint (juce::Graphics& g)
{
    // A whole paint that no step came before (the window shown, a test's
    // picture) takes its own; the screen may still show the step before
    // where the clip did not reach, so the next update repaints that too.
    // A part uncovered shows the frame as it is.
    if (next.bounds != getLocalBounds() || (! stepped && g.getClipBounds().contains (getLocalBounds())))
    {
        step();
        if (drawn.bounds == next.bounds)
            mayBeStale.add (nextChanged);
    }
    else if (! stepped)
    {
        next = drawn;
        nextChanged.clear();
    }
    stepped = false;

    const auto axes = axesOf (getLocalBounds());
    const auto strip = textStrip().toFloat();
    const auto maskerCount = next.maskerCount;

    // With audio playing the curves move on every repaint, but by little:
    // only the strips around the old and the new curves are drawn again.
    // The legend and the status line go over the frame, as text.
    // The window, its grid and the limits change only with the size and the limits.
    const auto paintBackdrop = [this, axes] (juce::Graphics& b) {
        ui::paintLedWindow (b, getLocalBounds().toFloat());
        paintGrid (b, axes);
        paintLimits (b, axes, next.lowHz, next.highHz);
    };
    if (next.lowHz != backdropLowHz || next.highHz != backdropHighHz)
    {
        backdropLowHz = next.lowHz;
        backdropHighHz = next.highHz;
        ++backdropKey;
    }
    frame.draw (g, getLocalBounds(), nextChanged, unpainted, backdropKey, paintBackdrop, {},
                [this, &axes, maskerCount] (juce::Image::BitmapData& pixels, const juce::RectangleList<int>& areas,
                                            const juce::AffineTransform& toPixels) {
                    ui::raster::Target target { pixels, areas, toPixels };
                    const juce::Image::BitmapData filled (backdropFilled (toPixels), juce::Image::BitmapData::readOnly);
                    paintOwn (target, axes, next.ownLine, next.colour, filled);
                    if (maskerCount > 0)
                        paintAbove (target, next.aboveLine);
                    paintCut (target, axes, next.cutLine);
                });
    // The next step fills the older paths again, keeping their storage.
    std::swap (drawn, next);

    if (g.getClipBounds().contains (unpainted.getBounds()))
        unpainted.clear();

    // Glyphs pay for every rectangle of the clip: only the strip's count.
    const juce::Graphics::ScopedSaveState saved (g);
    if (! g.reduceClipRegion (strip.getSmallestIntegerContainer()))
        return;

    g.setFont (ui::uiFont (10.0f, true));
    paintLegend (g, strip, drawn.colour, drawn.maskers);
    g.setColour (drawn.shown.colour);
    g.drawText (drawn.shown.text, strip, juce::Justification::centredRight, true);
}
