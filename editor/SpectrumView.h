#pragma once

#include "processor/PluginProcessor.h"
#include "ui/CurveExtent.h"
#include "ui/FrameBuffer.h"
#include "ui/PaintCache.h"
#include "views/GiveWayRole.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// This track's spectrum against the summed spectrum of the tracks it gives
// way to, with the cut it applies hanging from the top. The editor repaints
// it; every repaint moves the shown values a step toward the meters.
class SpectrumView : public juce::Component
{
public:
    explicit SpectrumView (PriorityProcessor& p);
    ~SpectrumView() override;

    void paint (juce::Graphics&) override;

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

private:
    using Bands = std::array<float, ql::kNumBands>;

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

    // What a paint drew, to find what the next one changes.
    struct Drawn
    {
        juce::Rectangle<int> bounds;
        double lowHz = 0.0, highHz = 0.0;
        juce::Colour colour;
        juce::Path ownLine, aboveLine, cutLine;
        ui::CurveExtent ownExtent, aboveExtent, cutExtent;
    };

    static juce::RectangleList<int> changedArea (const Drawn& before, const Drawn& after);

    PriorityProcessor& proc;
    Bands own {};
    Bands above {};
    Bands cut {};
    float giveWayDb = 0.0f;
    bool primed = false;
    ui::PaintCache windowCache { true };
    ui::FrameBuffer frame;
    Drawn drawn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumView)
};
