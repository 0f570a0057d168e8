/*
 * Draws the pieces every row of copies shares (pills, rank arrows, the drop marker) and carries
 * out their actions. Pills are painted once into images kept in a map keyed by text, state,
 * colour, device scale and sub-pixel position, then copied onto the screen. The solo, off and rank
 * actions first check with stillHolds that the slot still holds the copy the row was drawn for, so
 * a slot taken over by another copy is left alone. The rank menu answers asynchronously, and its
 * answer is checked again when it arrives. dropRank turns a drop height into a rank, using only
 * the geometry of the rows as drawn.
 */
#include "views/RowHelpers.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <map>
#include <tuple>

namespace qlui
{
void paintPill (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool on, juce::Colour colour)
{
    if (on)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (colour.brighter (0.3f));
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
        // The text colour is set last so that the drawText below picks it up in both states.
        g.setColour (ui::blackAt (0xd9));
    }
    else
    {
        g.setColour (ui::colours::well.brighter (0.15f));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (ui::colours::border);
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
        g.setColour (ui::colours::dim);
    }

    g.setFont (ui::uiFont (9.5f, true));
    g.drawText (text, r, juce::Justification::centred, false);
}

namespace
{
const juce::Colour kOffPill { 0xffff6b6b };

// A triangle 9 units wide: its tip lies tipDy from the centre and its base 1.75 on the other side,
// so a tipDy of -2.8 gives an up arrow with its tip at c.y - 2.8 and its base at c.y + 1.75.
void drawTriangle (juce::Graphics& g, juce::Point<float> c, float tipDy, bool enabled)
{
    const auto baseDy = tipDy > 0.0f ? -1.75f : 1.75f;
    juce::Path p;
    p.addTriangle (c.x - 4.5f, c.y + baseDy, c.x + 4.5f, c.y + baseDy, c.x, c.y + tipDy);
    g.setColour (enabled ? ui::colours::text.withAlpha ((juce::uint8) 0xcc)
                         : ui::colours::dim.withAlpha ((juce::uint8) 0x40));
    g.fillPath (p);
}

// A pill at a look, a scale and a place within a device pixel, drawn once
// into an image and then copied: the lists draw dozens on a full paint.
struct PillLook
{
    juce::String text;
    bool on;
    juce::uint32 colour;
    float scale;
    int phaseX, phaseY, width, height;    // phases in 64ths of a device pixel

    // The fields are compared in this order, so a pill differing in any one of them, even by a
    // 64th of a device pixel, gets an image of its own.
    auto tied() const { return std::tie (text, on, colour, scale, phaseX, phaseY, width, height); }
    bool operator< (const PillLook& o) const { return tied() < o.tied(); }
};

constexpr int kPillMargin = 2;    // device pixels around a pill in its image
// Once this many images are kept, the whole map is emptied rather than trimmed, and it refills as
// pills are painted.
constexpr size_t kMostPills = 256;

void pill (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool on, juce::Colour colour)
{
    static std::map<PillLook, juce::Image> pills;

    // Each position is split into a whole device pixel and a fraction in 64ths. At scale 2, x =
    // 10.3 gives 20.6 device pixels, so left = 20 and phaseX = round(0.6 * 64) = 38. Pills that
    // share a fraction reuse one image.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto x = r.getX() * scale, y = r.getY() * scale;
    const auto left = std::floor (x), top = std::floor (y);
    const PillLook look { text, on, colour.getARGB(), scale, juce::roundToInt ((x - left) * 64.0f),
                          juce::roundToInt ((y - top) * 64.0f), juce::roundToInt (r.getWidth() * 64.0f),
                          juce::roundToInt (r.getHeight() * 64.0f) };

    auto found = pills.find (look);
    if (found == pills.end())
    {
        if (pills.size() >= kMostPills)
            pills.clear();

        // The extra pixel holds the fractional offset, and the margin on every side keeps the
        // anti-aliased edges inside the image.
        juce::Image image (juce::Image::ARGB, (int) std::ceil (r.getWidth() * scale) + 2 * kPillMargin + 1,
                           (int) std::ceil (r.getHeight() * scale) + 2 * kPillMargin + 1, true);
        juce::Graphics drawn (image);
        drawn.addTransform (juce::AffineTransform::scale (scale));
        // Drawn under the scale transform, so the position is in logical units: the fraction plus
        // the margin, divided by scale.
        paintPill (drawn, r.withPosition ((x - left + (float) kPillMargin) / scale, (y - top + (float) kPillMargin) / scale),
                   text, on, colour);
        found = pills.emplace (look, image).first;
    }

    g.setOpacity (1.0f);    // an image is drawn at the current colour's opacity
    // Moved to the whole device pixel less the margin, then scaled back by 1/scale, so each image
    // pixel lands exactly on one device pixel.
    g.drawImageTransformed (found->second, juce::AffineTransform::translation (left - (float) kPillMargin, top - (float) kPillMargin)
                                               .scaled (1.0f / scale));
}

// Ranks 1 and 8 carry a hint; the rest show only their number: 8 gives "8   (always steps back)",
// 3 gives "3". The rank must be 1..8 to index hint.
juce::String rankItemText (int rank)
{
    static const char* const hint[] { "most important, never gives way", nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, "always steps back" };
    const auto* text = hint[rank - 1];
    return text == nullptr ? juce::String (rank) : juce::String (rank) + "   (" + text + ")";
}
} // namespace

