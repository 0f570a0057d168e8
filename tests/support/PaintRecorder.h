#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace testing_support
{
// One line of text as it was drawn: its characters read back from the glyphs,
// where it landed (device pixels of the painted image) and its ink.
struct DrawnText
{
    juce::String text;
    juce::Rectangle<float> bounds;    // from the first glyph's left to the last one's advance, ascent to descent
    juce::Colour colour;              // the fill's colour with the context's opacity
    bool bold = false;
};

// One filled area (rectangle or path, strokes included, as JUCE fills a
// stroke's outline) with its solid colour; gradients and images are noted
// with an empty colour.
struct DrawnFill
{
    juce::Rectangle<float> bounds;    // device pixels
    juce::Path path;                  // device pixels
    juce::Colour colour;
    bool solid = false;
};

// A software renderer that paints into an image as usual and also records
// every run of glyphs and every fill it draws, so tests read texts back from
// what was painted without ever comparing text pixels.
class PaintRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit PaintRecorder (const juce::Image& target);

    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void fillRect (const juce::Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

    std::vector<DrawnText> texts;
    std::vector<DrawnFill> fills;

private:
    struct Glyph
    {
        juce::juce_wchar character;
        float x, baseline, advance;    // user space of the run
    };

    void recordFill (juce::Path devicePath);
    void endRun();
    juce::Colour currentColour() const;
    juce::juce_wchar characterOf (const juce::Font&, int glyphNumber);

    std::vector<Glyph> run;
    juce::Font runFont;
    juce::AffineTransform runTransform;
    juce::Colour runColour;
    std::map<const juce::Typeface*, std::map<int, juce::juce_wchar>> characters;
};

// What one paint of a component showed: the image and the records.
struct Painting
{
    juce::Image image;
    std::vector<DrawnText> texts;
    std::vector<DrawnFill> fills;

    // The drawn line whose text is exactly this, or null.
    const DrawnText* find (const juce::String& text) const;
    // Every drawn line that starts with a prefix.
    std::vector<const DrawnText*> startingWith (const juce::String& prefix) const;
    // Every drawn line whose middle lies inside an area.
    std::vector<const DrawnText*> within (juce::Rectangle<float> area) const;
    // Every text drawn, one per line, for messages.
    juce::String listing() const;
    // The solid fills drawn in a colour (exact ARGB).
    std::vector<const DrawnFill*> fillsIn (juce::Colour colour) const;
};

// Paints a component and its children as a window would show them.
Painting paintAndRecord (juce::Component&, juce::Colour background = juce::Colour (0xff202020));
} // namespace testing_support
