#pragma once

#include "tests/support/PaintRecorder.h"

namespace testing_support
{
class MemoryWindow;

// A window on a screen that exists only in memory. A component shown on it
// is showing, as in a host's window; repaint requests collect as dirty areas
// and refresh() paints only those into the screen's image, as a real screen
// would. So what timers do not repaint stays on the screen as it was.
class VirtualScreen
{
public:
    // At a display scale the image holds that many pixels per point.
    explicit VirtualScreen (juce::Component& content, float scale = 1.0f);
    ~VirtualScreen();

    // Paints the areas asked for since the last refresh; returns whether any were.
    bool refresh();

    const juce::Image& image() const { return painting.image; }
    // The texts on the screen now: those of the latest paint of each area.
    const Painting& shown() const { return painting; }

private:
    std::unique_ptr<MemoryWindow> window;
    float scale;
    Painting painting;
};
} // namespace testing_support
