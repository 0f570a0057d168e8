#include "editor/NetworkView.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Panels.h"

#include <algorithm>

namespace
{
const juce::Colour kAccent { 0xffffc857 };
const juce::Colour kCut { 0xffff6b6b };

constexpr float kRowHeight = 24.0f;
constexpr float kDragThreshold = 4.0f;

juce::Colour at (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }
} // namespace

NetworkView::NetworkView (PriorityProcessor& p) : proc (p)
{
    // The display window covers every pixel, so nothing behind it need be drawn.
    setOpaque (true);
}

NetworkView::~NetworkView() = default;

bool NetworkView::rowOrder (const Row& a, const Row& b)
{
    return a.rank != b.rank ? a.rank < b.rank : a.joinNumber < b.joinNumber;
}

void NetworkView::collectRows (std::vector<Row>& out) const
{
    const auto now = ql::Clock::nowMs();
    const auto& network = proc.getNetwork();

    for (int i = 0; i < ql::kNumSlots; ++i)
    {
        const auto& slot = network.slots[(size_t) i];
        if (slot.used.load() == 0)
            continue;

        Row row;
        row.slot = i;
        row.rank = qlui::shownRank (proc, i);
        row.joinNumber = slot.joinNumber.load();
        row.name = proc.nameOf (i);
        row.playing = now - slot.lastActiveMs.load() < ql::kPlayingWindowMs;
        row.levelDb = row.playing ? slot.levelDb.load() : -100.0f;
        row.cutDb = row.playing ? slot.cutDb.load() : 0.0f;
        out.push_back (std::move (row));
    }

    std::sort (out.begin(), out.end(), rowOrder);
}

juce::String NetworkView::cutText (bool heardDry, int rank, float cutDb)
{
    if (heardDry)
        return "off";
    if (rank == 1)
        return "leads";
    return cutDb > 0.1f ? "-" + juce::String (cutDb, 1) + " dB" : juce::String ("0.0 dB");
}

void NetworkView::paint (juce::Graphics& g)
{
    std::vector<Row> list;
    list.reserve (ql::kNumSlots);
    collectRows (list);

    hits.clear();
    badges.clear();
    rows.clear();
    arrows.clear();

    windowCache.draw (g, getLocalBounds(), 0, [this] (juce::Graphics& cache) { ui::paintLedWindow (cache, getLocalBounds().toFloat()); });

    auto area = getLocalBounds().toFloat().reduced (12.0f, 10.0f);
    area.setSize (juce::jmax (area.getWidth(), 0.0f), juce::jmax (area.getHeight(), 0.0f));

    const auto header = area.removeFromTop (14.0f);
    const auto count = (int) list.size();
    g.setFont (ui::uiFont (10.0f, true));
    g.setColour (ui::colours::dim);
    g.drawText (juce::String (count) + (count == 1 ? " COPY" : " COPIES") + "  -  DRAG OR USE ARROWS", header,
                juce::Justification::centredLeft, true);
    g.drawText ("SOLO  OFF", header, juce::Justification::centredRight, true);
    g.drawText ("GIVING WAY", header.withTrimmedRight (68.0f), juce::Justification::centredRight, true);

    area.removeFromTop (6.0f);
    const auto maxRows = (int) (area.getHeight() / kRowHeight);

    for (int i = 0; i < count; ++i)
    {
        if (i == maxRows - 1 && count > maxRows)
        {
            g.setColour (ui::colours::dim);
            g.drawText ("+ " + juce::String (count - maxRows + 1) + " more", area.removeFromTop (kRowHeight),
                        juce::Justification::centredLeft, true);
            break;
        }

        paintRow (g, list[(size_t) i], area.removeFromTop (kRowHeight));
    }

    if (dragging && ! rows.empty())
    {
        const auto& first = rows.front().bounds;
        const auto& last = rows.back().bounds;
        const auto span = first.withBottom (last.getBottom());
        const auto y = juce::jlimit (first.getY() - 6.0f, last.getBottom() + 6.0f, dragY);
        qlui::drawDropMarker (g, span, y, qlui::dropRank (rows, dragSlot, dragY));
    }

    if (count <= 1)
    {
        g.setColour (ui::colours::dim);
        g.setFont (ui::uiFont (11.0f, false));
        g.drawFittedText ("Put Quillet on the other tracks too. Every copy shows up here and they sort themselves by rank.",
                          area.reduced (4.0f, 0.0f).toNearestInt(), juce::Justification::topLeft, 3);
    }
}

