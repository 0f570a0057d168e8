/*
 * A preset browser strip. The left and right zones step backward and forward through the bank with
 * wraparound, and the middle opens a popup menu grouped by category. Every load goes through the
 * processor's setCurrentProgram. A timer running every 166 ms compares the live parameter values
 * with the bank's snapshot under the bank lock to set the EDITED tag, tracks the shown index, and
 * repaints only when one of these changes. It also dismisses an open menu once the bar stops
 * showing. Menu results arrive through a SafePointer, so a bar destroyed in the meantime is
 * ignored.
 */
#include "editor/PresetBar.h"

#include "ui/ArtBlit.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <VothArt.h>

#include <cmath>

namespace presets
{
namespace
{
const juce::Colour kWell { 0xff0b0a09 };

void fillArrow (juce::Graphics& g, juce::Point<float> c, bool pointsLeft)
{
    const auto dir = pointsLeft ? -1.0f : 1.0f;
    juce::Path p;
    // The base sits 2.7 px behind the centre and is 9 px tall; the tip is 3.6 px ahead. dir
    // mirrors the shape for the left arrow.
    p.addTriangle (c.x - 2.7f * dir, c.y - 4.5f, c.x - 2.7f * dir, c.y + 4.5f, c.x + 3.6f * dir, c.y);
    g.fillPath (p);
}
} // namespace

PresetBar::PresetBar (Bank& bankToBrowse, juce::Colour accentColour) : bank (bankToBrowse), accent (accentColour)
{
    setTooltip ("Starting points for vocals, bass, guitar, drums and more. Click for the list, or use the arrows.");
    startTimer (166);
}

PresetBar::~PresetBar()
{
    // A result arriving later finds no bar, but the menu would stay on screen.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();

    stopTimer();
}

void PresetBar::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void PresetBar::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

PresetBar::Zone PresetBar::zoneAt (float x) const noexcept
{
    // Example: at width 280, x up to 29 steps back, x above 250 steps on, and anything in between
    // opens the menu.
    if (x <= 29.0f)
        return Zone::back;

    return x > (float) getWidth() - 30.0f ? Zone::on : Zone::menu;
}

void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    const auto count = (int) bank.presets.size();
    // With an empty bank every click is ignored, including clicks on the menu zone.
    if (count == 0)
        return;

    const auto cur = shownIndex();

    switch (zoneAt (e.position.x))
    {
        // With no shown preset, back goes to the last preset and on goes to the first. Example
        // with count 10: back from 0 gives (0 + 9) % 10 = 9, and on from 9 gives 0.
        case Zone::back: load (cur < 0 ? count - 1 : (cur + count - 1) % count); break;
        case Zone::on: load (cur < 0 ? 0 : (cur + 1) % count); break;
        case Zone::menu: showPresetMenu(); break;
    }
}

void PresetBar::load (int index)
{
    // The host's own program change, so the host hears of this load as of its own.
    bank.apvts.processor.setCurrentProgram (index);
    // Cleared at once, so the EDITED tag drops before the next timer check.
    edited = false;
    repaint();
}

juce::PopupMenu PresetBar::presetMenu() const
{
    juce::StringArray categories;
    // Categories keep the order in which they first appear in the bank.
    for (const auto& preset : bank.presets)
        categories.addIfNotAlreadyThere (preset.category);

    const auto cur = shownIndex();
    juce::PopupMenu menu;

    for (const auto& category : categories)
    {
        menu.addSectionHeader (category.toUpperCase());

        for (int j = 0; j < (int) bank.presets.size(); ++j)
            if (bank.presets[(size_t) j].category == category)
                menu.addItem (j + 1, bank.presets[(size_t) j].name, true, j == cur);
    }

    return menu;
}

void PresetBar::showPresetMenu()
{
    // Marks the menu as open so the destructor and the timer know to dismiss it.
    menuOpen = true;
    presetMenu().showMenuAsync (juce::PopupMenu::Options()
                                    .withTargetComponent (this)
                                    .withMinimumWidth (getWidth())
                                    .withMaximumNumColumns (2),
                                [bar = juce::Component::SafePointer<PresetBar> (this)] (int result)
                                { presetMenuResult (bar, result); });
}

