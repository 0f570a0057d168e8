#include "editor/NetworkRows.h"

#include "views/GiveWayRole.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Colour kAccent { 0xffffc857 };
constexpr float kBarCorner = 2.5f;
const juce::Colour kCut { 0xffff6b6b };

juce::Font cutFont() { return ui::uiFont (11.0f, true); }

constexpr float kDragThreshold = 4.0f;
constexpr int kBarWidth = 8;
constexpr int kBarGap = 4;

// A wheel notch moves about one row; a trackpad's small steps add up unsnapped.
constexpr double kWheelPixelsPerUnit = 128.0;

// A dragged row held this close to an edge scrolls the list, faster the
// deeper it goes; the desktop repeats the drag event while the button is held.
constexpr float kEdgeZone = 18.0f;
constexpr int kDragRepeatMs = 30;

juce::Colour at (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

template <typename Entry>
const Entry* entryAt (const std::vector<Entry>& entries, int slot, int64_t uid)
{
    for (const auto& e : entries)
        if (e.slot == slot && e.uid == uid)
            return &e;
    return nullptr;
}
} // namespace

NetworkRows::NetworkRows (PriorityProcessor& p) : proc (p), levelBars (ui::colours::track, kBarCorner)
{
    list.reserve (ql::kNumSlots);
    rows.reserve (ql::kNumSlots);
    arrows.reserve (ql::kNumSlots);
    hits.reserve (ql::kNumSlots);
    badges.reserve (ql::kNumSlots);

    scrollBar.setAutoHide (false);
    scrollBar.setSingleStepSize (kRowHeight);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, at (ui::colours::dim, 0x99));
    scrollBar.addListener (this);
    addChildComponent (scrollBar);
}

NetworkRows::~NetworkRows()
{
    if (dragCopy.slot >= 0)
        juce::Desktop::getInstance().beginDragAutoRepeat (0);
    scrollBar.removeListener (this);
}

bool NetworkRows::rowOrder (const Row& a, const Row& b)
{
    return a.rank != b.rank ? a.rank < b.rank : a.joinNumber < b.joinNumber;
}

void NetworkRows::collectRows (std::vector<Row>& out) const
{
    const auto now = ql::Clock::nowMs();
    const auto& network = proc.getNetwork();
    const auto own = proc.getSlotIndex();

    for (int i = 0; i < ql::kNumSlots; ++i)
    {
        const auto& slot = network.slots[(size_t) i];
        if (slot.used.load() == 0)
            continue;

        Row row;
        row.slot = i;
        row.uid = slot.uid.load();
        row.rank = qlui::shownRank (proc, i);
        row.joinNumber = slot.joinNumber.load();
        row.targetCount = i == own ? proc.currentParams().targetCount : slot.targetCount.load();
        row.name = proc.nameOf (i);
        row.playing = now - slot.lastActiveMs.load() < ql::kPlayingWindowMs;
        row.levelDb = row.playing ? slot.levelDb.load() : -100.0f;
        row.cutDb = row.playing ? slot.cutDb.load() : 0.0f;
        out.push_back (std::move (row));
    }

    std::sort (out.begin(), out.end(), rowOrder);
}

namespace
{
// What a row's cut text shows: -1 "off", -2 "leads", 0 no cut, or else the
// cut in whole tenths of a dB.
long long cutShown (bool heardDry, int rank, int targetCount, float cutDb)
{
    if (heardDry)
        return -1;
    if (qlui::giveWayRole (rank, targetCount) == qlui::GiveWayRole::leads)
        return -2;
    return cutDb > 0.1f ? std::llround ((double) cutDb * 10.0) : 0;
}

juce::String cutTextOf (long long shown)
{
    if (shown == -1)
        return "off";
    if (shown == -2)
        return "leads";
    if (shown == 0)
        return "0.0 dB";
    return "-" + juce::String (shown / 10) + "." + juce::String (shown % 10) + " dB";
}
} // namespace

juce::String NetworkRows::cutText (bool heardDry, int rank, int targetCount, float cutDb)
{
    return cutTextOf (cutShown (heardDry, rank, targetCount, cutDb));
}

void NetworkRows::resized()
{
    scrollBar.setBounds (getLocalBounds().removeFromRight (kBarWidth));
}

float NetworkRows::barSpace (int rowCount) const noexcept
{
    return rowCount * kRowHeight > (float) getHeight() ? (float) (kBarWidth + kBarGap) : 0.0f;
}

