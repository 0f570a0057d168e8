#pragma once

#include "tests/support/PaintRecorder.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace viewtest
{
using testing_support::DrawnText;
using testing_support::Painting;

// The one line drawn inside an area whose text is exactly this.
inline const DrawnText* textIn (const Painting& p, juce::Rectangle<float> area, const juce::String& text)
{
    for (const auto* t : p.within (area))
        if (t->text == text)
            return t;
    return nullptr;
}

// The lines drawn inside an area on the same row as another line.
inline std::vector<const DrawnText*> sameRow (const Painting& p, juce::Rectangle<float> area, const DrawnText& on)
{
    std::vector<const DrawnText*> row;
    for (const auto* t : p.within (area))
        if (std::abs (t->bounds.getCentreY() - on.bounds.getCentreY()) < 5.0f)
            row.push_back (t);
    return row;
}

inline ::testing::AssertionResult drawnAs (const DrawnText* t, const juce::String& text, juce::Colour colour, const Painting& p)
{
    if (t == nullptr)
        return ::testing::AssertionFailure() << "\"" << text << "\" not drawn; drawn:\n" << p.listing();
    if (t->colour != colour)
        return ::testing::AssertionFailure() << "\"" << text << "\" drawn in " << t->colour.toDisplayString (true) << ", not "
                                             << colour.toDisplayString (true);
    return ::testing::AssertionSuccess();
}

// A solid fill in a colour, about size x size, centred on the row of a line.
inline bool roundFillOnRow (const Painting& p, const DrawnText& on, juce::Colour colour, float size)
{
    for (const auto* f : p.fillsIn (colour))
        if (std::abs (f->bounds.getWidth() - size) < 0.6f && std::abs (f->bounds.getHeight() - size) < 0.6f
            && std::abs (f->bounds.getCentreY() - on.bounds.getCentreY()) < 4.0f)
            return true;
    return false;
}
} // namespace viewtest