void NetworkView::paintRow (juce::Graphics& g, const Row& row, juce::Rectangle<float> r)
{
    const auto isThis = row.slot == proc.getSlotIndex();
    const auto& network = proc.getNetwork();
    const auto& slot = network.slots[(size_t) row.slot];
    const auto colour = qlui::rankColour (row.rank);

    rows.push_back ({ row.slot, r, row.rank, ql::copyAt (proc.getNetwork(), row.slot).uid });

    if (dragging && row.slot == dragSlot)
    {
        g.setColour (at (colour, 0x2e));
        g.fillRoundedRectangle (r.reduced (0.0f, 1.0f), 5.0f);
    }
    else if (isThis)
    {
        g.setColour (at (kAccent, 0x1a));
        g.fillRoundedRectangle (r.reduced (0.0f, 1.0f), 5.0f);
    }

    auto zones = r;
    zones.removeFromLeft (4.0f);
    const auto badgeBox = zones.removeFromLeft (20.0f);
    zones.removeFromLeft (4.0f);
    const auto arrowBox = zones.removeFromLeft (14.0f);
    zones.removeFromLeft (6.0f);
    const auto pillBox = zones.removeFromRight (62.0f);
    zones.removeFromRight (6.0f);
    const auto cutBox = zones.removeFromRight (56.0f);
    const auto levelBox = zones.removeFromRight (56.0f);
    const auto nameBox = zones;

    const auto circle = badgeBox.withSizeKeepingCentre (18.0f, 18.0f);
    g.setColour (row.playing ? colour : at (colour, 0x66));
    g.fillEllipse (circle);
    g.setColour (ui::blackAt (0xd9));
    g.setFont (ui::uiFont (11.0f, true));
    g.drawText (juce::String (row.rank), circle, juce::Justification::centred, true);
    badges.emplace_back (row.slot, circle);

    Arrow arrow { row.slot, {}, {}, row.rank };
    qlui::drawArrows (g, arrowBox, arrow.up, arrow.down, row.rank >= 2, row.rank < 8);
    arrows.push_back (arrow);

    Hit hit { row.slot, {}, {} };
    qlui::drawSoloOff (g, pillBox, network.soloSlot.load() == row.slot, slot.off.load() != 0, hit.solo, hit.off);
    hits.push_back (hit);

    const auto dry = ql::isHeardDry (network, row.slot);

    auto& level = levelSmooth[(size_t) row.slot];
    const auto target = juce::jlimit (0.0f, 1.0f, (row.levelDb + 72.0f) / 66.0f);
    level = level < target ? target : level + (target - level) * 0.15f;
    const auto bar = levelBox.withSizeKeepingCentre (50.0f, 5.0f);
    g.setColour (ui::colours::track);
    g.fillRoundedRectangle (bar, 2.5f);
    g.setColour (at (colour, 0xe6));
    g.fillRoundedRectangle (bar.withWidth (juce::jmax (0.0f, level * 50.0f)), 2.5f);

    auto& cut = cutSmooth[(size_t) row.slot];
    cut += (row.cutDb - cut) * 0.3f;
    g.setColour (cut > 0.1f ? kCut : at (ui::colours::dim, 0x99));
    g.setFont (ui::uiFont (11.0f, true));
    g.drawText (cutText (dry, row.rank, cut), cutBox, juce::Justification::centredRight, true);

    g.setFont (ui::uiFont (12.0f, isThis));
    g.setColour (dry ? at (ui::colours::dim, 0x99)
                 : row.playing ? (isThis ? ui::colours::text : at (ui::colours::text, 0xcc))
                               : ui::colours::dim);
    const auto suffix = isThis ? "  (this)" : row.playing ? "" : "  (idle)";
    g.drawText (row.name + suffix, nameBox, juce::Justification::centredLeft, true);
}

bool NetworkView::pressArrow (juce::Point<float> p)
{
    for (const auto& a : arrows)
    {
        if (a.up.expanded (2.0f, 1.0f).contains (p))
        {
            if (a.rank > 1)
                proc.requestRank (a.slot, a.rank - 1);
            return true;
        }

        if (a.down.expanded (2.0f, 1.0f).contains (p))
        {
            if (a.rank <= 7)
                proc.requestRank (a.slot, a.rank + 1);
            return true;
        }
    }
    return false;
}

bool NetworkView::pressBadge (juce::Point<float> p)
{
    for (const auto& [slot, box] : badges)
    {
        if (box.expanded (4.0f).contains (p))
        {
            qlui::showRankMenu (proc, ql::copyAt (proc.getNetwork(), slot), this);
            return true;
        }
    }
    return false;
}

bool NetworkView::pressPill (juce::Point<float> p)
{
    auto& network = proc.getNetwork();

    for (const auto& h : hits)
    {
        if (h.solo.expanded (2.0f).contains (p))
        {
            qlui::toggleSolo (network, ql::copyAt (network, h.slot));
            return true;
        }

        if (h.off.expanded (2.0f).contains (p))
        {
            qlui::toggleOff (network, ql::copyAt (network, h.slot));
            return true;
        }
    }
    return false;
}

void NetworkView::mouseDown (const juce::MouseEvent& e)
{
    dragSlot = -1;
    dragging = false;
    const auto p = e.position;

    if (pressArrow (p))
    {
        repaint();
        return;
    }

    if (pressBadge (p))
        return;

    if (pressPill (p))
    {
        repaint();
        return;
    }

    for (const auto& row : rows)
    {
        if (row.bounds.contains (p))
        {
            dragSlot = row.slot;
            dragStartY = dragY = p.y;
            return;
        }
    }
}

void NetworkView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragSlot < 0)
        return;

    if (! dragging)
    {
        if (std::abs (e.position.y - dragStartY) <= kDragThreshold)
            return;

        dragging = true;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }

    dragY = e.position.y;
    repaint();
}

void NetworkView::mouseUp (const juce::MouseEvent& e)
{
    if (dragging && dragSlot >= 0)
    {
        const auto rank = qlui::dropRank (rows, dragSlot, e.position.y);
        if (rank != qlui::shownRank (proc, dragSlot))
            proc.requestRank (dragSlot, rank);
    }

    dragging = false;
    dragSlot = -1;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}
