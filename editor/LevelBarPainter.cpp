#include "editor/LevelBarPainter.h"

#include <cmath>

namespace
{
// Places enough for every row in view at a few scroll offsets and colours.
constexpr size_t kMostPlaces = 48;
// An end is kept per 256th of a device pixel.
constexpr int kEndSteps = 256;

float fractionOf (float v)
{
    return v - std::floor (v);
}
} // namespace

LevelBarPainter::LevelBarPainter (juce::Colour groove, float cornerSize) : grooveColour (groove), corner (cornerSize)
{
    places.reserve (kMostPlaces);
}

bool LevelBarPainter::paintsAnyPartAlike (float scale) noexcept
{
    // A power of two: an image's place divided by it and multiplied back
    // lands on whole device pixels exactly, and the image is blended as it is.
    int exponent = 0;
    return scale >= 1.0f && std::frexp (scale, &exponent) == 0.5f;
}

juce::Rectangle<int> LevelBarPainter::columnsThatDiffer (juce::Rectangle<float> groove, float a, float b) const
{
    // Left of the shorter bar's right end the two are the same pill, unless
    // the shorter one is so short that its left end is rounded otherwise or
    // it is drawn as a path (see paint).
    const auto shorter = juce::jmin (a, b), longer = juce::jmax (a, b);
    const auto left = shorter < 2.0f * corner + 3.0f ? std::floor (groove.getX()) : std::floor (groove.getX() + shorter - corner);
    const auto right = std::ceil (groove.getX() + longer);
    return juce::Rectangle<float>::leftTopRightBottom (left, groove.getY(), right, groove.getBottom()).getSmallestIntegerContainer();
}

LevelBarPainter::Place& LevelBarPainter::placeOf (float scale, juce::Rectangle<float> groove, juce::Colour colour)
{
    const juce::Point<float> fraction { fractionOf (groove.getX() * scale), fractionOf (groove.getY() * scale) };
    for (auto& place : places)
        if (place.scale == scale && place.fraction == fraction && place.colour == colour
            && place.groove.getWidth() == groove.getWidth() && place.groove.getHeight() == groove.getHeight())
            return place;

    if (places.size() == kMostPlaces)
        places.clear();

    Place place;
    place.scale = scale;
    place.fraction = fraction;
    // Drawn at a place that depends on nothing but the fraction, so that an
    // image made again is the same image.
    place.groove = { (1.0f + fraction.x) / scale, (1.0f + fraction.y) / scale, groove.getWidth(), groove.getHeight() };
    place.colour = colour;
    place.whole = { groove.getWidth() * scale, pillImage (place, groove.getWidth() * scale) };
    place.ends.resize (kEndSteps);
    places.push_back (std::move (place));
    return places.back();
}

juce::Image LevelBarPainter::pillImage (const Place& place, float length) const
{
    // A transparent pixel beyond the pill on every side: a path that meets
    // the edge of what it is drawn into loses a 256th there.
    const auto box = place.groove.withWidth (length / place.scale) * place.scale;
    juce::Image image (juce::Image::ARGB, (int) std::ceil (box.getRight()) + 1, (int) std::ceil (box.getBottom()) + 1, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (place.scale));
    g.setColour (place.colour);
    g.fillRoundedRectangle (place.groove.withWidth (length / place.scale), corner);
    return image;
}

void LevelBarPainter::blend (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> part, juce::Point<int> devicePos,
                             float scale)
{
    // Only what the clip's bounds reach: JUCE cuts an image by the gaps
    // between the clip's rectangles over all of the image's area.
    const auto clip = (g.getClipBounds().toFloat() * scale).getSmallestIntegerContainer() - devicePos;
    part = part.getIntersection (image.getBounds()).getIntersection (clip);
    if (part.isEmpty())
        return;

    const auto at = (devicePos + part.getPosition()).toFloat() / scale;
    g.drawImageTransformed (part == image.getBounds() ? image : image.getClippedImage (part),
                            juce::AffineTransform::scale (1.0f / scale).translated (at.x, at.y));
}

void LevelBarPainter::paint (juce::Graphics& g, juce::Rectangle<float> groove, float level, juce::Colour levelColour)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bar = groove.withWidth (level);
    if (! paintsAnyPartAlike (scale))
    {
        g.setColour (grooveColour);
        g.fillRoundedRectangle (groove, corner);
        g.setColour (levelColour);
        g.fillRoundedRectangle (bar, corner);
        return;
    }

    // Images are blended as they are, at full opacity.
    g.setColour (juce::Colours::black);
    const auto origin = groove.getPosition() * scale;
    // The device pixel where an image's top left lies: one before the pill.
    const juce::Point<int> at { (int) std::floor (origin.x) - 1, (int) std::floor (origin.y) - 1 };
    {
        const auto& place = placeOf (scale, groove, grooveColour);
        blend (g, place.whole.image, place.whole.image.getBounds(), at, scale);
    }

    const auto length = level * scale;
    const auto shortest = std::ceil (2.0f * corner * scale) + 3.0f;
    if (length < shortest || level > groove.getWidth())
    {
        if (level > 0.0f)
        {
            g.setColour (levelColour);
            g.fillRoundedRectangle (bar, corner);
        }
        return;
    }

    auto& place = placeOf (scale, groove, levelColour);

    // Left of where the right end's rounding may begin, the bar is the
    // full-length pill; from there on it is an end kept for this sub-pixel
    // end, drawn as short as it may be and moved along by whole pixels.
    const auto split = (int) std::floor (origin.x + length - corner * scale);
    blend (g, place.whole.image, { 0, 0, split - at.x, place.whole.image.getHeight() }, at, scale);

    const auto shift = std::floor (length - shortest);
    const auto endLength = length - shift;
    auto& end = place.ends[(size_t) juce::jlimit (0, kEndSteps - 1, (int) ((endLength - shortest) * (float) kEndSteps))];
    if (end.image.isNull() || end.length != endLength)
        end = { endLength, pillImage (place, endLength) };

    const auto moved = at + juce::Point<int> { (int) shift, 0 };
    blend (g, end.image, juce::Rectangle<int>::leftTopRightBottom (split - moved.x, 0, end.image.getWidth(), end.image.getHeight()), moved,
           scale);
}
