/*
 * Draws the mix view's frequency plot and turns presses, drags, double-clicks and wheel turns on
 * it into EQ requests. paintPlotInside fills the well's inside straight into pixels: spectra are
 * stroked afresh on every paint, eased toward each band's level, while the other copies' curves
 * and the edited curve with its nodes live in an InkLayer that is redrawn only when its LayerLook
 * changes. paintPlot draws what lies around the well through Graphics and skips shapes lying
 * wholly inside it. Curves and their stroked outlines are cached per slot and rebuilt only when
 * their inputs change. Each request passes through requestEqOf, which clamps the value and refuses
 * copies no longer held.
 */
#include "mixview/MixView.h"

#include "processor/BandGrid.h"
#include "processor/EqDesign.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PolylineRaster.h"

#include <complex>
#include <optional>
#include <utility>

namespace
{
// Points are spaced logarithmically from 20 Hz to 20 kHz as 20·1000^(i/220): i = 0 gives 20 Hz, i
// = 110 about 632 Hz, i = 220 gives 20 kHz.
constexpr int kCurvePoints = 221;
constexpr double kUnpreparedRate = 48000.0;    // a copy not yet prepared is drawn at this rate
constexpr float kNodeRadius = 14.0f;    // a press closer than this picks the node
// Passed to geo.dbAt as the gain limit when a dragged node's height is read back as dB.
constexpr float kMaxDragGainDb = 18.0f;

// A cut band is active while its on switch is above one half; any other band while its gain is
// more than 0.05 dB from zero. Only the node's fill and label colour depend on it.
bool nodeIsActive (const MixView::EqArray& eq, int band)
{
    if (ql::isCutBand (band))
        return eq[(size_t) ql::onIdx (band)] > 0.5f;
    return std::abs (eq[(size_t) ql::gainIdx (band)]) > 0.05f;
}

// Spectra repaint in this many columns of the well: the screen's list of
// areas stays short, and each holds little more than the lines in it.
constexpr int kReachColumns = 6;
constexpr float kSpectrumReach = 2.0f;    // half the stroke, its round ends and the edge pixels they touch

// Curved joins and butt ends; outlineOf fills outlines built with this same stroke, so they match
// what strokePath would draw.
juce::PathStrokeType stroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::butt };
}
} // namespace

PlotGeometry MixView::plotGeometry() const
{
    return PlotGeometry (graphPanel);
}

// A cut band has no gain: its node sits at the centre line, shifted by 7.5% of the curve height
// while switched on, so on and off are told apart; other bands sit at their frequency and gain.
juce::Point<float> MixView::nodePos (const EqArray& eq, int b) const
{
    const auto geo = plotGeometry();

    if (ql::isCutBand (b))
    {
        const auto on = eq[(size_t) ql::onIdx (b)] > 0.5f;
        return { geo.x (eq[(size_t) ql::freqIdx (b)]), geo.centre + (on ? 0.075f * geo.curveHeight : 0.0f) };
    }

    return { geo.x (eq[(size_t) ql::freqIdx (b)]), geo.yEq (eq[(size_t) ql::gainIdx (b)]) };
}

// Picks the nearest of the seven nodes strictly closer than kNodeRadius, or -1 when none is or
// nothing is edited; on a tie the lower band wins, since only a strictly smaller distance replaces
// it.
int MixView::nodeAt (juce::Point<float> p) const
{
    if (editSlot < 0)
        return -1;

    const auto eq = proc.eqOf (editSlot);
    auto best = -1;
    auto bestDistance = kNodeRadius;

    for (int b = 0; b < 7; ++b)
    {
        const auto d = p.getDistanceFrom (nodePos (eq, b));
        if (d < bestDistance)
        {
            best = b;
            bestDistance = d;
        }
    }

    return best;
}