void NetworkRows::layOutScrolling (int rowCount)
{
    const auto viewHeight = (double) getHeight();
    maxScroll = juce::jmax (0.0, rowCount * (double) kRowHeight - viewHeight);
    scrollY = juce::jlimit (0.0, maxScroll, scrollY);

    scrollBar.setVisible (barSpace (rowCount) > 0.0f);
    scrollBar.setRangeLimits (0.0, viewHeight + maxScroll, juce::dontSendNotification);
    scrollBar.setCurrentRange (scrollY, viewHeight, juce::dontSendNotification);
}

void NetworkRows::revealOwnRow (const std::vector<Row>& sorted)
{
    // Once, when the window first shows its rows: this copy's row in view.
    if (ownRowRevealed || getHeight() <= 0 || sorted.empty())
        return;

    ownRowRevealed = true;
    const auto own = std::find_if (sorted.begin(), sorted.end(), [this] (const Row& r) { return r.slot == proc.getSlotIndex(); });
    if (own == sorted.end())
        return;

    // Centred, then moved to a row's edge so that the top row shows whole.
    const auto index = (double) (own - sorted.begin());
    const auto top = index * kRowHeight;
    if (top < scrollY || top + kRowHeight > scrollY + getHeight())
    {
        const auto rowsAbove = std::round (((double) getHeight() - kRowHeight) * 0.5 / kRowHeight);
        scrollY = juce::jlimit (0.0, maxScroll, (index - rowsAbove) * kRowHeight);
    }
    scrollBar.setCurrentRangeStart (scrollY, juce::dontSendNotification);
}

void NetworkRows::scrollTo (double offset)
{
    const auto clamped = juce::jlimit (0.0, maxScroll, offset);
    if (clamped == scrollY)
        return;

    scrollY = clamped;
    scrollBar.setCurrentRangeStart (scrollY, juce::dontSendNotification);
    redraw();
}

void NetworkRows::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    scrollTo (newRangeStart);
}

void NetworkRows::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    scrollTo (scrollY - delta * kWheelPixelsPerUnit);
}

bool NetworkRows::Shown::sameRow (const Shown& o) const
{
    return valid && o.valid && row.slot == o.row.slot && row.uid == o.row.uid && row.rank == o.row.rank
        && row.playing == o.row.playing && row.name == o.row.name && top == o.top && isThis == o.isThis
        && dragged == o.dragged && dry == o.dry && solo == o.solo && off == o.off;
}

NetworkRows::Zones NetworkRows::zonesOf (juce::Rectangle<float> r)
{
    Zones z;
    auto rest = r;
    rest.removeFromLeft (4.0f);
    z.badge = rest.removeFromLeft (20.0f);
    rest.removeFromLeft (4.0f);
    z.arrows = rest.removeFromLeft (14.0f);
    rest.removeFromLeft (6.0f);
    z.pills = rest.removeFromRight (62.0f);
    rest.removeFromRight (6.0f);
    z.cut = rest.removeFromRight (56.0f);
    z.level = rest.removeFromRight (56.0f);
    z.bar = z.level.withSizeKeepingCentre (50.0f, 5.0f);
    z.name = rest;
    return z;
}

// Each reaches a column past what it shows: a shape whose edge meets a
// clip's right edge is drawn a 256th lighter in its last column (see
// paintHighlight), and a text's last glyph may ink a column past its box.
juce::Rectangle<int> NetworkRows::barCells (const Zones& z)
{
    return z.bar.getSmallestIntegerContainer().withTrimmedRight (-1);
}

juce::Rectangle<int> NetworkRows::barRepaint (const Zones& z, float shownWidth, float width) const
{
    return barsAlike ? levelBars.columnsThatDiffer (z.bar, shownWidth, width) : barCells (z);
}

juce::Rectangle<int> NetworkRows::cutCells (const Zones& z)
{
    // The text's line, centred in the cell, and a pixel above and below for
    // its anti-aliased edges.
    const auto line = z.cut.withSizeKeepingCentre (z.cut.getWidth(), cutFont().getHeight() + 2.0f);
    return line.getSmallestIntegerContainer().withTrimmedRight (-1);
}

juce::Rectangle<float> NetworkRows::rowArea (float top) const
{
    return { 0.0f, top, (float) getWidth() - barSpace (next.count), kRowHeight };
}

