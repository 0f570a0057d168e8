/*
 * Keeps a scaled ARGB image of a component hosted in a MemoryWindow, painting only the areas the
 * window reports as dirty. refresh() paints those areas through a PaintRecorder, with the scale
 * transform applied and a clip to that region. It then swaps the recorded texts and fills that
 * touch the region for the new ones, so `painting` describes what the image shows now. The
 * constructor sizes the image from the window before the first refresh.
 */
#include "tests/support/VirtualScreen.h"
#include "tests/support/MemoryWindow.h"

namespace testing_support
{
VirtualScreen::VirtualScreen (juce::Component& content, float displayScale)
    : window (std::make_unique<MemoryWindow> (content)), scale (displayScale)
{
    // The image holds the window's size times the scale, rounded: a 200 by 100 window at 1.5 gives
    // 300 by 150 pixels, cleared to transparent.
    painting.image = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) window->getWidth() * scale),
                                  juce::roundToInt ((float) window->getHeight() * scale), true);
    refresh();
}

VirtualScreen::~VirtualScreen() = default;

bool VirtualScreen::refresh()
{
    const auto dirty = window->takeDirty();
    // An empty region paints nothing and leaves both the image and the records as they were.
    if (dirty.isEmpty())
        return false;

    PaintRecorder recorder (painting.image);
    {
        juce::Graphics g (recorder);
        g.addTransform (juce::AffineTransform::scale (scale));
        // The clip comes after the transform, so the region, given in points, is mapped to the
        // scaled pixels.
        g.reduceClipRegion (dirty);
        g.fillAll (juce::Colour (0xff202020));
        window->paintEntireComponent (g, false);
    }
    recorder.setFill (juce::Colours::transparentBlack);    // ends the last run

    // What lay in the repainted areas is replaced by what was painted there now.
    auto touched = [&dirty, this] (juce::Rectangle<float> r) {
        // Recorded bounds are in image pixels, so they are divided back to points and widened to
        // whole points. At scale 2, a box from 21,11 to 25,15 becomes 10,5 to 13,8.
        return dirty.intersectsRectangle ((r / scale).getSmallestIntegerContainer());
    };
    // Old records are erased before the new ones are appended, so nothing painted just now is
    // dropped.
    painting.texts.erase (std::remove_if (painting.texts.begin(), painting.texts.end(), [&] (const DrawnText& t) { return touched (t.bounds); }),
                          painting.texts.end());
    painting.fills.erase (std::remove_if (painting.fills.begin(), painting.fills.end(), [&] (const DrawnFill& f) { return touched (f.bounds); }),
                          painting.fills.end());
    for (auto& t : recorder.texts)
        painting.texts.push_back (std::move (t));
    for (auto& f : recorder.fills)
        painting.fills.push_back (std::move (f));
    return true;
}
} // namespace testing_support
