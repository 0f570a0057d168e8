#pragma once

#include "tests/support/MemoryWindow.h"

namespace bench
{
// A window on a screen in memory that paints as the Linux window does: the
// areas asked for since the last refresh are cleared in one image the size
// of their bounds and painted through a clip of those areas. Only the copy
// to the display is left out.
class ScreenStandIn
{
public:
    explicit ScreenStandIn (juce::Component& content);

    // Paints what was asked for since the last refresh; returns the pixels painted.
    int refresh();

private:
    testing_support::MemoryWindow window;
    juce::Image image;
};
} // namespace bench
