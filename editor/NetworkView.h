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

    PriorityProcessor& proc;
    NetworkRows list;

private:
    ui::PaintCache windowCache { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkView)
};
