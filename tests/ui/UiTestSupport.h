#pragma once

#include "ui/UiKit.h"

#include <VothArt.h>
#include <gtest/gtest.h>

#include <functional>

namespace uitest
{
// Every test starts and ends with the skin as a fresh process has it.
class SkinTest : public ::testing::Test
{
protected:
    SkinTest() { ui::rackSkin() = {}; }
    ~SkinTest() override { ui::rackSkin() = {}; }

    static void setSkin (bool enabled, bool lightPlate, int handleStyle = 0)
    {
        auto& skin = ui::rackSkin();
        skin.enabled = enabled;
        skin.lightPlate = lightPlate;
        skin.handleStyle = handleStyle;
    }
};

inline juce::Image paintImage (int w, int h, const std::function<void (juce::Graphics&)>& paint,
                               juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}

inline juce::Image paintComponent (juce::Component& c, juce::Colour background = juce::Colour (0xff202020))
{
    return paintImage (c.getWidth(), c.getHeight(), [&] (juce::Graphics& g) { c.paintEntireComponent (g, false); }, background);
}

// Largest difference of the four channels.
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    if (channelDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true) << " within " << tolerance;
}

inline bool imagesEqual (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace uitest

namespace uitest
{
// A mouse event on a component at a local position, as the desktop's mouse would send it.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, clicks, false);
}
} // namespace uitest

namespace uitest
{
// Whether every pixel of an area inks its background no more than the colour
// would at full coverage: text drawn in that colour (or fainter) passes, any
// brighter ink fails. `background` is the same picture without the ink.
inline ::testing::AssertionResult inkedNoMoreThan (const juce::Image& image, const juce::Image& background,
                                                   juce::Rectangle<int> area, juce::Colour ink, int tolerance = 3)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto under = background.getPixelAt (x, y);
            const auto limit = channelDistance (under.overlaidWith (ink), under);
            if (channelDistance (image.getPixelAt (x, y), under) > limit + tolerance)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << image.getPixelAt (x, y).toDisplayString (true)
                                                     << " over " << under.toDisplayString (true) << ", brighter than "
                                                     << ink.toDisplayString (true) << " would ink it";
        }
    return ::testing::AssertionSuccess();
}

// The largest difference between a picture and its background in an area.
inline int strongestInk (const juce::Image& image, const juce::Image& background, juce::Rectangle<int> area)
{
    int strongest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            strongest = juce::jmax (strongest, channelDistance (image.getPixelAt (x, y), background.getPixelAt (x, y)));
    return strongest;
}
} // namespace uitest
