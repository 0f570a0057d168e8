#pragma once

#include <juce_graphics/juce_graphics.h>

namespace art
{
// An embedded image, decoded once by JUCE's image cache.
juce::Image image (const char* data, int size);

// Nine-slice blit of art stored at twice its drawn size: the corners are
// inset pixels in the image and inset / 2 on screen.
void nine (juce::Graphics& g, const juce::Image& img, juce::Rectangle<float> r, int inset);

// Fills r with the image tiled at half size, its grid anchored at origin.
void tile (juce::Graphics& g, const juce::Image& img, juce::Rectangle<float> r, juce::Point<float> origin);
} // namespace art