// Plots the EQ's magnitude: at each point every biquad's squared magnitude at z = e^(-jω) is
// multiplied in, and 10·log10 of the product is the dB gain; the 1e-30 floor keeps the log finite
// where a section has a zero.
juce::Path MixView::eqCurve (const EqArray& eq, double sampleRate) const
{
    ql::EqDesign design;
    design.build (eq, sampleRate);
    const auto geo = plotGeometry();
    juce::Path path;

    // Nothing above half the rate is played, so the curve ends there.
    const auto nyquist = 0.5 * sampleRate;

    for (int i = 0; i < kCurvePoints; ++i)
    {
        // The curve stops at the first point past Nyquist: at 32 kHz it ends near 16 kHz, short of
        // the plot's right edge.
        const auto f = 20.0 * std::pow (1000.0, (double) i / (kCurvePoints - 1));
        if (f > nyquist)
            break;

        const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * f / sampleRate);
        auto power = 1.0;

        for (int s = 0; s < design.count; ++s)
        {
            const auto& q = design.sections[(size_t) s];
            power *= std::norm ((q.b0 + q.b1 * z + q.b2 * z * z) / (1.0 + q.a1 * z + q.a2 * z * z));
        }

        const juce::Point<float> point { geo.x (f), geo.yEq (10.0 * std::log10 (power + 1.0e-30)) };
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    return path;
}

// An index outside the slots, or a copy whose rate is still 0, is drawn at kUnpreparedRate.
double MixView::curveRateOf (int slot) const
{
    const auto rate = slot >= 0 && slot < ql::kNumSlots ? slotAt (slot).sampleRate.load() : 0.0;
    return rate > 0.0 ? rate : kUnpreparedRate;
}

// Rebuilds the slot's path only when the EQ values, the rate or the panel bounds differ from the
// last build; a rebuild marks the outline stale, so outlineOf strokes again.
const juce::Path& MixView::curveOf (int slot, const EqArray& eq)
{
    auto& curve = curves[(size_t) slot];
    const auto rate = curveRateOf (slot);
    if (! curve.drawn || curve.eq != eq || curve.rate != rate || curve.panel != graphPanel)
    {
        curve.path = eqCurve (eq, rate);
        curve.eq = eq;
        curve.rate = rate;
        curve.panel = graphPanel;
        curve.drawn = true;
        curve.outlined = false;
    }
    return curve.path;
}

// curveOf runs first, so a rebuilt path has already cleared outlined; the outline also follows the
// stroke width and the physical pixel scale.
const juce::Path& MixView::outlineOf (int slot, const EqArray& eq, float width, float scale)
{
    const auto& path = curveOf (slot, eq);
    auto& curve = curves[(size_t) slot];
    if (! curve.outlined || curve.outlineWidth != width || curve.outlineScale != scale)
    {
        // As Graphics::strokePath makes it, so the picture is the same.
        curve.outline.clear();
        stroke (width).createStrokedPath (curve.outline, path, {}, scale);
        curve.outlineWidth = width;
        curve.outlineScale = scale;
        curve.outlined = true;
    }
    return curve.outline;
}

// Ticked copies other than the edited one, in list order, each with its EQ and the rate it is
// drawn at; the same list is painted and compared in LayerLook.
std::vector<MixView::ShownCurve> MixView::otherCurves (const std::vector<Row>& list) const
{
    std::vector<ShownCurve> result;
    for (const auto& row : list)
        if (ticked[row.slot] && row.slot != editSlot)
            result.push_back ({ row.slot, row.joinNumber, proc.eqOf (row.slot), curveRateOf (row.slot) });
    return result;
}



// Captures the ticked set's version, the edited copy and the other curves; paintPlotInside stores
// it in wellLookDrawn after each whole-frame paint.
MixView::WellLook MixView::wellLookNow (const std::vector<Row>& list) const
{
    return { ticked.version(), ql::copyAt (proc.getNetwork(), editSlot), otherCurves (list) };
}

// Fixes, for each shown spectrum, the level the next paint moves toward: the live band level while
// playing, -120 dB otherwise. The flag makes the next paintSpectra use these instead of reading
// the levels again, so it lands inside the area spectraReach computed from the same values.
void MixView::takeSpectraTargets (const std::vector<Row>& list)
{
    for (const auto& row : list)
    {
        if (! showsSpectrum (row))
            continue;

        const auto& bands = slotAt (row.slot).fastBandsDb;
        for (int k = 0; k < ql::kNumBands; ++k)
            spectraTargets[row.slot][k] = row.playing ? bands[(size_t) k].load() : -120.0f;
    }
    spectraTargetsTaken = true;
}

