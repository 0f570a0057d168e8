#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
// A desktop window that exists only in memory: the content shows on it as in
// a host's window, and repaint requests collect as dirty areas for whoever
// paints the screen.
class MemoryWindow : public juce::Component
{
public:
    explicit MemoryWindow (juce::Component& content);
    ~MemoryWindow() override;

    // The areas asked for since the last call (all of it at first).
    juce::RectangleList<int> takeDirty();

    // Paints the window into a context, as the desktop asks a window to.
    void paintInto (juce::LowLevelGraphicsContext&);

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override;

private:
    class Peer;
    Peer* peer = nullptr;
};
} // namespace testing_support
