#pragma once

#include "mixview/ScrollPanel.h"

#include <vector>

class MixView;

// The mix view's list of suggested EQ moves, each at full text size behind a
// dot in its track's colour, then the status; or the status or help text
// while there are no moves. It scrolls when the texts are taller than it, so
// every move APPLY would make can be read before pressing it.
class SuggestionPanel : public ScrollPanel
{
public:
    // One text on show. top and height in content coordinates.
    struct Block
    {
        int slot = -1;    // the move's track; -1 for a status or help text
        float top = 0.0f, height = 0.0f;
        int lines = 0;
        juce::String text;
    };

    explicit SuggestionPanel (MixView& owner);

    void paint (juce::Graphics&) override;

    // The texts of the moves and status on show, laid out for the panel's width.
    const std::vector<Block>& blocks();
    // Where a block is drawn at the present offset, in local coordinates.
    juce::Rectangle<float> areaOf (const Block& block) const;

    static juce::Font font();
    static constexpr float kDotColumn = 14.0f;
    static constexpr float kGap = 10.0f;

private:
    struct Text
    {
        juce::String text;
        juce::Colour colour;
        int slot = -1;
    };

    std::vector<Text> textsOnShow() const;
    void layOut (const std::vector<Text>& texts, float width);

    MixView& owner;
    std::vector<Block> laidOut;
    std::vector<juce::TextLayout> layouts;
    std::vector<Text> laidOutTexts;
    float laidOutWidth = -1.0f;
};