std::array<float, ql::kNumBands> MixView::bandCentresAcross() const
{
    const auto geo = plotGeometry();
    std::array<float, ql::kNumBands> xs {};
    for (int k = 0; k < ql::kNumBands; ++k)
        xs[(size_t) k] = geo.x (ql::bandCentreHz (k));
    return xs;
}

juce::RectangleList<int> MixView::spectraArea (const SpectraExtent& extent) const
{
    return extent.area (bandCentresAcross(), kSpectrumReach, plotWell.getBounds(), kReachColumns);
}

// The next step is 30% of the way toward the target, as paintSpectra takes it: shown -60 dB with
// target -40 dB lands at -54 dB.
juce::RectangleList<int> MixView::spectraReach (const std::vector<Row>& list) const
{
    // Where they were drawn, and where the next paint's step takes them.
    const auto geo = plotGeometry();
    auto reach = spectraDrawn;
    for (const auto& row : list)
    {
        if (! showsSpectrum (row))
            continue;

        const auto& shown = display[row.slot];
        for (int k = 0; k < ql::kNumBands; ++k)
            reach.add (k, geo.ySpec (shown[k] + 0.3f * (spectraTargets[row.slot][k] - shown[k])));
    }
    return spectraArea (reach);
}

void MixView::paintWellBackdrop (juce::Graphics& g)
{
    // Every pixel of the well's inside is the well's own colour under the
    // grid, which changes only with the plot's size.
    g.fillAll (ui::colours::well);
    paintGrid (g, plotGeometry());
}

// whole is true only when the areas cover the entire pixel buffer, and only then is wellLookDrawn
// refreshed.
void MixView::paintPlotInside (juce::Image::BitmapData& pixels, const juce::RectangleList<int>& areas,
                               const juce::AffineTransform& toPixels)
{
    const auto geo = plotGeometry();
    const auto list = rows();
    ui::raster::Target target { pixels, areas, toPixels };

    const auto whole = areas.containsRectangle ({ pixels.width, pixels.height });
    if (whole)
        wellLookDrawn = wellLookNow (list);

    // A tick's repaint reaches every spectrum drawn before: where this
    // paint draws them all again, only the new ones remain to be cleared.
    auto clearsAllDrawn = whole;
    // On a partial paint, the old lines are fully cleared only if every rectangle of the last
    // extent, taken to pixels and clipped to the buffer, lies inside the repainted areas;
    // otherwise the old extent is merged with the new one, so a later repaint still reaches its
    // leftovers.
    if (spectraTargetsTaken && ! clearsAllDrawn)
    {
        clearsAllDrawn = true;
        for (const auto& r : spectraArea (spectraDrawn))
            clearsAllDrawn = clearsAllDrawn
                             && areas.containsRectangle (r.toFloat().transformedBy (toPixels).getSmallestIntegerContainer()
                                                             .getIntersection ({ pixels.width, pixels.height }));
    }

    const auto drawn = paintSpectra (target, geo, list);
    if (clearsAllDrawn)
        spectraDrawn = drawn;
    else
        spectraDrawn.add (drawn);

    // The layer depends on the other curves, the rim, the pixel size and the transform; any change
    // redraws it. Inside the layer nothing is hidden, so every shape is drawn.
    const LayerLook look { otherCurves (list), rimNow(), { pixels.width, pixels.height }, toPixels };
    if (! (look == layerDrawn))
    {
        layer.redraw (look.size, toPixels, [this, &list, &geo] (juce::Graphics& l) {
            paintCurves (l, list, {});
            if (editSlot >= 0)
            {
                paintEditedCurve (l, geo, {});
                paintEditedNodes (l, {});
            }
        });
        layerDrawn = look;
    }
    // The layer's ink goes over the spectra stroked above, so curves and nodes stay on top of
    // them.
    layer.blendInto (pixels, areas);
}

