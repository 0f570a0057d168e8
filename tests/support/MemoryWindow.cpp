/*
 * Gives MemoryWindow a desktop peer of its own, so a component can be shown, repainted and painted
 * without any native window. The constructor adds the window to the desktop, which makes JUCE call
 * createNewPeer; the Peer it makes keeps the bounds it is given and collects repaint requests,
 * clipped to the window, in dirty. takeDirty hands those areas over and empties the list, and
 * paintInto runs the peer's paint handling into a caller's context.
 */
#include "tests/support/MemoryWindow.h"

namespace testing_support
{
class MemoryWindow::Peer : public juce::ComponentPeer
{
public:
    // The peer starts with the component's bounds at the moment addToDesktop creates it.
    Peer (juce::Component& c, int flags) : juce::ComponentPeer (c, flags), bounds (c.getBounds()) {}

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& b, bool) override { bounds = b; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    // Local and global points differ only by the window's position; there is no frame or scaling.
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using juce::ComponentPeer::localToGlobal;
    using juce::ComponentPeer::globalToLocal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    // Points are tested in window-local coordinates against the zero-origin area.
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    // Requests are kept only where they overlap the window, so dirty never reaches past its edges.
    void repaint (const juce::Rectangle<int>& area) override { dirty.add (area.getIntersection (bounds.withZeroOrigin())); }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    juce::Rectangle<int> bounds;
    juce::RectangleList<int> dirty;
};

MemoryWindow::MemoryWindow (juce::Component& content)
{
    // Sized before addToDesktop, so the peer created there starts with the content's size.
    setBounds (content.getLocalBounds());
    addAndMakeVisible (content);
    setOpaque (true);
    setVisible (true);
    // Calls createNewPeer, which sets peer; the Component owns the peer from then on.
    addToDesktop (0);
    // The whole window counts as dirty at first, so the first takeDirty asks for a full paint.
    peer->dirty = juce::RectangleList<int> (getLocalBounds());
}

MemoryWindow::~MemoryWindow()
{
    // The content is not owned by the window, so it is detached before the window and its peer go
    // away.
    removeAllChildren();
    removeFromDesktop();
}

juce::ComponentPeer* MemoryWindow::createNewPeer (int styleFlags, void*)
{
    // Kept as a plain pointer for takeDirty and paintInto; removeFromDesktop deletes the peer.
    peer = new Peer (*this, styleFlags);
    return peer;
}

juce::RectangleList<int> MemoryWindow::takeDirty()
{
    // Returns the collected areas and leaves an empty list for the next round of repaints.
    return std::exchange (peer->dirty, {});
}

void MemoryWindow::paintInto (juce::LowLevelGraphicsContext& context)
{
    // Paints the window and its children into the context, as a native repaint would.
    peer->handlePaint (context);
}
} // namespace testing_support
