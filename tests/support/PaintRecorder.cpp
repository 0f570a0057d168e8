/*
 * Implements PaintRecorder, which draws as usual and records what it drew, plus the queries a
 * Painting offers over those records. Every fill call turns its shape into a path for recordFill,
 * which keeps it in device pixels with its colour. drawGlyph maps each glyph number back to a
 * character and gathers neighbouring glyphs into a run, which endRun turns into one DrawnText.
 * Fills, fill and opacity changes and image draws all end the current run. paintAndRecord paints a
 * component through a recorder and moves both lists into a Painting.
 */
#include "tests/support/PaintRecorder.h"

#include <cmath>

namespace testing_support
{
namespace
{
// Characters whose glyphs the views draw; a glyph maps back to the first of them that uses it.
const juce::String& knownCharacters()
{
    // Printable ASCII from 0x21 to 0x7e plus a few extra characters; space is left out because
    // endRun rebuilds spaces from the gaps between glyphs.
    static const juce::String chars = [] {
        juce::String s;
        for (juce::juce_wchar c = 0x21; c < 0x7f; ++c)
            s += juce::String::charToString (c);
        return s + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6\xc2\xb1\xe2\x80\x93\xe2\x80\x94\xc2\xb0"));
    }();
    return chars;
}
} // namespace

PaintRecorder::PaintRecorder (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

// The run is closed before the fill changes, so its colour is the one its glyphs were drawn in.
void PaintRecorder::setFill (const juce::FillType& f)
{
    endRun();
    juce::LowLevelGraphicsSoftwareRenderer::setFill (f);
}

void PaintRecorder::setOpacity (float o)
{
    endRun();
    juce::LowLevelGraphicsSoftwareRenderer::setOpacity (o);
}

void PaintRecorder::fillRect (const juce::Rectangle<int>& r, bool replace)
{
    juce::Path p;
    p.addRectangle (r.toFloat());
    recordFill (p);
    juce::LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
}

void PaintRecorder::fillRect (const juce::Rectangle<float>& r)
{
    juce::Path p;
    p.addRectangle (r);
    recordFill (p);
    juce::LowLevelGraphicsSoftwareRenderer::fillRect (r);
}

void PaintRecorder::fillRectList (const juce::RectangleList<float>& list)
{
    juce::Path p;
    for (const auto& r : list)
        p.addRectangle (r);
    recordFill (p);
    juce::LowLevelGraphicsSoftwareRenderer::fillRectList (list);
}

void PaintRecorder::fillPath (const juce::Path& path, const juce::AffineTransform& t)
{
    juce::Path p (path);
    p.applyTransform (t);
    recordFill (p);
    juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, t);
}

void PaintRecorder::drawImage (const juce::Image& image, const juce::AffineTransform& t)
{
    endRun();
    juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, t);
}

void PaintRecorder::drawLine (const juce::Line<float>& line)
{
    juce::Path p;
    p.addLineSegment (line, 1.0f);
    recordFill (p);
    juce::LowLevelGraphicsSoftwareRenderer::drawLine (line);
}

void PaintRecorder::recordFill (juce::Path userPath)
{
    endRun();
    // Shapes outside the clip, with a pixel of slack, are not recorded, though they still pass to
    // the renderer.
    if (! clipRegionIntersects (userPath.getBounds().getSmallestIntegerContainer().expanded (1)))
        return;
    userPath.applyTransform (stack->transform.getTransform());
    const auto& fill = stack->fillType;
    // Gradient and image fills are recorded with an empty colour and solid false, so fillsIn never
    // matches them.
    fills.push_back ({ userPath.getBounds(), userPath, fill.isColour() ? fill.colour : juce::Colour(), fill.isColour() });
}

juce::Colour PaintRecorder::currentColour() const
{
    const auto& fill = stack->fillType;
    return fill.isColour() ? fill.colour : juce::Colour();
}

// The glyph map is built on the first use of each typeface; without a typeface it stays empty and
// every glyph reads as '?'.
juce::juce_wchar PaintRecorder::characterOf (const juce::Font& font, int glyphNumber)
{
    auto* typeface = font.getTypefacePtr().get();
    auto& map = characters[typeface];
    if (map.empty() && typeface != nullptr)
    {
        const auto& chars = knownCharacters();
        // Walking backwards lets earlier characters overwrite later ones, so a glyph shared by
        // several maps to the first; characters that take more than one glyph are skipped.
        for (int i = chars.length(); --i >= 0;)
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            typeface->getGlyphPositions (juce::String::charToString (chars[i]), glyphs, offsets);
            if (glyphs.size() == 1)
                map[glyphs[0]] = chars[i];
        }
    }
    const auto found = map.find (glyphNumber);
    return found != map.end() ? found->second : (juce::juce_wchar) '?';
}