void NetworkRows::step()
{
    list.clear();
    collectRows (list);

    const auto count = (int) list.size();
    layOutScrolling (count);
    revealOwnRow (list);

    next.rows.clear();
    next.count = count;
    next.scrollY = scrollY;
    next.maxScroll = maxScroll;
    next.bounds = getLocalBounds();
    next.valid = true;

    const auto& network = proc.getNetwork();
    const auto soloSlot = network.soloSlot.load();

    // Only rows that show at least in part are drawn, and only they move on.
    for (int i = 0; i < count; ++i)
    {
        const auto top = (float) (i * (double) kRowHeight - scrollY);
        if (top + kRowHeight <= 0.0f)
            continue;
        if (top >= (float) getHeight())
            break;

        const auto& row = list[(size_t) i];
        Shown shown;
        shown.row = row;
        shown.top = top;
        shown.isThis = row.slot == proc.getSlotIndex();
        shown.dragged = dragging && ql::CopyRef { row.slot, row.uid } == dragCopy;
        shown.dry = ql::isHeardDry (network, row.slot);
        shown.solo = soloSlot == row.slot;
        shown.off = network.slots[(size_t) row.slot].off.load() != 0;

        auto& level = levelSmooth[(size_t) row.slot];
        const auto target = juce::jlimit (0.0f, 1.0f, (row.levelDb + 72.0f) / 66.0f);
        level = level < target ? target : level + (target - level) * 0.15f;
        // In 64ths of a pixel: a bar falling to nothing stops repainting
        // once what changes is too little to see.
        shown.barWidth = juce::jmax (0.0f, std::round (level * 50.0f * 64.0f) / 64.0f);

        auto& cut = cutSmooth[(size_t) row.slot];
        cut += (row.cutDb - cut) * 0.3f;
        // Made again only when it changes.
        auto& label = cutLabels[(size_t) row.slot];
        if (const auto key = cutShown (shown.dry, row.rank, row.targetCount, cut); label.text.isEmpty() || label.shown != key)
        {
            label.shown = key;
            label.text = cutTextOf (key);
        }
        shown.cutText = label.text;
        shown.cutLit = cut > 0.1f;
        shown.valid = true;
        next.rows.push_back (std::move (shown));
    }
    stepped = true;
}

void NetworkRows::update()
{
    step();

    if (! next.sameFrame (onScreen) || next.rows.size() != onScreen.rows.size())
    {
        repaint();
        return;
    }

    for (size_t i = 0; i < next.rows.size(); ++i)
    {
        const auto& now = next.rows[i];
        const auto& shown = onScreen.rows[i];
        const auto r = rowArea (now.top);

        if (! shown.sameRow (now))
        {
            // One column past the row: a path cut by a repaint's right edge
            // loses a 256th of its last column (see paintHighlight).
            repaint (r.getSmallestIntegerContainer().withTrimmedRight (-1));
        }
        else
        {
            const auto z = zonesOf (r);
            if (! shown.sameBar (now))
                repaint (barRepaint (z, shown.barWidth, now.barWidth));
            if (! shown.sameCut (now))
                repaint (cutCells (z));
        }
    }
}

void NetworkRows::paint (juce::Graphics& g)
{
    // A whole paint that no step came before (a press, a scroll, a window
    // shown) takes its own, as every paint did before the timer stepped the
    // rows; a part uncovered shows the rows as they are.
    if ((! stepped && g.getClipBounds().contains (getLocalBounds())) || next.scrollY != scrollY
        || next.bounds != getLocalBounds())
        step();
    stepped = false;
    barsAlike = LevelBarPainter::paintsAnyPartAlike (g.getInternalContext().getPhysicalPixelScaleFactor());

    rows.clear();
    arrows.clear();
    hits.clear();
    badges.clear();

    const auto count = next.count;
    auto area = getLocalBounds().toFloat();
    if (const auto space = barSpace (count); space > 0.0f)
    {
        // Its path is laid out over the clip's bounds: only when the clip reaches it.
        const auto groove = area.removeFromRight (space).removeFromRight ((float) kBarWidth).reduced (1.0f, 0.0f);
        if (g.clipRegionIntersects (groove.getSmallestIntegerContainer()))
        {
            g.setColour (ui::colours::track);
            g.fillRoundedRectangle (groove, 3.0f);
        }
    }

    for (const auto& shown : next.rows)
        paintRow (g, shown, { area.getX(), area.getY() + shown.top, area.getWidth(), kRowHeight });

    paintEdgeFades (g, area);

    if (count <= 1)
    {
        const auto below = area.withTrimmedTop ((float) count * kRowHeight);
        g.setColour (ui::colours::dim);
        g.setFont (ui::uiFont (11.0f, false));
        g.drawFittedText ("Put Quillet on the other tracks too. Every copy shows up here and they sort themselves by rank.",
                          below.reduced (4.0f, 0.0f).toNearestInt(), juce::Justification::topLeft, 3);
    }

    notePainted (g);
}