// hidden is the well's bounds: a shape lying wholly inside it is skipped here, since
// paintPlotInside draws it into the well's own pixels.
void MixView::paintPlot (juce::Graphics& g, const std::vector<Row>& list)
{
    const auto geo = plotGeometry();
    const auto hidden = plotWell.getBounds().toFloat();
    const auto shows = [&hidden] (juce::Rectangle<float> r) { return ! hidden.contains (r); };

    // Around the well: its rim, and what reaches out of it. The spectra and
    // the grid lie within it.
    g.setColour (ui::colours::well);
    g.fillRoundedRectangle (geo.area().expanded (4.0f), 8.0f);

    // The frequency labels span from 50 Hz to 10 kHz, each 32 wide and centred on its line; the
    // grid is drawn here only when the plot or these labels reach out of the well.
    const juce::Rectangle<float> labels { geo.x (50.0) - 16.0f, geo.bottom - 12.0f, geo.x (10000.0) - geo.x (50.0) + 32.0f, 12.0f };
    if (shows (geo.area().getUnion (labels)))
        paintGrid (g, geo);

    paintCurves (g, list, hidden);
    if (editSlot >= 0)
    {
        paintEditedCurve (g, geo, hidden);
        paintEditedNodes (g, hidden);
        paintEditedCaption (g, geo, hidden);
    }

    paintBandTabs (g);

    // A paint that reaches only part of the rim leaves the next tick to repaint it.
    if (g.getClipBounds().contains (plotArea()))
        rimDrawn = rimNow();
}

// The physical pixel scale is part of the outline cache, so a move to another display scale
// strokes the outline again. Each curve is filled at 0xbf alpha in its track's colour.
void MixView::paintCurves (juce::Graphics& g, const std::vector<Row>& list, juce::Rectangle<float> hidden)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    for (const auto& row : list)
    {
        if (! ticked[row.slot] || row.slot == editSlot)
            continue;

        const auto& outline = outlineOf (row.slot, proc.eqOf (row.slot), 1.4f, scale);
        if (hidden.isEmpty() || ! hidden.contains (outline.getBounds()))
        {
            g.setColour (qlui::trackColour (row.joinNumber).withAlpha ((juce::uint8) 0xbf));
            g.fillPath (outline);
        }
    }
}

// Line positions are truncated to whole pixels, so each one-pixel rect covers a single column or
// row instead of smearing over two. Frequency labels are drawn even at zero height; the -12, 0 and
// +12 dB lines only when the plot has width, with 0 dB the strongest.
void MixView::paintGrid (juce::Graphics& g, const PlotGeometry& geo)
{
    static constexpr std::pair<double, const char*> lines[] { { 50.0, "50" },   { 100.0, "100" }, { 200.0, "200" },
                                                              { 500.0, "500" }, { 1000.0, "1k" }, { 2000.0, "2k" },
                                                              { 5000.0, "5k" }, { 10000.0, "10k" } };
    g.setFont (ui::uiFont (9.0f, true));

    for (const auto& [hz, label] : lines)
    {
        const auto x = geo.x (hz);
        if (geo.height > 0.0f)
        {
            g.setColour (ui::colours::border.withAlpha ((juce::uint8) 0x73));
            g.fillRect (juce::Rectangle<float> ((float) (int) x, geo.top, 1.0f, geo.height));
        }

        g.setColour (ui::colours::dim.withAlpha ((juce::uint8) 0xb2));
        g.drawText (label, juce::Rectangle<float> (x - 16.0f, geo.bottom - 12.0f, 32.0f, 12.0f),
                    juce::Justification::centred, true);
    }

    if (geo.width <= 0.0f)
        return;

    static constexpr std::tuple<double, int, const char*> levels[] { { -12.0, 0x66, "-12" }, { 0.0, 0xe6, "0" },
                                                                     { 12.0, 0x66, "+12" } };
    for (const auto& [db, alpha, label] : levels)
    {
        const auto y = geo.yEq (db);
        g.setColour (ui::colours::border.withAlpha ((juce::uint8) alpha));
        g.fillRect (juce::Rectangle<float> (geo.left, (float) (int) y, geo.width, 1.0f));
        g.setColour (ui::colours::dim.withAlpha ((juce::uint8) 0xb2));
        g.drawText (label, juce::Rectangle<float> (geo.left + geo.width - 30.0f, y - 12.0f, 28.0f, 11.0f),
                    juce::Justification::centredRight, true);
    }
}

