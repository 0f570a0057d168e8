#pragma once

#include "views/RowHelpers.h"
#include "mixview/BandControls.h"
#include "mixview/InkLayer.h"
#include "mixview/MixRow.h"
#include "mixview/MixTrackList.h"
#include "mixview/PlotGeometry.h"
#include "mixview/PlotGestures.h"
#include "mixview/PlotWell.h"
#include "mixview/SpectraExtent.h"
#include "mixview/SuggestionPanel.h"
#include "mixview/TrackTicks.h"
#include "mixview/Suggestions.h"
#include "processor/PluginProcessor.h"
#include "ui/FrameTicker.h"
#include "ui/PaintCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace ui::raster
{
struct Target;
}

namespace qlui
{
// The colour of a track, by its join number; ten colours that repeat.
juce::Colour trackColour (int joinNumber);
} // namespace qlui

// The MIX VIEW page: every copy's sound and EQ on one screen. The left list
// ticks tracks and edits ranks, solo and off; the middle plot and the controls
// below it edit any copy's EQ through its slot's requests; the right panel
// shows EQ suggestions.
class MixView : public juce::Component
{
public:
    inline static const juce::Colour kGold { 0xffffc857 };

    using Row = MixRow;

    // The values one APPLY replaced on one copy, in the order it changed them.
    struct UndoEntry
    {
        ql::CopyRef copy;
        std::vector<ql::Change> before;
    };

    using EqArray = std::array<float, ql::kEqSize>;

    explicit MixView (PriorityProcessor& proc);
    ~MixView() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    // What moves with the audio, about 30 times a second while ticking.
    void tick();
    void setTicking (bool on) { on ? ticker.start() : ticker.stop(); }

    // Every used slot, by shown rank, then join number.
    std::vector<Row> rows() const;
    static bool rowOrder (const Row& a, const Row& b);

    // A value snapped and clamped to the range of EQ parameter `param` (kEqIds index).
    float clampParam (int param, float value) const;

    // Makes the copy in this slot the edited track.
    void editTrack (int slot);

    // The plot.
    PlotGeometry plotGeometry() const;
    juce::Point<float> nodePos (const EqArray& eq, int band) const;
    int nodeAt (juce::Point<float> p) const;
    juce::Path eqCurve (const EqArray& eq, double sampleRate) const;
    double curveRateOf (int slot) const;    // the rate a slot's curve is drawn at
    juce::String editingCaption (const EqArray& eq) const;    // the header over the edited track's curve

    // The band controls.
    void selectBand (int b);
    void retargetKnob (qlui::FreeKnob& knob, int param);
    juce::String knobText (const juce::RangedAudioParameter& parameter, double v) const;
    void syncKnobs();

    // Sends an EQ value, snapped, to the copy only while its slot still holds it.
    bool requestEqOf (const ql::CopyRef& copy, int param, float value);

    // Click and value actions.
    void freqChanged();
    void gainChanged();
    void qChanged();
    void cutOnClicked();
    void slopeClicked();
    void eqInClicked();
    void compareAllClicked();
    void autoArrangeClicked();
    void suggestClicked();
    void applyClicked();
    void undoClicked();

    PriorityProcessor& proc;
    int editSlot = -1;
    ql::CopyRef editCopy;    // the copy editSlot held when it was picked
    int band = 3;
    int dragNode = -1;
    NodeDrag nodeDrag;
    WheelTurns wheelTurns;
    ql::CopyRef knobCopy;    // the copy a knob drag began on
    TrackTicks ticked { proc.getNetwork() };
    float display[ql::kNumSlots][ql::kNumBands] {};
    juce::Rectangle<int> leftPanel, graphPanel, rightPanel, bandTabs, trackList, movesList;
    qlui::FreeKnob freqKnob, gainKnob, qKnob;
    juce::ToggleButton cutOnButton, slopeButton, eqInButton;
    juce::ToggleButton compareAllButton;
    juce::ToggleButton autoArrangeButton;
    juce::TextButton suggestButton, applyButton, undoButton;
    std::vector<ql::Move> moves;
    std::vector<UndoEntry> undo;
    juce::String status;
    bool syncing = false;
    MixTrackList trackListView { *this };
    SuggestionPanel movesView { *this };
    PlotWell plotWell { *this };

    // What the plot shows inside its well, drawn by the well into its
    // picture (MixPlot.cpp): the well and its grid, and over them the spectra,
    // the curves and the edited track's nodes; then, over the picture, the
    // edited track's caption.
    void paintWellBackdrop (juce::Graphics&);
    void paintPlotInside (juce::Image::BitmapData& pixels, const juce::RectangleList<int>& areas,
                          const juce::AffineTransform& toPixels);
    void paintPlotCaption (juce::Graphics&);

private:

    ql::Slot& slotAt (int slot) const { return proc.getNetwork().slots[(size_t) slot]; }
    int joinNumberOf (int slot) const { return slotAt (slot).joinNumber.load(); }
    // The band clamped to 0..6 and selected, the controls synced, the view repainted.
    void refreshEditedTrack();
    // A knob or node drag whose copy has closed ends here.
    void endGesturesOfClosedCopies();