// What the screen shows now, cell by cell, so that the next step repaints
// exactly what differs from it.
void NetworkRows::notePainted (const juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    if (clip.contains (getLocalBounds()))
    {
        onScreen = next;
        return;
    }

    if (! next.sameFrame (onScreen) || next.rows.size() != onScreen.rows.size())
    {
        onScreen.valid = false;
        return;
    }

    // A row or cell the list's edge cuts is repainted only as far as the list
    // reaches, and counts as painted once that part is.
    const auto painted = [&clip, bounds = getLocalBounds()] (juce::Rectangle<int> cells) {
        const auto inView = cells.getIntersection (bounds);
        return inView.isEmpty() || clip.contains (inView);
    };

    for (size_t i = 0; i < next.rows.size(); ++i)
    {
        auto& shown = onScreen.rows[i];
        const auto& now = next.rows[i];
        const auto r = rowArea (now.top);
        if (painted (r.getSmallestIntegerContainer()))
        {
            shown = now;
        }
        else if (g.clipRegionIntersects (r.getSmallestIntegerContainer()))
        {
            const auto z = zonesOf (r);
            if (! shown.sameRow (now))
            {
                shown.valid = false;
                continue;
            }
            if (painted (barRepaint (z, shown.barWidth, now.barWidth)))
                shown.barWidth = now.barWidth;
            if (painted (cutCells (z)))
            {
                shown.cutText = now.cutText;
                shown.cutLit = now.cutLit;
            }
        }
    }
}

void NetworkRows::paintDropMarker (juce::Graphics& g) const
{
    if (! dragging || rows.empty())
        return;

    const auto& first = rows.front().bounds;
    const auto& last = rows.back().bounds;
    const auto span = first.withBottom (last.getBottom());
    const auto y = juce::jlimit (first.getY() - 6.0f, last.getBottom() + 6.0f, dragY);
    qlui::drawDropMarker (g, span, y, qlui::dropRank (rows, dragCopy.slot, dragY));
}

void NetworkRows::redraw()
{
    stepped = false;
    repaint();
}

void NetworkRows::repaintDrag()
{
    stepped = false;
    // The drop marker reaches past the rows, over the panel around them.
    if (auto* parent = getParentComponent())
        parent->repaint();
    else
        repaint();
}

void NetworkRows::paintEdgeFades (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // Rows cut by an edge fade into the display window's glass, so the list
    // reads as going on beyond it.
    constexpr float fade = 8.0f;
    const auto glass = ui::blackAt (0xe6);

    if (scrollY > 0.0)
    {
        g.setGradientFill ({ glass, 0.0f, area.getY(), glass.withAlpha (0.0f), 0.0f, area.getY() + fade, false });
        g.fillRect (area.withHeight (fade));
    }

    if (scrollY < maxScroll)
    {
        g.setGradientFill ({ glass.withAlpha (0.0f), 0.0f, area.getBottom() - fade, glass, 0.0f, area.getBottom(), false });
        g.fillRect (area.withTop (area.getBottom() - fade));
    }
}

