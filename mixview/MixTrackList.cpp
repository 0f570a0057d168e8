#include "mixview/MixView.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

namespace
{
constexpr float kRowHeight = 30.0f;
constexpr float kListMargin = 8.0f;
constexpr int kTickColumn = 34;    // the margin, the tick boxes and 2 px more
} // namespace

void MixView::paintTrackList (juce::Graphics& g, const std::vector<Row>& list)
{
    g.setColour (ui::colours::well);
    g.fillRoundedRectangle (trackList.toFloat(), 8.0f);

    auto rest = trackList.toFloat().reduced (kListMargin);
    for (const auto& row : list)
    {
        const auto r = rest.removeFromTop (kRowHeight);
        if (r.getBottom() > (float) trackList.getBottom())
            break;

        paintTrackRow (g, row, r);
    }

    paintDropMarker (g);

    if (list.size() <= 1)
    {
        g.setColour (ui::colours::dim);
        g.setFont (ui::uiFont (11.0f, false));
        g.drawFittedText ("Put Quillet on the other tracks too. They all show up here.", rest.toNearestInt(),
                          juce::Justification::topLeft, 3);
    }
}

void MixView::paintTrackRow (juce::Graphics& g, const Row& row, juce::Rectangle<float> r)
{
    const auto& network = proc.getNetwork();
    const auto& slot = slotAt (row.slot);
    const auto c = qlui::trackColour (row.joinNumber);
    const auto isEdited = row.slot == editSlot;

    rowGeoms.push_back ({ row.slot, r, row.rank, ql::copyAt (proc.getNetwork(), row.slot).uid });

    if (dragging && row.slot == dragRow)
    {
        g.setColour (qlui::rankColour (row.rank).withAlpha ((juce::uint8) 0x33));
        g.fillRoundedRectangle (r, 6.0f);
    }
    else if (isEdited)
    {
        g.setColour (c.withAlpha ((juce::uint8) 0x24));
        g.fillRoundedRectangle (r, 6.0f);
    }

    auto rest = r;
    const auto box = rest.removeFromLeft (24.0f).withSizeKeepingCentre (14.0f, 14.0f);
    g.setColour (ui::colours::border);
    g.drawRoundedRectangle (box, 3.0f, 1.2f);
    if (ticked[row.slot])
    {
        g.setColour (c);
        g.fillRoundedRectangle (box.reduced (3.0f), 2.0f);
    }

    rest.removeFromLeft (4.0f);
    g.setColour (c.withAlpha (row.playing ? 1.0f : 0.45f));
    g.fillEllipse (rest.removeFromLeft (10.0f).withSizeKeepingCentre (9.0f, 9.0f));

    rest.removeFromLeft (4.0f);
    Hit hit;
    hit.slot = row.slot;
    hit.rank = row.rank;
    qlui::drawArrows (g, rest.removeFromLeft (14.0f).withSizeKeepingCentre (14.0f, 22.0f), hit.up, hit.down,
                      row.rank >= 2, row.rank < 8);

    rest.removeFromLeft (4.0f);
    hit.badge = rest.removeFromRight (26.0f);
    g.setColour (ui::colours::well.brighter (0.15f));
    g.fillRoundedRectangle (hit.badge.withSizeKeepingCentre (26.0f, 18.0f), 4.0f);
    g.setColour (ui::colours::text.withAlpha ((juce::uint8) 0xd9));
    g.setFont (ui::uiFont (10.0f, true));
    g.drawText ("P" + juce::String (row.rank), hit.badge, juce::Justification::centred, false);

    const auto soloSlot = network.soloSlot.load();
    const auto isOff = slot.off.load() != 0;
    qlui::drawSoloOff (g, rest.removeFromRight (62.0f), soloSlot == row.slot, isOff, hit.solo, hit.off);
    hits.push_back (hit);

    const auto heardDry = ql::isHeardDry (network, row.slot);
    g.setColour (heardDry ? ui::colours::dim.withAlpha ((juce::uint8) 0x99)
                          : (row.playing ? ui::colours::text : ui::colours::dim));
    g.setFont (ui::uiFont (12.0f, isEdited));
    g.drawText (row.name + (row.isThis ? " (this)" : ""), rest.withTrimmedRight (4.0f),
                juce::Justification::centredLeft, true);
}

void MixView::paintDropMarker (juce::Graphics& g)
{
    if (! dragging || rowGeoms.empty())
        return;

    const auto& first = rowGeoms.front().bounds;
    const auto& last = rowGeoms.back().bounds;
    const juce::Rectangle<float> area { first.getX(), first.getY(), first.getWidth(), last.getBottom() - first.getY() };
    const auto y = juce::jlimit (first.getY() - 6.0f, last.getBottom() + 6.0f, dragY);
    qlui::drawDropMarker (g, area, y, qlui::dropRank (rowGeoms, dragRow, dragY));
}

bool MixView::trackListMouseDown (juce::Point<float> p)
{
    auto& network = proc.getNetwork();

    for (const auto& hit : hits)
    {
        if (hit.solo.expanded (2.0f).contains (p))
        {
            qlui::toggleSolo (network, ql::copyAt (network, hit.slot));
            repaint();
            return true;
        }

        if (hit.off.expanded (2.0f).contains (p))
        {
            qlui::toggleOff (network, ql::copyAt (network, hit.slot));
            repaint();
            return true;
        }

        if (hit.badge.expanded (2.0f).contains (p))
        {
            qlui::showRankMenu (proc, ql::copyAt (network, hit.slot), this);
            return true;
        }

        if (hit.up.expanded (2.0f, 1.0f).contains (p))
        {
            if (hit.rank >= 2)
                proc.requestRank (hit.slot, hit.rank - 1);
            repaint();
            return true;
        }

        if (hit.down.expanded (2.0f, 1.0f).contains (p))
        {
            if (hit.rank <= 7)
                proc.requestRank (hit.slot, hit.rank + 1);
            repaint();
            return true;
        }
    }

    dragRow = -1;
    dragging = false;

    if (! trackList.contains (p.toInt()))
        return false;

    const auto index = (int) ((p.y - (float) trackList.getY() - kListMargin) / kRowHeight);
    const auto list = rows();
    if (index < 0 || index >= (int) list.size())
        return true;

    const auto s = list[(size_t) index].slot;
    if (p.x < (float) (trackList.getX() + kTickColumn))
    {
        ticked.set (s, ! ticked[s]);
        repaint();
        return true;
    }

    editTrack (s);
    dragRow = s;
    dragStartY = dragY = p.y;
    return true;
}

void MixView::mouseDown (const juce::MouseEvent& e)
{
    if (! trackListMouseDown (e.position))
        plotMouseDown (e.position);
}

void MixView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragRow < 0)
    {
        plotMouseDrag (e.position);
        return;
    }

    if (! dragging)
    {
        if (std::abs (e.position.y - dragStartY) <= 4.0f)
            return;

        dragging = true;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }

    dragY = e.position.y;
    repaint();
}

void MixView::mouseUp (const juce::MouseEvent& e)
{
    dragNode = -1;

    if (dragging && dragRow >= 0)
    {
        const auto target = qlui::dropRank (rowGeoms, dragRow, e.position.y);
        if (target != qlui::shownRank (proc, dragRow))
            proc.requestRank (dragRow, target);
    }

    dragRow = -1;
    dragging = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}
