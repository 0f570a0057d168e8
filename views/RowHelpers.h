#pragma once

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Helpers shared by every list of copies: the window's network list and the
// mix view's track list.
namespace qlui
{
// The colour of a rank; ranks outside 1..8 take the nearest one's.
inline juce::Colour rankColour (int rank)
{
    static const juce::Colour cols[] { juce::Colour (0xffffc857), juce::Colour (0xffffa53c),
                                       juce::Colour (0xffff7a6b), juce::Colour (0xffff6fae),
                                       juce::Colour (0xffc79bf2), juce::Colour (0xff9aa7ff),
                                       juce::Colour (0xff6fb8ff), juce::Colour (0xff6fd3f5) };
    return cols[juce::jlimit (1, 8, rank) - 1];
}

// The rank a view shows for a slot: this copy's own "rank" parameter, or
// another copy's pending request while there is one, else its published rank.
int shownRank (const PriorityProcessor& proc, int slot);

// One drawn row of a list of copies, kept for hit tests and drag and drop.
struct RowGeom
{
    int slot = -1;
    juce::Rectangle<float> bounds;
    int rank = 1;
    int64_t uid = 0; // the copy the row showed when it was drawn

    ql::CopyRef copy() const noexcept { return { slot, uid }; }
};

// Where drawArrows puts the two rank arrows in area, without drawing them.
void arrowBoxes (juce::Rectangle<float> area, juce::Rectangle<float>& upOut, juce::Rectangle<float>& downOut);

// The two rank arrows in area; their boxes go to upOut and downOut.
void drawArrows (juce::Graphics& g, juce::Rectangle<float> area, juce::Rectangle<float>& upOut,
                 juce::Rectangle<float>& downOut, bool upEnabled, bool downEnabled);
// The arrows alone, in boxes arrowBoxes gave.
void paintArrows (juce::Graphics& g, juce::Rectangle<float> up, juce::Rectangle<float> down, bool upEnabled,
                  bool downEnabled);

// One pill as it looks: a rounded box, lit in colour when on, and its text.
// The lists copy their pills from images of this.
void paintPill (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool on, juce::Colour colour);

// Where drawSoloOff puts the "S" and "OFF" pills in area, without drawing them.
void soloOffBoxes (juce::Rectangle<float> area, juce::Rectangle<float>& soloOut, juce::Rectangle<float>& offOut);

// The "S" and "OFF" pills at the right of area; their boxes go to soloOut and offOut.
void drawSoloOff (juce::Graphics& g, juce::Rectangle<float> area, bool soloOn, bool offOn,
                  juce::Rectangle<float>& soloOut, juce::Rectangle<float>& offOut);
// The pills alone, in boxes soloOffBoxes gave.
void paintSoloOff (juce::Graphics& g, juce::Rectangle<float> solo, juce::Rectangle<float> off, bool soloOn, bool offOn);

// The "S" and "OFF" pills' actions: the flag is loaded, then its new value
// exchanged in (all views run on the message thread; audio threads only read).
// Each acts only while the slot still holds the copy; false when it did not.
bool toggleSolo (ql::Network& network, const ql::CopyRef& copy);
bool toggleOff (ql::Network& network, const ql::CopyRef& copy);

// The rank a dragged row takes when dropped at y, always 1..8; dropped inside
// its own row it keeps the rank it was drawn with.
int dropRank (const std::vector<RowGeom>& rows, int draggedSlot, float y);

// The drop line across the list and the box naming the rank.
void drawDropMarker (juce::Graphics& g, juce::Rectangle<float> list, float y, int rank);

// Opens the rank menu of a copy under the mouse; the choice goes to requestRank.
void showRankMenu (PriorityProcessor& proc, const ql::CopyRef& copy, juce::Component* target);

// What the rank menu does with its result: requestRank while the target
// lives and the slot still holds the copy.
void rankMenuResult (PriorityProcessor& proc, const ql::CopyRef& copy,
                     const juce::WeakReference<juce::Component>& target, int result);
} // namespace qlui