    // The three section panels, drawn once.
    void paintPanels (juce::Graphics&);
    // What the plot draws on: its well, the edited track's nodes at its ends.
    juce::Rectangle<int> plotArea() const;

    // The plot and band tabs (MixPlot.cpp). What lies wholly within `hidden`
    // is left out: the well covers it and draws it.
    void paintPlot (juce::Graphics&, const std::vector<Row>& rows);
    void paintCurves (juce::Graphics&, const std::vector<Row>& rows, juce::Rectangle<float> hidden);
    void paintGrid (juce::Graphics&, const PlotGeometry&);
    // Returns where the lines lie.
    SpectraExtent paintSpectra (ui::raster::Target&, const PlotGeometry&, const std::vector<Row>& rows);
    void paintEditedCurve (juce::Graphics&, const PlotGeometry&, juce::Rectangle<float> hidden);
    void paintEditedNodes (juce::Graphics&, juce::Rectangle<float> hidden);
    void paintEditedCaption (juce::Graphics&, const PlotGeometry&, juce::Rectangle<float> hidden);
    void paintBandTabs (juce::Graphics&);
    void plotMouseDown (juce::Point<float> p);
    void plotMouseDrag (juce::Point<float> p);

    // A track's EQ curve, drawn anew only when its EQ or the plot changes,
    // and its stroked outline, made anew only when the curve, width or scale changes.
    const juce::Path& curveOf (int slot, const EqArray& eq);
    const juce::Path& outlineOf (int slot, const EqArray& eq, float width, float scale);

    struct Curve
    {
        EqArray eq {};
        double rate = 0.0;
        juce::Rectangle<int> panel;
        juce::Path path;
        bool drawn = false;
        juce::Path outline;
        float outlineWidth = 0.0f, outlineScale = 0.0f;
        bool outlined = false;
    };

    // What the plot draws outside its well: the edited track's curve and
    // nodes reach out of it. The timer repaints around the well only when this changes.
    struct Rim
    {
        ql::CopyRef copy;
        EqArray eq {};
        int band = 0, joinNumber = 0;
        double rate = 0.0;
        juce::String caption;

        bool operator== (const Rim& o) const
        {
            return copy == o.copy && eq == o.eq && band == o.band && joinNumber == o.joinNumber && rate == o.rate
                   && caption == o.caption;
        }
    };
    Rim rimNow() const;
    Rim rimDrawn;

    ui::PaintCache panelsCache;

    // One of the other ticked tracks' curves, by what it is drawn from.
    struct ShownCurve
    {
        int slot = -1, joinNumber = 0;
        EqArray eq {};
        double rate = 0.0;

        bool operator== (const ShownCurve& o) const
        {
            return slot == o.slot && joinNumber == o.joinNumber && eq == o.eq && rate == o.rate;
        }
    };
    std::vector<ShownCurve> otherCurves (const std::vector<Row>& rows) const;

    // What the well shows over the spectra (the curves and the edited
    // track's nodes) as one layer, drawn again only when one of them,
    // the well's size or the scale changes.
    struct LayerLook
    {
        std::vector<ShownCurve> others;
        Rim edited;
        juce::Rectangle<int> size;
        juce::AffineTransform toPixels;

        bool operator== (const LayerLook& o) const
        {
            return others == o.others && edited == o.edited && size == o.size && toPixels == o.toPixels;
        }
    };
    InkLayer layer;
    LayerLook layerDrawn;

    // What the well shows besides the spectra; while it stays, a tick
    // repaints only where the spectra were and will be (MixPlot.cpp).
    struct WellLook
    {
        int ticks = -1;
        ql::CopyRef edited;
        std::vector<ShownCurve> curves;

        bool operator== (const WellLook& o) const { return ticks == o.ticks && edited == o.edited && curves == o.curves; }
    };
    WellLook wellLookNow (const std::vector<Row>& rows) const;
    WellLook wellLookDrawn;

    // The tick's part of the spectra: the levels the next paint moves them
    // toward, taken at the tick so the repaint can reach exactly where they
    // go, and where the well shows spectra drawn before.
    void takeSpectraTargets (const std::vector<Row>& rows);
    juce::RectangleList<int> spectraReach (const std::vector<Row>& rows) const;
    juce::RectangleList<int> spectraArea (const SpectraExtent&) const;
    std::array<float, ql::kNumBands> bandCentresAcross() const;
    bool showsSpectrum (const Row& row) const { return ticked[row.slot] || row.slot == editSlot; }
    float spectraTargets[ql::kNumSlots][ql::kNumBands] {};
    bool spectraTargetsTaken = false;
    juce::Path spectrumPath;    // one spectrum's line, its storage kept from paint to paint
    SpectraExtent spectraDrawn;
    std::array<Curve, ql::kNumSlots> curves;

    // Last, so that no tick comes while the rest is going.
    ui::FrameTicker ticker { *this, [this] { tick(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixView)
};
