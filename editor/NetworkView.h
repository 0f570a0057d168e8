#pragma once

#include "views/RowHelpers.h"
#include "ui/PaintCache.h"

#include <array>
#include <vector>

// The list of every copy that holds a registry slot: rank badges, arrows,
// level, how much each gives way, solo and off. Its rows can be dragged to a
// new rank. The editor repaints it; it has no timer of its own.
class NetworkView : public juce::Component
{
public:
    struct Arrow
    {
        int slot = -1;
        juce::Rectangle<float> up, down;
        int rank = 1;
    };

    struct Hit
    {
        int slot = -1;
        juce::Rectangle<float> solo, off;
    };

    explicit NetworkView (PriorityProcessor& p);
    ~NetworkView() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The giving-way column of a row: "off", "leads" or the smoothed cut.
    static juce::String cutText (bool heardDry, int rank, float cutDb);

    PriorityProcessor& proc;
    std::vector<qlui::RowGeom> rows;
    std::vector<Arrow> arrows;
    int dragSlot = -1;
    bool dragging = false;
    float dragY = 0.0f;
    float dragStartY = 0.0f;
    std::vector<Hit> hits;
    std::vector<std::pair<int, juce::Rectangle<float>>> badges;
    std::array<float, ql::kNumSlots> levelSmooth {};
    std::array<float, ql::kNumSlots> cutSmooth {};

private:
    ui::PaintCache windowCache { true };

    struct Row
    {
        int slot = -1;
        int rank = 1;
        int joinNumber = 0;
        juce::String name;
        float levelDb = -100.0f;
        float cutDb = 0.0f;
        bool playing = false;
    };

    static bool rowOrder (const Row& a, const Row& b);

    void collectRows (std::vector<Row>& out) const;
    void paintRow (juce::Graphics& g, const Row& row, juce::Rectangle<float> r);
    bool pressArrow (juce::Point<float> p);
    bool pressBadge (juce::Point<float> p);
    bool pressPill (juce::Point<float> p);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkView)
};
