#pragma once

#include "ui/FrameBuffer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MixView;

// The inside of the mix view's plot, where the spectra move on every tick.
// It is opaque, so a tick repaints only it: neither the window nor the
// panels behind it. It keeps its last picture: a paint draws again only
// what its clip reaches, over the well and its grid drawn once per size.
// It draws what the view draws there, in the view's coordinates; the mouse
// on it belongs to the view.
class PlotWell : public juce::Component
{
public:
    explicit PlotWell (MixView& owner);

    void paint (juce::Graphics&) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    MixView& owner;
    ui::FrameBuffer frame;
};
