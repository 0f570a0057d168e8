/*
 * Draws the NETWORK section: a cached LED window as background, a header line with the copy count
 * and column names, and the child row list placed below it. update() is called from outside; it
 * counts the used registry slots and compares that with headerCount, the count last painted while
 * the clip covered the whole header, so only the header strip repaints when the count moves. The
 * list then refreshes itself. The drop marker is painted over the children in the list's own
 * coordinates, and wheel events over the header are passed to the list.
 */
#include "editor/NetworkView.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Panels.h"

namespace
{
juce::Rectangle<float> innerArea (juce::Rectangle<int> bounds)
{
    // Insets 12 px left and right and 10 px top and bottom, with both sizes clamped at zero so
    // small bounds still give a usable rectangle.
    auto area = bounds.toFloat().reduced (12.0f, 10.0f);
    area.setSize (juce::jmax (area.getWidth(), 0.0f), juce::jmax (area.getHeight(), 0.0f));
    return area;
}

int copiesListed (const ql::Network& network)
{
    int count = 0;
    // Each slot's used flag is loaded separately.
    for (const auto& slot : network.slots)
        count += slot.used.load() != 0 ? 1 : 0;
    return count;
}
} // namespace

NetworkView::NetworkView (PriorityProcessor& p) : proc (p), list (p)
{
    // The display window covers every pixel, so nothing behind it need be drawn.
    setOpaque (true);
    addAndMakeVisible (list);
}

NetworkView::~NetworkView() = default;

void NetworkView::resized()
{
    auto area = innerArea (getLocalBounds());
    // Drops the 14 px header strip plus a 6 px gap, so the rows start below the column names.
    area.removeFromTop (14.0f + 6.0f);
    list.setBounds (area.toNearestInt());
}

juce::Rectangle<int> NetworkView::headerArea() const
{
    // Rounded outward to whole pixels so a repaint of this area covers every pixel the header text
    // touches.
    return innerArea (getLocalBounds()).removeFromTop (14.0f).getSmallestIntegerContainer();
}

void NetworkView::update()
{
    // headerCount starts at -1, so the first update always repaints the header.
    if (copiesListed (proc.getNetwork()) != headerCount)
        repaint (headerArea());
    list.update();
}

void NetworkView::paint (juce::Graphics& g)
{
    windowCache.draw (g, getLocalBounds(), 0, [this] (juce::Graphics& cache) { ui::paintLedWindow (cache, getLocalBounds().toFloat()); });

    const auto count = copiesListed (proc.getNetwork());
    // Records the count as shown only when this paint covers the whole header, so a partial
    // repaint never marks a count as drawn.
    if (g.getClipBounds().contains (headerArea()))
        headerCount = count;
    // The column names stay above their columns when the scroll bar takes its strip.
    // Texts are laid out before any clip applies: the rows' repaints pass the header by.
    if (! g.clipRegionIntersects (headerArea()))
        return;
    const auto header = innerArea (getLocalBounds()).removeFromTop (14.0f).withTrimmedRight (list.barSpace (count));
    g.setFont (ui::uiFont (10.0f, true));
    g.setColour (ui::colours::dim);
    g.drawText (juce::String (count) + (count == 1 ? " COPY" : " COPIES") + "  -  DRAG OR USE ARROWS", header,
                juce::Justification::centredLeft, true);
    g.drawText ("SOLO  OFF", header, juce::Justification::centredRight, true);
    // Placed 68 px in from the right edge so it sits left of the SOLO OFF label.
    g.drawText ("GIVING WAY", header.withTrimmedRight (68.0f), juce::Justification::centredRight, true);
}

void NetworkView::paintOverChildren (juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState saved (g);
    // Moves the origin to the list's top-left so paintDropMarker draws in the list's coordinates;
    // the saved state undoes this afterwards.
    g.addTransform (juce::AffineTransform::translation (list.getPosition().toFloat()));
    list.paintDropMarker (g);
}

void NetworkView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The header scrolls the rows too.
    list.mouseWheelMove (e.getEventRelativeTo (&list), wheel);
}
