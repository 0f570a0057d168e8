#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Paints a level bar, a rounded groove with the rounded level over its left
// part, as two fillRoundedRectangle calls paint it, for a fraction of their
// cost: at a whole-numbered display scale each pill is blended from a small
// image of it, kept per sub-pixel place and colour; the bar's straight part
// comes from the full-length pill and its right end from an image of that
// end alone, kept per sub-pixel end. A blended image is cut cleanly by any
// clip, where a path loses a 256th in the last column a clip cuts.
class LevelBarPainter
{
public:
    LevelBarPainter (juce::Colour grooveColour, float cornerSize);

    void paint (juce::Graphics& g, juce::Rectangle<float> groove, float level, juce::Colour levelColour);

    // Whether any part of a bar painted at this scale shows as the whole
    // bar does, so that a repaint of just the columns that change is enough.
    static bool paintsAnyPartAlike (float scale) noexcept;

    // The columns in which bars of levels a and b in a groove differ, with
    // a column to spare on either side.
    juce::Rectangle<int> columnsThatDiffer (juce::Rectangle<float> groove, float a, float b) const;

private:
    struct Pill
    {
        float length = 0.0f; // in device pixels
        juce::Image image;
    };

    // The pills of one colour at one sub-pixel place of the groove, drawn
    // where the first groove seen at that place lay.
    struct Place
    {
        float scale = 0.0f;
        juce::Point<float> fraction;
        juce::Rectangle<float> groove;
        juce::Colour colour;
        Pill whole;
        std::vector<Pill> ends; // by the 256th of a device pixel at which their right end lies
    };

    Place& placeOf (float scale, juce::Rectangle<float> groove, juce::Colour colour);
    juce::Image pillImage (const Place& place, float length) const;
    static void blend (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> part, juce::Point<int> devicePos, float scale);

    juce::Colour grooveColour;
    float corner;
    std::vector<Place> places;
};