void NetworkRows::paintRow (juce::Graphics& g, const Shown& shown, juce::Rectangle<float> r)
{
    const auto& row = shown.row;
    const auto colour = qlui::rankColour (row.rank);

    // Every row keeps its hit boxes, also one the repaint does not reach.
    rows.push_back ({ row.slot, r, row.rank, row.uid });
    const auto zones = zonesOf (r);

    Arrow arrow { row.slot, {}, {}, row.rank, row.uid };
    Hit hit { row.slot, {}, {}, row.uid };
    badges.push_back ({ row.slot, zones.badge.withSizeKeepingCentre (18.0f, 18.0f), row.uid });
    qlui::arrowBoxes (zones.arrows, arrow.up, arrow.down);
    qlui::soloOffBoxes (zones.pills, hit.solo, hit.off);
    arrows.push_back (arrow);
    hits.push_back (hit);

    const auto rowBox = r.getSmallestIntegerContainer();
    if (! g.clipRegionIntersects (rowBox))
        return;

    // Every fill and glyph pays for each rectangle of the clip, and the
    // outlines are stroked before any clip applies: a row draws within its
    // own box, and only the parts a repaint reaches.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (rowBox);
    // Most repaints reach a cell or two of a row: the clip's bounds rule the
    // others out before its rectangles are looked at.
    const auto reach = g.getClipBounds();
    const auto reaches = [&g, reach] (juce::Rectangle<float> zone) {
        const auto box = zone.getSmallestIntegerContainer();
        return reach.intersects (box) && g.clipRegionIntersects (box);
    };

    if (shown.dragged)
        paintHighlight (g, r, at (colour, 0x2e));
    else if (shown.isThis)
        paintHighlight (g, r, at (kAccent, 0x1a));

    const auto circle = badges.back().box;
    if (reaches (circle))
    {
        g.setColour (row.playing ? colour : at (colour, 0x66));
        g.fillEllipse (circle);
        g.setColour (ui::blackAt (0xd9));
        g.setFont (ui::uiFont (11.0f, true));
        g.drawText (juce::String (row.rank), circle, juce::Justification::centred, true);
    }

    if (reaches (zones.arrows))
        qlui::drawArrows (g, zones.arrows, arrows.back().up, arrows.back().down, row.rank >= 2, row.rank < 8);

    if (reaches (zones.pills))
        qlui::drawSoloOff (g, zones.pills, shown.solo, shown.off, hits.back().solo, hits.back().off);

    if (reaches (zones.bar))
        levelBars.paint (g, zones.bar, shown.barWidth, at (colour, 0xe6));

    // A text is laid out before any clip applies: only when the repaint reaches it.
    if (reaches (zones.cut))
    {
        g.setColour (shown.cutLit ? kCut : at (ui::colours::dim, 0x99));
        g.setFont (cutFont());
        drawCutText (g, shown, zones.cut);
    }

    const auto nameBox = zones.name;
    if (reaches (nameBox))
    {
        g.setFont (ui::uiFont (12.0f, shown.isThis));
        g.setColour (shown.dry ? at (ui::colours::dim, 0x99)
                     : row.playing ? (shown.isThis ? ui::colours::text : at (ui::colours::text, 0xcc))
                                   : ui::colours::dim);
        const auto suffix = shown.isThis ? "  (this)" : row.playing ? "" : "  (idle)";
        g.drawText (row.name + suffix, nameBox, juce::Justification::centredLeft, true);
    }
}

// As drawText draws it, without looking the layout up among every text
// drawn lately: laid out when the row's text or place changes.
void NetworkRows::drawCutText (juce::Graphics& g, const Shown& shown, juce::Rectangle<float> area)
{
    auto& label = cutLabels[(size_t) shown.row.slot];
    const auto& font = g.getCurrentFont();
    if (label.laidOut != shown.cutText || label.area != area || label.font != font)
    {
        label.glyphs.clear();
        label.glyphs.addCurtailedLineOfText (font, shown.cutText, 0.0f, 0.0f, area.getWidth(), true);
        label.glyphs.justifyGlyphs (0, label.glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                    juce::Justification::centredRight);
        label.laidOut = shown.cutText;
        label.area = area;
        label.font = font;
    }
    label.glyphs.draw (g);
}

// The row's rounded highlight. JUCE draws a path that a clip's right edge
// cuts a 256th lighter in its last column, so a repaint of one cell would
// leave a seam: the straight middle is filled as a rectangle, which any clip
// cuts cleanly, and only the rounded ends as paths.
void NetworkRows::paintHighlight (juce::Graphics& g, juce::Rectangle<float> row, juce::Colour c)
{
    const auto box = row.reduced (0.0f, 1.0f);
    const auto middle = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (box.getX() + 6.0f), (int) std::floor (row.getY()),
                                                                   (int) std::floor (box.getRight() - 6.0f), (int) std::ceil (row.getBottom()));
    g.setColour (c);
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.excludeClipRegion (middle);
        if (! g.isClipEmpty())
            g.fillRoundedRectangle (box, 5.0f);
    }
    g.fillRect (box.withLeft ((float) middle.getX()).withRight ((float) middle.getRight()));
}

