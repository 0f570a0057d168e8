/*
 * Shows every copy as a row of a scrolling list and turns presses and drags on it into solo, off,
 * tick, edit and rank changes. looks builds one Look per row from the network and view; refresh
 * compares them with drawn to repaint only changed rows, and paint stores back what it really
 * drew, with the hit boxes, row geometry and names that tooltips and presses read. A press tries a
 * row's solo, off, rank badge and arrow boxes first, then ticks or selects the row; a vertical
 * drag past 4 pixels moves it to a new rank on release. Each action first checks that its copy
 * still holds.
 */
#include "mixview/MixTrackList.h"

#include "mixview/MixView.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

MixTrackList::MixTrackList (MixView& view) : ScrollPanel (kMargin, kMargin), owner (view)
{
}

MixTrackList::~MixTrackList()
{
    // A list that closes mid-drag stops the drag events it asked for.
    endDrag();
}

// Bounds take part too, so a row that scrolled counts as changed and repaints.
bool MixTrackList::Look::operator== (const Look& o) const
{
    return copy == o.copy && joinNumber == o.joinNumber && rank == o.rank && name == o.name && playing == o.playing
           && ticked == o.ticked && edited == o.edited && dragged == o.dragged && solo == o.solo && off == o.off
           && heardDry == o.heardDry && bounds == o.bounds;
}

// Each row's bounds come from its index times kRowHeight, mapped by toLocalY, across the view's
// width; the own copy's name gets " (this)".
std::vector<MixTrackList::Look> MixTrackList::looks() const
{
    const auto list = owner.rows();
    const auto& network = owner.proc.getNetwork();
    const auto view = viewArea();
    const auto solo = network.soloSlot.load();
    std::vector<Look> result;
    result.reserve (list.size());

    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& row = list[i];
        auto& look = result.emplace_back();
        look.copy = ql::copyAt (network, row.slot);
        look.joinNumber = row.joinNumber;
        look.rank = row.rank;
        look.name = row.name + (row.isThis ? " (this)" : "");
        look.playing = row.playing;
        look.ticked = owner.ticked[row.slot];
        look.edited = row.slot == owner.editSlot;
        look.dragged = dragging && look.copy == dragRow;
        look.solo = solo == row.slot;
        look.off = network.slots[(size_t) row.slot].off.load() != 0;
        look.heardDry = ql::isHeardDry (network, row.slot);
        look.bounds = { view.getX(), toLocalY ((float) i * kRowHeight), view.getWidth(), kRowHeight };
    }

    return result;
}

// The content height is set first, so the scroll range matches the rows before their bounds are
// compared.
void MixTrackList::refresh()
{
    auto now = looks();
    setContentHeight ((float) now.size() * kRowHeight);

    // A row that came or went repaints the list; otherwise only the rows whose look changed.
    const auto view = viewArea();
    if (now.size() != drawn.size())
    {
        repaint();
        return;
    }

    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] != drawn[i] && now[i].bounds.intersects (view))
            repaint (now[i].bounds.getIntersection (view).getSmallestIntegerContainer());
}

// Scrolls so the own copy's row is in view, using the same row height as paint.
void MixTrackList::revealOwnCopy()
{
    const auto list = owner.rows();
    setContentHeight ((float) list.size() * kRowHeight);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].isThis)
            reveal ((float) i * kRowHeight, (float) (i + 1) * kRowHeight);
}

void MixTrackList::paint (juce::Graphics& g)
{
    setContentHeight ((float) owner.rows().size() * kRowHeight);
    const auto now = looks();
    paintWell (g);

    // A row this paint does not reach keeps the look it was last drawn with,
    // so the next tick still sees what changed since; a row that moved counts as never drawn.
    std::vector<Look> seen (now.size());

    rowGeoms.clear();
    hits.clear();
    names.clear();

    const auto view = viewArea();
    {
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (view.getSmallestIntegerContainer());

        for (size_t i = 0; i < now.size(); ++i)
        {
            const auto& look = now[i];
            const auto& r = look.bounds;
            // Geometry is kept for every row, even out of view, so drops can compare against all
            // ranks.
            rowGeoms.push_back ({ look.copy.slot, r, look.rank, look.copy.uid });

            // A row keeps its earlier look only if it was drawn at the same bounds.
            if (i < drawn.size() && drawn[i].bounds == r)
                seen[i] = drawn[i];

            // Every row in view keeps its boxes; only those the repaint reaches are drawn.
            if (r.getBottom() > view.getY() && r.getY() < view.getBottom())
            {
                hits.push_back (hitFor (look));
                names.push_back (look.name);
                const auto box = r.getSmallestIntegerContainer();
                if (g.clipRegionIntersects (box))
                    paintRow (g, look, hits.back());
                // A row counts as drawn only when the clip covers all of its visible part.
                if (g.getClipBounds().contains (box.getIntersection (view.getSmallestIntegerContainer())))
                    seen[i] = look;
            }
        }
    }
    drawn = std::move (seen);

    paintDropMarker (g);

    // At most one row means no other copy: a hint fills the space under the list.
    if (drawn.size() <= 1)
    {
        g.setColour (ui::colours::dim);
        g.setFont (ui::uiFont (11.0f, false));
        g.drawFittedText ("Put Quillet on the other tracks too. They all show up here.",
                          view.withTop (toLocalY ((float) drawn.size() * kRowHeight)).toNearestInt(),
                          juce::Justification::topLeft, 3);
    }
}