// std::exchange reads and clears the flag in one step, so only one paint after a tick uses the
// taken targets. Each band moves 30% of the way to its target per paint; silent copies sink toward
// -120 dB. The returned extent holds every band's y and becomes part of spectraDrawn.
SpectraExtent MixView::paintSpectra (ui::raster::Target& frame, const PlotGeometry& geo, const std::vector<Row>& list)
{
    // The first paint after a tick moves toward the levels the tick took, so
    // it lands where the tick's repaint reaches; any other paint reads them now.
    const auto taken = std::exchange (spectraTargetsTaken, false);
    SpectraExtent drawn;

    for (const auto& row : list)
    {
        if (! showsSpectrum (row))
            continue;

        const auto& bands = slotAt (row.slot).fastBandsDb;
        auto& shown = display[row.slot];
        auto& outline = spectrumPath;
        outline.clear();    // keeps its storage from the last spectrum

        for (int k = 0; k < ql::kNumBands; ++k)
        {
            const auto target = taken ? spectraTargets[row.slot][k] : (row.playing ? bands[(size_t) k].load() : -120.0f);
            shown[k] += 0.3f * (target - shown[k]);

            const juce::Point<float> point { geo.x (ql::bandCentreHz (k)), geo.ySpec (shown[k]) };
            drawn.add (k, point.y);
            if (k == 0)
                outline.startNewSubPath (point);
            else
                outline.lineTo (point);
        }

        ui::raster::stroke (frame, outline, 1.2f, qlui::trackColour (row.joinNumber).withAlpha ((juce::uint8) 0x73));
    }
    return drawn;
}

namespace
{
// Whether a shape outside `hidden` reaches the clip: a tick's repaint reaches
// only where the spectra move, the rest is not laid out.
bool shows (const juce::Graphics& g, juce::Rectangle<float> hidden, juce::Rectangle<float> r)
{
    return (hidden.isEmpty() || ! hidden.contains (r)) && g.clipRegionIntersects (r.getSmallestIntegerContainer());
}
} // namespace

// The fill runs down from the curve's last point to the centre line, back to the left edge and
// closes, shading between the curve and 0 dB. The curve may end before the right edge at low
// rates, so the drop is at its own last x. The outline dims to 35% while eq[0] says the EQ is out.
void MixView::paintEditedCurve (juce::Graphics& g, const PlotGeometry& geo, juce::Rectangle<float> hidden)
{
    const auto eq = proc.eqOf (editSlot);
    const auto c = qlui::trackColour (joinNumberOf (editSlot));
    const auto eqIn = eq[0] > 0.5f;

    const auto& curve = curveOf (editSlot, eq);
    auto fill = curve;
    fill.lineTo (curve.getCurrentPosition().x, geo.centre);
    fill.lineTo (geo.left, geo.centre);
    fill.closeSubPath();
    if (shows (g, hidden, fill.getBounds()))
    {
        g.setColour (c.withAlpha ((juce::uint8) 0x21));
        g.fillPath (fill);
    }

    const auto& outline = outlineOf (editSlot, eq, 2.4f, g.getInternalContext().getPhysicalPixelScaleFactor());
    if (shows (g, hidden, outline.getBounds()))
    {
        g.setColour (c.withAlpha (eqIn ? 1.0f : 0.35f));
        g.fillPath (outline);
    }
}

// Nodes are 16-pixel circles; the test area grows by one pixel to take in half of the widest
// outline. The selected band gets a white 2-pixel ring.
void MixView::paintEditedNodes (juce::Graphics& g, juce::Rectangle<float> hidden)
{
    const auto eq = proc.eqOf (editSlot);
    const auto c = qlui::trackColour (joinNumberOf (editSlot));

    // One label per node, in band order 0 to 6.
    static constexpr const char* labels[] { "L", "<", "1", "2", "3", ">", "H" };
    g.setFont (ui::uiFont (10.0f, true));

    for (int b = 0; b < 7; ++b)
    {
        const auto node = juce::Rectangle<float> (16.0f, 16.0f).withCentre (nodePos (eq, b));
        if (! shows (g, hidden, node.expanded (1.0f)))
            continue;

        const auto active = nodeIsActive (eq, b);

        g.setColour (active ? c : ui::colours::well);
        g.fillEllipse (node);
        g.setColour (b == band ? juce::Colours::white : c);
        g.drawEllipse (node, b == band ? 2.0f : 1.4f);
        g.setColour (active ? ui::blackAt (0xd9) : c);
        g.drawText (labels[b], node, juce::Justification::centred, false);
    }
}

