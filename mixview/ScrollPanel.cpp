/*
 * Keeps a scroll offset into content taller than the well and a scroll bar in step with it.
 * setContentHeight, scrollTo and resized all end in updateBar, which clamps the offset, sets the
 * bar's range and shows or hides it. Dragging the bar comes back through scrollBarMoved into
 * scrollTo. Subclasses draw the content, calling paintWell and placing content with viewArea and
 * toLocalY.
 */
#include "mixview/ScrollPanel.h"

#include "ui/Palette.h"

namespace
{
const juce::Colour kThumb { 0xffffc857 };
constexpr float kBarInset = 2.0f;    // between the bar and the well's edge
constexpr float kBarGap = 2.0f;      // between the content and the bar
} // namespace

ScrollPanel::ScrollPanel (float marginX, float marginY) : padX (marginX), padY (marginY)
{
    bar.setAutoHide (false);
    bar.setColour (juce::ScrollBar::thumbColourId, kThumb.withAlpha (0.55f));
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    bar.addListener (this);
    addChildComponent (bar);
}

ScrollPanel::~ScrollPanel()
{
    bar.removeListener (this);
}

juce::Rectangle<float> ScrollPanel::barArea() const noexcept
{
    const auto well = getLocalBounds().toFloat();
    return { well.getRight() - kBarInset - kBarWidth, well.getY() + padY, kBarWidth,
             juce::jmax (0.0f, well.getHeight() - 2.0f * padY) };
}

juce::Rectangle<float> ScrollPanel::viewAreaFor (bool withBar) const noexcept
{
    // Margins are capped at half the size, so a well smaller than twice its padding gives an empty
    // view rather than a negative one.
    auto view = getLocalBounds().toFloat().reduced (juce::jmin (padX, (float) getWidth() * 0.5f),
                                                    juce::jmin (padY, (float) getHeight() * 0.5f));
    if (withBar)
        view.setRight (juce::jmax (view.getX(), juce::jmin (view.getRight(), barArea().getX() - kBarGap)));
    return view;
}

float ScrollPanel::maxOffset() const noexcept
{
    const auto viewHeight = getLocalBounds().toFloat().reduced (0.0f, padY).getHeight();
    // Uses the height inside padY, not viewArea, so the result does not depend on whether the bar
    // shows; e.g. content 500 in a well 316 tall with padY 8 gives a view of 300 and a max offset
    // of 200.
    return juce::jmax (0.0f, content - juce::jmax (0.0f, viewHeight));
}

void ScrollPanel::resized()
{
    bar.setBounds (barArea().toNearestInt());
    updateBar();
}

void ScrollPanel::setContentHeight (float height)
{
    if (height == content)
        return;

    content = juce::jmax (0.0f, height);
    updateBar();
}

void ScrollPanel::scrollTo (float newOffset)
{
    const auto clamped = juce::jlimit (0.0f, maxOffset(), newOffset);
    if (clamped == offset)
        return;

    offset = clamped;
    updateBar();
    repaint();
}

void ScrollPanel::reveal (float top, float bottom)
{
    const auto viewHeight = viewArea().getHeight();
    if (top < offset)
        scrollTo (top);
    else if (bottom > offset + viewHeight)
        scrollTo (juce::jmin (top, bottom - viewHeight));
}

void ScrollPanel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Consumed even when nothing scrolls: a wheel over the page must not scroll the host.
    scrollBy (-wheel.deltaY * kWheelPixels);
}

void ScrollPanel::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    scrollTo ((float) newRangeStart);
}

void ScrollPanel::updateBar()
{
    // Clamped first, since shorter content or a taller well can leave the old offset past the new
    // end.
    offset = juce::jlimit (0.0f, maxOffset(), offset);

    const auto viewHeight = (double) juce::jmax (0.0f, (float) getHeight() - 2.0f * padY);
    bar.setRangeLimits (0.0, juce::jmax ((double) content, viewHeight), juce::dontSendNotification);
    bar.setCurrentRange (offset, viewHeight, juce::dontSendNotification);
    bar.setSingleStepSize (30.0);

    if (bar.isVisible() != overflows())
    {
        bar.setVisible (overflows());
        repaint();
    }
}

void ScrollPanel::paintWell (juce::Graphics& g) const
{
    g.setColour (ui::colours::well);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    if (! bar.isVisible())
        return;

    const auto groove = barArea();
    g.setColour (ui::colours::well.darker (0.5f));
    g.fillRoundedRectangle (groove, kBarWidth * 0.5f);
    g.setColour (ui::colours::border);
    g.drawRoundedRectangle (groove.reduced (0.5f), kBarWidth * 0.5f, 1.0f);
}
