#pragma once

#include "editor/NetworkRows.h"
#include "ui/PaintCache.h"

// The NETWORK section's display: a header that counts the copies and names
// the columns, over the scrolling rows of every copy that holds a registry
// slot. The editor repaints it; it has no timer of its own.
class NetworkView : public juce::Component
{
public:
    explicit NetworkView (PriorityProcessor& p);
    ~NetworkView() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // Called every tick: the header repaints when the count of copies
    // changes, the rows where what they show changed.
    void update();

    PriorityProcessor& proc;
    NetworkRows list;

private:
    juce::Rectangle<int> headerArea() const;

    ui::PaintCache windowCache { true };
    int headerCount = -1;   // the count of copies the header shows

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkView)
};
