/*
 * Draws the plot's inside through a frame buffer and passes every mouse event to the owning mix
 * view, converted into the view's coordinates, so the view alone decides what a press, drag,
 * double click or wheel turn does.
 */
#include "mixview/PlotWell.h"

#include "mixview/MixView.h"

PlotWell::PlotWell (MixView& view) : owner (view)
{
    setOpaque (true);
}

void PlotWell::paint (juce::Graphics& g)
{
    // Shifts the origin by minus the well's position so that the view's painting, done in the
    // view's coordinates, lands here; getBounds below is then in those same coordinates.
    g.addTransform (juce::AffineTransform::translation ((float) -getX(), (float) -getY()));
    frame.draw (g, getBounds(), g.getClipBounds(), {}, 0,
                [this] (juce::Graphics& backdrop) { owner.paintWellBackdrop (backdrop); },
                {}, [this] (juce::Image::BitmapData& pixels, const juce::RectangleList<int>& areas,
                            const juce::AffineTransform& toPixels) { owner.paintPlotInside (pixels, areas, toPixels); });
    owner.paintPlotCaption (g);
}

void PlotWell::mouseDown (const juce::MouseEvent& e) { owner.mouseDown (e.getEventRelativeTo (&owner)); }
void PlotWell::mouseDrag (const juce::MouseEvent& e) { owner.mouseDrag (e.getEventRelativeTo (&owner)); }
void PlotWell::mouseUp (const juce::MouseEvent& e) { owner.mouseUp (e.getEventRelativeTo (&owner)); }
void PlotWell::mouseDoubleClick (const juce::MouseEvent& e) { owner.mouseDoubleClick (e.getEventRelativeTo (&owner)); }

void PlotWell::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    owner.mouseWheelMove (e.getEventRelativeTo (&owner), wheel);
}
