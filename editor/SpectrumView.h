#pragma once

#include "processor/PluginProcessor.h"
#include "ui/CurveExtent.h"
#include "ui/FrameBuffer.h"
#include "views/GiveWayRole.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

// This track's spectrum against the summed spectrum of the tracks it gives
// way to, with the cut it applies hanging from the top. The editor's timer
// updates it; every step moves the shown values a step toward the meters.
class SpectrumView : public juce::Component
{
public:
    explicit SpectrumView (PriorityProcessor& p);
    ~SpectrumView() override;

    void paint (juce::Graphics&) override;

    // Moves the shown values a step toward the meters and asks to repaint
    // only where the picture changes: around the curves that moved and the
    // texts that changed. A paint without a step before it takes one.
    void update();

    struct Status
    {
        juce::String text;
        juce::Colour colour;
    };

    // The one-line status: whom the copy makes room for, how many of those
    // it gives way to now and the deepest point of the drawn cut in dB.
    static Status status (qlui::GiveWayRole role, int maskerCount, double maxDepth);

    // The legend's caption of the dashed curve: the tracks given way to.
    static juce::String maskerText (qlui::GiveWayRole role, int maskerCount);

    // The status that the shown values and the processor's present state give.
    Status currentStatus() const;

    // The cut's line runs through this many points, evenly spread over the
    // plot's log frequency axis.
    static constexpr int kCutPoints = 200;

private:
    using Bands = std::array<float, ql::kNumBands>;

    // What the texts are made of: the status shows the depth to a tenth of a dB.
    struct TextInputs
    {
        qlui::GiveWayRole role;
        int maskerCount;
        bool cutting;
        long long depthTenths;

        static TextInputs of (qlui::GiveWayRole role, int maskerCount, double maxDepth);
        bool operator== (const TextInputs& o) const
        {
            return role == o.role && maskerCount == o.maskerCount && cutting == o.cutting && depthTenths == o.depthTenths;
        }
    };

    static Status status (const TextInputs&);

    // The display values as the view takes them: a copy whose host has not
    // called it lately (or never) reads as silence that gives way to nobody.
    struct Reading
    {
        Bands own, above, cut;
        float duckDb;
        int maskerCount;
    };

    Reading read() const;
    void smooth (const Reading& reading);

    // What a paint draws, to find what the next one changes.
    struct Drawn
    {
        juce::Rectangle<int> bounds;
        double lowHz = 0.0, highHz = 0.0;
        juce::Colour colour;
        juce::Path ownLine, aboveLine, cutLine;
        ui::CurveExtent ownExtent, aboveExtent, cutExtent;
        int maskerCount = 0;
        juce::String maskers;
        Status shown;

        // Drawn over the same plot and limits, in the same colour, with a cut line or without.
        bool sameFrame (const Drawn& o) const;
    };

    void step();
    juce::Rectangle<int> textStrip() const;
    const juce::Image& backdropFilled (const juce::AffineTransform& toPixels);

    // Where the frame is drawn again and the screen repainted: a few columns
    // around what changedPixels finds (into `pixels`), kept in `area`.
    static void changedArea (const Drawn& before, const Drawn& after, juce::RectangleList<int>& pixels,
                             juce::RectangleList<int>& area);
    // Where the picture changes: the strips around each curve that moved.
    static void changedPixels (const Drawn& before, const Drawn& after, juce::RectangleList<int>& changed);

    PriorityProcessor& proc;
    Bands own {};
    Bands above {};
    Bands cut {};
    float giveWayDb = 0.0f;
    bool primed = false;
    // The values the curves are drawn from: each moves on screen only by a
    // quarter pixel or more. Taken whole at the first step and on a new plot.
    Bands shownOwn {}, shownAbove {};
    std::array<float, kCutPoints> shownCutRows {};
    std::optional<juce::Rectangle<float>> heldPlot;
    ui::FrameBuffer frame;
    double backdropLowHz = 0.0, backdropHighHz = 0.0;
    int backdropKey = 0;
    juce::Image filledBackdrop;
    int filledVersion = -1;
    juce::Colour filledColour;
    Drawn drawn, next;
    bool stepped = false;
    // What the last step changed from the frame drawn, and the lists that
    // find it: kept, so that a tick allocates nothing.
    juce::RectangleList<int> nextChanged, changedScratch, toRepaint;
    std::optional<TextInputs> textInputs; // what the texts below were made of
    juce::String maskersMade;
    Status statusMade;
    juce::RectangleList<int> unpainted;   // asked for, not yet painted
    juce::RectangleList<int> mayBeStale;  // changed by a paint's own step, maybe outside its clip

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumView)
};