void MixView::paintPlotCaption (juce::Graphics& g)
{
    if (editSlot >= 0)
        paintEditedCaption (g, plotGeometry(), {});
}

// The header is at most 14 tall, shrinks with the plot and never goes negative; caption and hint
// share it, one left- and one right-aligned.
void MixView::paintEditedCaption (juce::Graphics& g, const PlotGeometry& geo, juce::Rectangle<float> hidden)
{
    const juce::Rectangle<float> header { geo.left + 10.0f, geo.top + 6.0f, juce::jmax (0.0f, geo.width - 20.0f),
                                          juce::jmin (14.0f, juce::jmax (0.0f, geo.height - 12.0f)) };
    if (! shows (g, hidden, header))
        return;

    const auto eq = proc.eqOf (editSlot);
    g.setFont (ui::uiFont (10.0f, true));
    g.setColour (qlui::trackColour (joinNumberOf (editSlot)));
    g.drawText (editingCaption (eq), header, juce::Justification::centredLeft, true);
    g.setColour (ui::colours::dim);
    g.drawText ("drag a point  /  scroll for width  /  double-click to reset", header,
                juce::Justification::centredRight, true);
}

juce::String MixView::editingCaption (const EqArray& eq) const
{
    return "EDITING: " + proc.nameOf (editSlot).toUpperCase() + (eq[0] > 0.5f ? "" : "  (EQ OUT)");
}

// The strip is split into seven equal tabs, each inset 2 pixels per side: a 350-wide strip gives
// tabs 46 wide starting every 50 pixels.
void MixView::paintBandTabs (juce::Graphics& g)
{
    const auto w7 = (float) bandTabs.getWidth() / 7.0f;
    g.setFont (ui::uiFont (10.0f, true));

    for (int k = 0; k < 7; ++k)
    {
        const juce::Rectangle<float> tab { (float) bandTabs.getX() + (float) k * w7 + 2.0f, (float) bandTabs.getY(),
                                           juce::jmax (0.0f, w7 - 4.0f), (float) bandTabs.getHeight() };
        const auto selected = k == band;

        g.setColour (selected ? kGold.withAlpha ((juce::uint8) 0x38) : ui::colours::well);
        g.fillRoundedRectangle (tab, 5.0f);
        g.setColour (selected ? kGold : ui::colours::border);
        g.drawRoundedRectangle (tab, 5.0f, 1.0f);
        g.setColour (selected ? kGold : ui::colours::dim);
        g.drawText (ql::bandName (k), tab, juce::Justification::centred, true);
    }
}

// Refuses a negative parameter index or a copy no longer held; the value is clamped before it is
// requested.
bool MixView::requestEqOf (const ql::CopyRef& copy, int param, float value)
{
    if (param < 0 || ! ql::stillHolds (proc.getNetwork(), copy))
        return false;

    proc.requestEq (copy.slot, param, clampParam (param, value));
    repaint();
    return true;
}

// A press on the tabs picks the band by column: a 350-wide strip pressed 120 pixels in gives 120 /
// 50, band 2.
void MixView::plotMouseDown (juce::Point<float> p)
{
    if (bandTabs.contains (p.toInt()))
    {
        const auto w7 = (float) bandTabs.getWidth() / 7.0f;
        band = (int) ((p.x - (float) bandTabs.getX()) / w7);
        refreshEditedTrack();
        return;
    }

    if (! plotGeometry().contains (p))
        return;

    dragNode = nodeAt (p);
    if (dragNode < 0)
        return;

    band = dragNode;
    refreshEditedTrack();

    const auto eq = proc.eqOf (editSlot);
    const auto gi = ql::gainIdx (band);
    // Records the copy, the press point, the offset from the node's centre, and the frequency and
    // gain at the press; bands without a gain index keep 0 dB.
    nodeDrag = { editCopy, p, p - nodePos (eq, band), eq[(size_t) ql::freqIdx (band)], gi >= 0 ? eq[(size_t) gi] : 0.0f };
}