int shownRank (const PriorityProcessor& proc, int slot)
{
    if (slot == proc.getSlotIndex())
        return proc.currentParams().rank;

    const auto& s = proc.getNetwork().slots[(size_t) slot];
    // A request below 1 means none is pending, so the published rank is shown.
    const auto requested = s.requestedRank.load();
    return requested >= 1 ? requested : s.rank.load();
}

// The area's upper and lower halves, each trimmed by 0.5 at top and bottom: a 20-high area gives
// two 9-high boxes with 1 between them.
void arrowBoxes (juce::Rectangle<float> area, juce::Rectangle<float>& upOut, juce::Rectangle<float>& downOut)
{
    auto rest = area;
    upOut = rest.removeFromTop (area.getHeight() * 0.5f).reduced (0.0f, 0.5f);
    downOut = rest.reduced (0.0f, 0.5f);
}

void paintArrows (juce::Graphics& g, juce::Rectangle<float> up, juce::Rectangle<float> down, bool upEnabled,
                  bool downEnabled)
{
    drawTriangle (g, up.getCentre(), -2.8f, upEnabled);
    drawTriangle (g, down.getCentre(), 2.8f, downEnabled);
}

void drawArrows (juce::Graphics& g, juce::Rectangle<float> area, juce::Rectangle<float>& upOut,
                 juce::Rectangle<float>& downOut, bool upEnabled, bool downEnabled)
{
    arrowBoxes (area, upOut, downOut);
    paintArrows (g, upOut, downOut, upEnabled, downEnabled);
}

void soloOffBoxes (juce::Rectangle<float> area, juce::Rectangle<float>& soloOut, juce::Rectangle<float>& offOut)
{
    auto rest = area;
    // Laid out from the right: OFF is 34 wide, then a gap of 4, then S is 20 wide, both 18 high
    // and centred vertically in area.
    offOut = rest.removeFromRight (34.0f).withSizeKeepingCentre (34.0f, 18.0f);
    rest.removeFromRight (4.0f);
    soloOut = rest.removeFromRight (20.0f).withSizeKeepingCentre (20.0f, 18.0f);
}

void paintSoloOff (juce::Graphics& g, juce::Rectangle<float> solo, juce::Rectangle<float> off, bool soloOn, bool offOn)
{
    pill (g, solo, "S", soloOn, ui::colours::soloAccent);
    pill (g, off, "OFF", offOn, kOffPill);
}

void drawSoloOff (juce::Graphics& g, juce::Rectangle<float> area, bool soloOn, bool offOn,
                  juce::Rectangle<float>& soloOut, juce::Rectangle<float>& offOut)
{
    soloOffBoxes (area, soloOut, offOut);
    paintSoloOff (g, soloOut, offOut, soloOn, offOn);
}

bool toggleSolo (ql::Network& network, const ql::CopyRef& copy)
{
    if (! ql::stillHolds (network, copy))
        return false;

    // Pressing S on the copy already soloed clears the solo to -1; on any other copy it moves the
    // solo there, so at most one slot is soloed.
    network.soloSlot.exchange (network.soloSlot.load() == copy.slot ? -1 : copy.slot);
    return true;
}

