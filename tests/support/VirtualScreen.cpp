#include "tests/support/VirtualScreen.h"

namespace testing_support
{
class VirtualScreen::Peer : public juce::ComponentPeer
{
public:
    Peer (juce::Component& c, int flags) : juce::ComponentPeer (c, flags), bounds (c.getBounds()) {}

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& b, bool) override { bounds = b; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    using juce::ComponentPeer::localToGlobal;
    using juce::ComponentPeer::globalToLocal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>& area) override { dirty.add (area.getIntersection (bounds.withZeroOrigin())); }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    juce::Rectangle<int> bounds;
    juce::RectangleList<int> dirty;
};

class VirtualScreen::Window : public juce::Component
{
public:
    explicit Window (juce::Component& content)
    {
        setBounds (content.getLocalBounds());
        addAndMakeVisible (content);
        setOpaque (true);
        setVisible (true);
        addToDesktop (0);
    }

    ~Window() override { removeFromDesktop(); }

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
    {
        peer = new Peer (*this, styleFlags);
        return peer;
    }

    Peer* peer = nullptr;
};

VirtualScreen::VirtualScreen (juce::Component& content) : window (std::make_unique<Window> (content))
{
    painting.image = juce::Image (juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
    window->peer->dirty = juce::RectangleList<int> (window->getLocalBounds());
    refresh();
}

VirtualScreen::~VirtualScreen()
{
    window->removeAllChildren();
}

bool VirtualScreen::refresh()
{
    auto dirty = std::exchange (window->peer->dirty, {});
    if (dirty.isEmpty())
        return false;

    PaintRecorder recorder (painting.image);
    {
        juce::Graphics g (recorder);
        g.reduceClipRegion (dirty);
        g.fillAll (juce::Colour (0xff202020));
        window->paintEntireComponent (g, false);
    }
    recorder.setFill (juce::Colours::transparentBlack);    // ends the last run

    // What lay in the repainted areas is replaced by what was painted there now.
    auto touched = [&dirty] (juce::Rectangle<float> r) { return dirty.intersectsRectangle (r.getSmallestIntegerContainer()); };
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