// A drag whose copy closed ends for good. Values are compared after clamping, so a move that
// rounds to the same stored value sends nothing.
void MixView::plotMouseDrag (juce::Point<float> p)
{
    const auto geo = plotGeometry();
    if (dragNode < 0 || geo.width <= 0.0f)
        return;

    if (! ql::stillHolds (proc.getNetwork(), nodeDrag.copy))
    {
        dragNode = -1;
        return;
    }

    if (! nodeDrag.movesTo (p))
        return;

    const auto n = dragNode;
    const auto& copy = nodeDrag.copy;
    const auto node = nodeDrag.nodeFor (p);
    const auto eq = proc.eqOf (copy.slot);

    // Only what the hand moved changes: straight up or down keeps the frequency.
    const auto sendIfChanged = [&] (int param, float value)
    {
        if (clampParam (param, value) != clampParam (param, eq[(size_t) param]))
            requestEqOf (copy, param, value);
    };

    // An unmoved x sends the frequency from the press, so reading it back through geo.hzAt cannot
    // nudge it.
    sendIfChanged (ql::freqIdx (n), p.x == nodeDrag.press.x ? nodeDrag.hzAtPress : geo.hzAt (node.x));

    // A cut band takes only frequency; dragging it also switches it on if it was off.
    if (ql::isCutBand (n))
    {
        const auto on = ql::onIdx (n);
        if (eq[(size_t) on] < 0.5f)
            requestEqOf (copy, on, 1.0f);
        return;
    }

    if (p.y == nodeDrag.press.y)
        sendIfChanged (ql::gainIdx (n), nodeDrag.dbAtPress);
    else if (const auto db = geo.dbAt (node.y, kMaxDragGainDb))
        sendIfChanged (ql::gainIdx (n), *db);
}

// Drops the node drag and lets go of the three knobs when the copy they edit closed, so no later
// drag event changes another copy.
void MixView::endGesturesOfClosedCopies()
{
    const auto& network = proc.getNetwork();
    if (dragNode >= 0 && ! ql::stillHolds (network, nodeDrag.copy))
        dragNode = -1;

    if (! ql::stillHolds (network, knobCopy))
        for (auto* knob : { &freqKnob, &gainKnob, &qKnob })
            knob->slider.letGo();
}

// A double-click on a cut node flips its on switch; on any other node it resets the gain to 0 dB.
void MixView::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto n = nodeAt (e.position);
    if (n < 0 || editSlot < 0)
        return;

    if (ql::isCutBand (n))
    {
        const auto on = ql::onIdx (n);
        requestEqOf (editCopy, on, proc.eqOf (editSlot)[(size_t) on] > 0.5f ? 0.0f : 1.0f);
    }
    else
    {
        requestEqOf (editCopy, ql::gainIdx (n), 0.0f);
    }
}

void MixView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Wheel turns stay here, wherever they occur: the host window must not scroll.
    if (! plotGeometry().contains (e.position) || band < 2 || band > 4
        || ! ql::stillHolds (proc.getNetwork(), editCopy))
        return;

    // Only bands 2 to 4, the nodes labelled 1 to 3, take a width from the wheel.
    const auto qi = ql::qIdx (band);
    const auto* parameter = proc.apvts.getParameter (ql::kEqIds[(size_t) qi]);
    if (parameter == nullptr)
        return;

    const auto now = clampParam (qi, proc.eqOf (editSlot)[(size_t) qi]);
    // wheelTurns keeps the unsnapped value between turns of the same copy and parameter, so small
    // steps add up even when clampParam snaps each one back.
    if (! wheelTurns.carryOn (editCopy, qi, now))
        wheelTurns = { editCopy, qi, now, now };

    const auto range = parameter->getNormalisableRange().getRange();
    // Each turn scales the width by e^(0.8·deltaY): deltaY 0.25 multiplies it by about 1.22, then
    // the parameter's range clips it.
    wheelTurns.unsnapped = range.clipValue (wheelTurns.unsnapped * std::exp (0.8f * wheel.deltaY));
    wheelTurns.sent = clampParam (qi, wheelTurns.unsnapped);

    // A turn whose snapped value is unchanged sends nothing and only repaints.
    if (wheelTurns.sent != now)
        requestEqOf (editCopy, qi, wheelTurns.sent);
    else
        repaint();
}
