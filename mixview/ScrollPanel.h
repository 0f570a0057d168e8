#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A well of the mix view whose content can be taller than the well: what is
// shown is clipped to the view, the mouse wheel and a rack-look scroll bar at
// the right move it, and the bar shows only while something is out of view.
// Content positions are measured from the view's top at scroll offset 0.
class ScrollPanel : public juce::Component,
                    private juce::ScrollBar::Listener
{
public:
    // padX and padY: the well's margins around the view.
    ScrollPanel (float padX, float padY);
    ~ScrollPanel() override;

    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // The content's height; the offset is kept in range and the bar shown only when needed.
    void setContentHeight (float height);
    float contentHeight() const noexcept { return content; }
    float scrollOffset() const noexcept { return offset; }
    float maxOffset() const noexcept;
    bool overflows() const noexcept { return maxOffset() > 0.0f; }

    void scrollTo (float newOffset);
    void scrollBy (float delta) { scrollTo (offset + delta); }
    // Scrolls the least that brings content from top to bottom into view.
    void reveal (float top, float bottom);

    // The part of the well that shows content, in local coordinates, beside
    // the bar while it shows, or as it would be with or without the bar.
    juce::Rectangle<float> viewArea() const noexcept { return viewAreaFor (bar.isVisible()); }
    juce::Rectangle<float> viewAreaFor (bool withBar) const noexcept;
    // Where a content y lies in local coordinates at the present offset.
    float toLocalY (float contentY) const noexcept { return viewArea().getY() + contentY - offset; }

    juce::ScrollBar& scrollBar() noexcept { return bar; }

    static constexpr float kBarWidth = 8.0f;
    // Pixels per unit of wheel travel: a notch of a mouse wheel moves about 1.5 rows of the track list.
    static constexpr float kWheelPixels = 224.0f;

protected:
    // The well, and the bar's groove while it shows.
    void paintWell (juce::Graphics&) const;

private:
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void updateBar();
    juce::Rectangle<float> barArea() const noexcept;

    const float padX, padY;
    float content = 0.0f;
    float offset = 0.0f;
    juce::ScrollBar bar { true };
};