void PaintRecorder::drawGlyph (int glyphNumber, const juce::AffineTransform& t)
{
    const auto& font = getFont();
    const auto character = characterOf (font, glyphNumber);
    const auto x = t.getTranslationX(), baseline = t.getTranslationY();
    // The advance is measured from the recovered character, so an unknown glyph gets the width of
    // '?'.
    const auto advance = font.getStringWidthFloat (juce::String::charToString (character));
    const auto space = juce::jmax (0.5f, font.getStringWidthFloat (" "));

    // Glyphs clipped away are drawn but not recorded, so only visible text is read back.
    if (clipRegionIntersects (juce::Rectangle<float> (x, baseline - font.getAscent(), juce::jmax (1.0f, advance), font.getHeight())
                                  .getSmallestIntegerContainer()))
    {
        if (! run.empty())
        {
            const auto& last = run.back();
            const auto gap = x - (last.x + last.advance);
            // A change of font, colour or transform, a baseline shift over half a pixel, a step
            // leftward, or a gap over six spaces starts a new text; with a space 3 wide, a gap
            // over 18 splits.
            if (font != runFont || currentColour() != runColour || stack->transform.getTransform() != runTransform
                || std::abs (baseline - last.baseline) > 0.5f || x < last.x || gap > 6.0f * space)
                endRun();
        }
        if (run.empty())
        {
            runFont = font;
            runColour = currentColour();
            runTransform = stack->transform.getTransform();
        }
        run.push_back ({ character, x, baseline, advance });
    }

    juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
}

void PaintRecorder::endRun()
{
    if (run.empty())
        return;

    // Never below 0.5, so a font with a zero-width space cannot divide by zero.
    const auto space = juce::jmax (0.5f, runFont.getStringWidthFloat (" "));
    juce::String text;
    for (size_t i = 0; i < run.size(); ++i)
    {
        if (i > 0)
        {
            const auto gap = run[i].x - (run[i - 1].x + run[i - 1].advance);
            // A gap of 7 with a space 3 wide rounds from 2.33 to two spaces; gaps under half a
            // space, or negative ones, add none.
            for (auto n = (int) std::lround (gap / space); n > 0; --n)
                text << ' ';
        }
        text += juce::String::charToString (run[i].character);
    }

    const auto& first = run.front();
    const auto& last = run.back();
    // Built in the run's user space, from the first glyph's left edge to the last glyph's advance,
    // then moved to device pixels by the run's transform.
    const juce::Rectangle<float> user (first.x, first.baseline - runFont.getAscent(),
                                       last.x + last.advance - first.x, runFont.getHeight());
    texts.push_back ({ text, user.transformedBy (runTransform), runColour, runFont.isBold() });
    run.clear();
}

// Returns the first exact match in drawing order.
const DrawnText* Painting::find (const juce::String& text) const
{
    for (const auto& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

std::vector<const DrawnText*> Painting::startingWith (const juce::String& prefix) const
{
    std::vector<const DrawnText*> found;
    for (const auto& t : texts)
        if (t.text.startsWith (prefix))
            found.push_back (&t);
    return found;
}

// Only a text's centre has to lie inside, so a line may stick out of the area.
std::vector<const DrawnText*> Painting::within (juce::Rectangle<float> area) const
{
    std::vector<const DrawnText*> found;
    for (const auto& t : texts)
        if (area.contains (t.bounds.getCentre()))
            found.push_back (&t);
    return found;
}

juce::String Painting::listing() const
{
    juce::String s;
    for (const auto& t : texts)
        s << "\"" << t.text << "\" at " << t.bounds.toString() << " in " << t.colour.toDisplayString (true) << "\n";
    return s;
}

std::vector<const DrawnFill*> Painting::fillsIn (juce::Colour colour) const
{
    std::vector<const DrawnFill*> found;
    for (const auto& f : fills)
        if (f.solid && f.colour == colour)
            found.push_back (&f);
    return found;
}

Painting paintAndRecord (juce::Component& c, juce::Colour background)
{
    Painting painting;
    // At least 1 by 1 pixels so an empty component still gets an image, cleared to transparent.
    painting.image = juce::Image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    {
        PaintRecorder recorder (painting.image);
        {
            // The Graphics is scoped so it is gone before the last run is closed and the records
            // are taken.
            juce::Graphics g (recorder);
            g.fillAll (background);
            c.paintEntireComponent (g, false);
        }
        recorder.setFill (juce::Colours::transparentBlack);    // ends the last run
        // Moved out while the recorder is still alive; it is destroyed at the end of this block.
        painting.texts = std::move (recorder.texts);
        painting.fills = std::move (recorder.fills);
    }
    return painting;
}
} // namespace testing_support