// From the left: tick 24, gap 4, dot 10, gap 4, then a 14-wide, 22-tall arrow pair and a gap; from
// the right: a 26-wide badge, then 62 for solo and off. paintRow cuts the same widths, so boxes
// match the drawing.
MixTrackList::Hit MixTrackList::hitFor (const Look& look) const
{
    Hit hit;
    hit.copy = look.copy;
    hit.rank = look.rank;

    auto rest = look.bounds;
    rest.removeFromLeft (24.0f + 4.0f + 10.0f + 4.0f);
    qlui::arrowBoxes (rest.removeFromLeft (14.0f).withSizeKeepingCentre (14.0f, 22.0f), hit.up, hit.down);
    rest.removeFromLeft (4.0f);
    hit.badge = rest.removeFromRight (26.0f);
    qlui::soloOffBoxes (rest.removeFromRight (62.0f), hit.solo, hit.off);
    return hit;
}

void MixTrackList::paintRow (juce::Graphics& g, const Look& look, const Hit& hit)
{
    const auto c = qlui::trackColour (look.joinNumber);
    const auto& r = look.bounds;

    if (look.dragged)
    {
        g.setColour (qlui::rankColour (look.rank).withAlpha ((juce::uint8) 0x33));
        g.fillRoundedRectangle (r, 6.0f);
    }
    else if (look.edited)
    {
        g.setColour (c.withAlpha ((juce::uint8) 0x24));
        g.fillRoundedRectangle (r, 6.0f);
    }

    auto rest = r;
    const auto box = rest.removeFromLeft (24.0f).withSizeKeepingCentre (14.0f, 14.0f);
    g.setColour (ui::colours::border);
    g.drawRoundedRectangle (box, 3.0f, 1.2f);
    if (look.ticked)
    {
        g.setColour (c);
        g.fillRoundedRectangle (box.reduced (3.0f), 2.0f);
    }

    rest.removeFromLeft (4.0f);
    g.setColour (c.withAlpha (look.playing ? 1.0f : 0.45f));
    g.fillEllipse (rest.removeFromLeft (10.0f).withSizeKeepingCentre (9.0f, 9.0f));

    // Ranks run 1 to 8: up is enabled from rank 2, down below rank 8.
    qlui::paintArrows (g, hit.up, hit.down, look.rank >= 2, look.rank < 8);

    g.setColour (ui::colours::well.brighter (0.15f));
    g.fillRoundedRectangle (hit.badge.withSizeKeepingCentre (26.0f, 18.0f), 4.0f);
    g.setColour (ui::colours::text.withAlpha ((juce::uint8) 0xd9));
    g.setFont (ui::uiFont (10.0f, true));
    g.drawText ("P" + juce::String (look.rank), hit.badge, juce::Justification::centred, false);

    qlui::paintSoloOff (g, hit.solo, hit.off, look.solo, look.off);

    // Skips the arrow column with its gaps and the right-hand boxes, leaving the name its own
    // space.
    rest.removeFromLeft (4.0f + 14.0f + 4.0f);
    rest.removeFromRight (26.0f + 62.0f);
    g.setColour (look.heardDry ? ui::colours::dim.withAlpha ((juce::uint8) 0x99)
                               : (look.playing ? ui::colours::text : ui::colours::dim));
    g.setFont (ui::uiFont (12.0f, look.edited));
    g.drawText (look.name, rest.withTrimmedRight (4.0f), juce::Justification::centredLeft, true);
}

// Finds the row under the point and takes its name from the entry for the same copy in hits; a row
// without a hit gives no tooltip.
juce::String MixTrackList::tooltipAt (juce::Point<float> p) const
{
    if (! viewArea().contains (p))
        return {};

    for (const auto& geom : rowGeoms)
        if (geom.bounds.contains (p))
            for (size_t i = 0; i < hits.size(); ++i)
                if (hits[i].copy == geom.copy())
                    return names[i];

    return {};
}

// Each end may be passed by 6 pixels only while it is in view: with a view from 10 to 210 and the
// last row ending at 300, the limit is 210.
float MixTrackList::dropY (float y) const
{
    if (rowGeoms.empty())
        return y;

    const auto view = viewArea();
    const auto& first = rowGeoms.front().bounds;
    const auto& last = rowGeoms.back().bounds;

    // Past an end of the list only while that end is in view: never onto a row out of sight.
    const auto lo = first.getY() >= view.getY() ? first.getY() - 6.0f : view.getY();
    const auto hi = last.getBottom() <= view.getBottom() ? last.getBottom() + 6.0f : view.getBottom();
    return juce::jlimit (lo, juce::jmax (lo, hi), y);
}