juce::String NetworkRows::tooltipAt (juce::Point<float> p) const
{
    for (const auto& geom : rows)
    {
        if (! geom.bounds.contains (p))
            continue;

        const auto* row = entryAt (list, geom.slot, geom.uid);
        if (row == nullptr)
            return {};

        switch (qlui::giveWayRole (row->rank, row->targetCount))
        {
            case qlui::GiveWayRole::chosenTracks:
                return "Gives way only to the " + juce::String (row->targetCount)
                       + (row->targetCount == 1 ? " track chosen for it" : " tracks chosen for it");
            case qlui::GiveWayRole::leads:
                return "Top priority: never gives way";
            case qlui::GiveWayRole::higherRanks:
                break;
        }
        return "Gives way to priority 1" + (row->rank >= 3 ? "-" + juce::String (row->rank - 1) : juce::String());
    }
    return {};
}

juce::String NetworkRows::getTooltip()
{
    return tooltipAt (getMouseXYRelative().toFloat());
}

bool NetworkRows::pressArrow (juce::Point<float> p)
{
    for (const auto& a : arrows)
    {
        const auto up = a.up.expanded (2.0f, 1.0f).contains (p);
        if (! up && ! a.down.expanded (2.0f, 1.0f).contains (p))
            continue;

        const auto rank = up ? a.rank - 1 : a.rank + 1;
        if (rank >= 1 && rank <= 8 && ql::stillHolds (proc.getNetwork(), a.copy()))
            proc.requestRank (a.slot, rank);
        return true;
    }
    return false;
}

bool NetworkRows::pressBadge (juce::Point<float> p)
{
    for (const auto& b : badges)
    {
        if (b.box.expanded (4.0f).contains (p))
        {
            qlui::showRankMenu (proc, b.copy(), this);
            return true;
        }
    }
    return false;
}

bool NetworkRows::pressPill (juce::Point<float> p)
{
    auto& network = proc.getNetwork();

    for (const auto& h : hits)
    {
        if (h.solo.expanded (2.0f).contains (p))
        {
            qlui::toggleSolo (network, h.copy());
            return true;
        }

        if (h.off.expanded (2.0f).contains (p))
        {
            qlui::toggleOff (network, h.copy());
            return true;
        }
    }
    return false;
}

void NetworkRows::mouseDown (const juce::MouseEvent& e)
{
    endDrag();
    const auto p = e.position;

    // A row cut by the edge shows only in part; its hidden part takes nothing.
    if (! getLocalBounds().toFloat().contains (p))
        return;

    if (pressArrow (p))
    {
        redraw();
        return;
    }

    if (pressBadge (p))
        return;

    if (pressPill (p))
    {
        redraw();
        return;
    }

    for (const auto& row : rows)
    {
        if (row.bounds.contains (p))
        {
            dragCopy = row.copy();
            dragStartY = dragY = p.y;
            juce::Desktop::getInstance().beginDragAutoRepeat (kDragRepeatMs);
            return;
        }
    }
}

void NetworkRows::mouseDrag (const juce::MouseEvent& e)
{
    if (dragCopy.slot < 0)
        return;

    // The dragged copy closed: its slot may hold another copy by now.
    if (! ql::stillHolds (proc.getNetwork(), dragCopy))
    {
        endDrag();
        repaintDrag();
        return;
    }

    if (! dragging)
    {
        if (std::abs (e.position.y - dragStartY) <= kDragThreshold)
            return;

        dragging = true;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }

    dragY = e.position.y;

    const auto intoTop = kEdgeZone - dragY;
    const auto intoBottom = dragY - ((float) getHeight() - kEdgeZone);
    if (intoTop > 0.0f)
        scrollTo (scrollY - juce::jmin (16.0f, 2.0f + intoTop * 0.5f));
    else if (intoBottom > 0.0f)
        scrollTo (scrollY + juce::jmin (16.0f, 2.0f + intoBottom * 0.5f));

    repaintDrag();
}

void NetworkRows::mouseUp (const juce::MouseEvent& e)
{
    if (dragging && ql::stillHolds (proc.getNetwork(), dragCopy))
    {
        const auto rank = qlui::dropRank (rows, dragCopy.slot, e.position.y);
        if (rank != qlui::shownRank (proc, dragCopy.slot))
            proc.requestRank (dragCopy.slot, rank);
    }

    endDrag();
    repaintDrag();
}

void NetworkRows::endDrag()
{
    if (dragCopy.slot >= 0)
        juce::Desktop::getInstance().beginDragAutoRepeat (0);

    dragCopy = {};
    dragging = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
}
