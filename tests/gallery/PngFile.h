#pragma once

#include <juce_graphics/juce_graphics.h>

#include <iostream>

// Writes an image as a PNG file (replacing it) and prints its path; false with a message on failure.
inline bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! (stream.setPosition (0) && stream.truncate().wasOk())
        || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << file.getFullPathName() << "\n";
    return true;
}