void MixTrackList::paintDropMarker (juce::Graphics& g)
{
    if (! dragging || rowGeoms.empty())
        return;

    const auto view = viewArea();
    const auto y = dropY (dragY);
    qlui::drawDropMarker (g, view.withHeight (0.0f), y, qlui::dropRank (rowGeoms, dragRow.slot, y));
}

// Boxes react 2 pixels beyond their edges, arrows 2 across and 1 up and down; the first box hit
// wins. Up lowers the rank number, and only ranks 1 to 8 of a held copy are sent, though the list
// repaints either way.
bool MixTrackList::pressBoxes (juce::Point<float> p)
{
    auto& proc = owner.proc;
    auto& network = proc.getNetwork();

    for (const auto& hit : hits)
    {
        if (hit.solo.expanded (2.0f).contains (p))
        {
            qlui::toggleSolo (network, hit.copy);
            repaint();
            return true;
        }

        if (hit.off.expanded (2.0f).contains (p))
        {
            qlui::toggleOff (network, hit.copy);
            repaint();
            return true;
        }

        if (hit.badge.expanded (2.0f).contains (p))
        {
            qlui::showRankMenu (proc, hit.copy, this);
            return true;
        }

        const auto up = hit.up.expanded (2.0f, 1.0f).contains (p);
        if (up || hit.down.expanded (2.0f, 1.0f).contains (p))
        {
            const auto rank = up ? hit.rank - 1 : hit.rank + 1;
            if (rank >= 1 && rank <= 8 && ql::stillHolds (network, hit.copy))
                proc.requestRank (hit.copy.slot, rank);
            repaint();
            return true;
        }
    }

    return false;
}

void MixTrackList::pressRow (juce::Point<float> p)
{
    const auto view = viewArea();

    // The side margins belong to the rows, the top margin to the first row
    // drawn; below the view nothing takes a press.
    if (p.y < view.getY() && p.y >= 0.0f)
        p.y = view.getY();
    if (p.x >= 0.0f && p.x < (float) getWidth())
        p.x = juce::jlimit (view.getX(), view.getRight() - 0.5f, p.x);

    if (! view.contains (p))
        return;

    for (const auto& geom : rowGeoms)
    {
        if (! geom.bounds.contains (p))
            continue;

        if (! ql::stillHolds (owner.proc.getNetwork(), geom.copy()))
            return;

        // A press in the tick column only toggles the tick; anywhere else it edits the copy and
        // arms a drag.
        if (p.x < kTickColumn)
        {
            owner.ticked.set (geom.slot, ! owner.ticked[geom.slot]);
            repaint();
            return;
        }

        owner.editTrack (geom.slot);
        dragRow = geom.copy();
        dragStartY = dragY = p.y;
        return;
    }
}

void MixTrackList::mouseDown (const juce::MouseEvent& e)
{
    // Any drag left over from an earlier press is ended first.
    endDrag();

    const auto p = e.position;
    if (viewArea().contains (p) && pressBoxes (p))
        return;

    pressRow (p);
}

void MixTrackList::mouseDrag (const juce::MouseEvent& e)
{
    if (dragRow.slot < 0)
        return;

    // A drag whose copy closed ends there.
    if (! ql::stillHolds (owner.proc.getNetwork(), dragRow))
    {
        endDrag();
        repaint();
        return;
    }

    const auto y = e.position.y;
    if (! dragging)
    {
        // Moves within 4 pixels of the press stay a plain selection.
        if (std::abs (y - dragStartY) <= 4.0f)
            return;

        dragging = true;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        // Drag events keep coming while the pointer rests near an edge, so the list keeps scrolling.
        beginDragAutoRepeat (40);
    }

    dragY = y;

    const auto view = viewArea();
    // Depth into the top or bottom edge zone: scrolling goes half of it per event, at most
    // kMaxEdgeStep.
    const auto intoTop = view.getY() + kEdgeZone - y;
    const auto intoBottom = y - (view.getBottom() - kEdgeZone);
    if (intoTop > 0.0f)
        scrollBy (-juce::jmin (kMaxEdgeStep, intoTop * 0.5f));
    else if (intoBottom > 0.0f)
        scrollBy (juce::jmin (kMaxEdgeStep, intoBottom * 0.5f));

    repaint();
}

void MixTrackList::mouseUp (const juce::MouseEvent& e)
{
    auto& proc = owner.proc;

    // A rank is sent only when the drop spot differs from the copy's shown rank.
    if (dragging && ql::stillHolds (proc.getNetwork(), dragRow))
    {
        const auto target = qlui::dropRank (rowGeoms, dragRow.slot, dropY (e.position.y));
        if (target != qlui::shownRank (proc, dragRow.slot))
            proc.requestRank (dragRow.slot, target);
    }

    endDrag();
    repaint();
}

void MixTrackList::endDrag()
{
    if (dragging)
    {
        // An interval of 0 stops the repeating drag events.
        beginDragAutoRepeat (0);
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }

    // Clearing dragRow makes later drag events return at once.
    dragRow = {};
    dragging = false;
}