void PresetBar::presetMenuResult (juce::Component::SafePointer<PresetBar> bar, int result)
{
    if (bar == nullptr)
        return;

    bar->menuOpen = false;

    // A result of 0 (dismissed) leaves the preset unchanged.
    if (result > 0)
        bar->load (result - 1);
}

int PresetBar::shownIndex() const
{
    const auto cur = bank.current();
    // An out-of-range current index is treated as no preset, -1.
    return cur >= 0 && cur < (int) bank.presets.size() ? cur : -1;
}

bool PresetBar::differsFromSnapshot() const
{
    // A host thread may load a preset meanwhile.
    const juce::ScopedLock lock (bank.lock);

    // With no preset loaded, or an empty snapshot, nothing counts as edited.
    if (bank.current() < 0 || bank.snapshot.empty())
        return false;

    const auto now = bank.values();
    // Only the common prefix is compared; a value counts as changed when it moves more than 1e-4
    // away from the snapshot.
    const auto n = juce::jmin (now.size(), bank.snapshot.size());

    for (size_t i = 0; i < n; ++i)
        if (std::abs (now[i] - bank.snapshot[i]) > 1.0e-4f)
            return true;

    return false;
}

void PresetBar::timerCallback()
{
    // When the bar is hidden while its menu is up, the menu is closed here and its flag reset.
    if (menuOpen && ! isShowing())
    {
        juce::PopupMenu::dismissAllActiveMenus();
        menuOpen = false;
    }

    const auto e = differsFromSnapshot();
    const auto cur = shownIndex();

    // Repaints only when the EDITED state or the shown preset changes.
    if (e != edited || cur != lastIndex)
    {
        edited = e;
        lastIndex = cur;
        repaint();
    }
}

juce::String PresetBar::nameText() const
{
    const auto cur = shownIndex();
    return cur < 0 ? juce::String ("PRESETS") : bank.presets[(size_t) cur].name.toUpperCase();
}

juce::String PresetBar::categoryText() const
{
    const auto cur = shownIndex();
    if (cur < 0)
        return {};

    auto text = bank.presets[(size_t) cur].category.toUpperCase();
    return edited ? text + "  -  EDITED" : text;
}

void PresetBar::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat().reduced (0.5f);

    g.setColour (kWell);
    g.fillRoundedRectangle (b.reduced (2.0f), 6.0f);
    art::nine (g, art::image (VothArt::recess2_png, VothArt::recess2_pngSize), b, 28);

    if (hover)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0x80));
        g.drawRoundedRectangle (b.reduced (2.5f), 6.0f, 1.0f);
    }

    auto text = b.withTrimmedLeft (4.0f).withTrimmedRight (4.0f);
    // Each arrow zone is 26 px wide, or narrower when the strip is too thin for that.
    const auto backZone = text.removeFromLeft (juce::jmin (26.0f, text.getWidth()));
    const auto onZone = text.removeFromRight (juce::jmin (26.0f, text.getWidth()));

    g.setColour (ui::colours::dim);
    fillArrow (g, backZone.getCentre(), true);
    fillArrow (g, onZone.getCentre(), false);

    if (const auto category = categoryText(); category.isNotEmpty())
    {
        // With a category, the top 42% of the text area holds it and the name is centred in the
        // rest; without one, the name uses the full height.
        const auto strip = text.removeFromTop (text.getHeight() * 0.42f);
        g.setColour (accent.withAlpha ((juce::uint8) 0xd9));
        g.setFont (ui::engraved (9.0f, true, 0.12f));
        g.drawText (category, strip.withTrimmedTop (3.0f), juce::Justification::centred, true);
    }

    g.setColour (shownIndex() < 0 ? ui::colours::dim : ui::colours::text);
    g.setFont (ui::engraved (13.0f, true, 0.08f));
    // The name is fitted to one line and may be squeezed to 80% of its width before being cut.
    g.drawFittedText (nameText(), text.toNearestInt(), juce::Justification::centred, 1, 0.8f);
}
} // namespace presets