bool toggleOff (ql::Network& network, const ql::CopyRef& copy)
{
    if (! ql::stillHolds (network, copy))
        return false;

    auto& off = network.slots[(size_t) copy.slot].off;
    // The value flips between 0 and 1; any nonzero value turns into 0.
    off.exchange (off.load() == 0 ? 1 : 0);
    return true;
}

int dropRank (const std::vector<RowGeom>& rows, int draggedSlot, float y)
{
    // Let go over its own row, a row stays where it was.
    for (const auto& row : rows)
        if (row.slot == draggedSlot && row.bounds.getY() <= y && y < row.bounds.getBottom())
            return row.rank;

    std::vector<const RowGeom*> others;
    others.reserve (rows.size());
    for (const auto& row : rows)
        if (row.slot != draggedSlot)
            others.push_back (&row);

    // With no other rows, the dragged row can only lead.
    if (others.empty())
        return 1;

    const auto& first = *others.front();
    const auto& last = *others.back();

    // Within 4 of the top of the first other row: one rank above it, but never below 1.
    if (y < first.bounds.getY() + 4.0f)
        return juce::jmax (1, first.rank - 1);

    // Past the last row, less 4: one rank below it, capped at 8 because the last rank is first
    // limited to 7.
    if (y > last.bounds.getBottom() - 4.0f)
        return juce::jmin (last.rank, 7) + 1;

    for (size_t i = 0; i + 1 < others.size(); ++i)
    {
        const auto& a = *others[i];
        const auto& b = *others[i + 1];
        const auto gapMiddle = (a.bounds.getBottom() + b.bounds.getY()) * 0.5f;

        // Near the middle of a gap whose two rows skip ranks, the row takes the rank just after
        // the upper one: ranks 2 and 5 give 3. Gaps between rows of equal or adjacent ranks are
        // skipped.
        if (std::abs (y - gapMiddle) < 6.0f && b.rank - a.rank >= 2)
            return a.rank + 1;
    }

    // Over another row, give or take 2, the dragged row joins that row's rank.
    for (const auto* row : others)
        if (row->bounds.getY() - 2.0f <= y && y <= row->bounds.getBottom() + 2.0f)
            return row->rank;

    return last.rank;
}

void drawDropMarker (juce::Graphics& g, juce::Rectangle<float> list, float y, int rank)
{
    const auto c = rankColour (rank);
    g.setColour (c);
    g.fillRoundedRectangle ({ list.getX(), y - 1.5f, list.getWidth(), 3.0f }, 1.5f);

    // The rank box is 116 wide, inset 4 from the list's right edge and centred on y, as is the
    // 3-high line.
    const juce::Rectangle<float> box { list.getRight() - 120.0f, y - 11.0f, 116.0f, 22.0f };
    g.setColour (ui::blackAt (0xd9));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (c);
    g.drawRoundedRectangle (box, 5.0f, 1.2f);

    g.setFont (ui::uiFont (11.0f, true));
    g.drawText ("PRIORITY " + juce::String (rank), box, juce::Justification::centred, false);
}

void showRankMenu (PriorityProcessor& proc, const ql::CopyRef& copy, juce::Component* target)
{
    if (! ql::stillHolds (proc.getNetwork(), copy))
        return;

    const auto current = shownRank (proc, copy.slot);

    juce::PopupMenu menu;
    menu.addSectionHeader ("PRIORITY FOR " + proc.nameOf (copy.slot).toUpperCase());

    // Item ids are the ranks themselves, so the menu's result is the chosen rank and 0 means it
    // was dismissed; the current rank is ticked.
    for (int rank = 1; rank <= 8; ++rank)
        menu.addItem (rank, rankItemText (rank), true, rank == current);

    juce::WeakReference<juce::Component> weakTarget (target);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target).withMousePosition(),
                        [&proc, copy, weakTarget] (int result) { rankMenuResult (proc, copy, weakTarget, result); });
}

void rankMenuResult (PriorityProcessor& proc, const ql::CopyRef& copy,
                     const juce::WeakReference<juce::Component>& target, int result)
{
    auto* component = target.get();

    // The menu answers later, so the target may be gone and the slot may now hold another copy;
    // either way the choice is dropped.
    if (result <= 0 || component == nullptr || ! ql::stillHolds (proc.getNetwork(), copy))
        return;

    proc.requestRank (copy.slot, result);
    // Repainting lets the pending request show at once, since shownRank prefers it to the
    // published rank.
    component->repaint();
}
} // namespace qlui
