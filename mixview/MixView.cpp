/*
 * Builds and runs the MIX VIEW page. The constructor wires every control's callback and starts the
 * frame ticker. `resized` splits the page into three panels and places the controls inside them.
 * Each `tick` follows closed copies and the published track ids, mirrors the network's all-dry
 * flag onto COMPARE ALL, and compares the well's and rim's current looks with what was last drawn,
 * so it repaints only what changed. `rows` is the shared snapshot of used slots that paint and
 * tick both draw from.
 */
#include "mixview/MixView.h"

#include "views/AutoArrange.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Panels.h"
#include "ui/RackSkin.h"

#include <algorithm>

namespace qlui
{
// The +999 keeps the index non-negative for join numbers from -999 up; join 3 gives 1002 % 10 = 2,
// the third colour, and join 13 gives the same.
juce::Colour trackColour (int joinNumber)
{
    static const juce::Colour cols[] { juce::Colour (0xffffc857), juce::Colour (0xff6fd3f5), juce::Colour (0xffff7a6b),
                                       juce::Colour (0xff7ee0b5), juce::Colour (0xffc79bf2), juce::Colour (0xffffa53c),
                                       juce::Colour (0xff6fb8ff), juce::Colour (0xffff8fc8), juce::Colour (0xffd8e26a),
                                       juce::Colour (0xff9aa7ff) };
    return cols[(joinNumber + 999) % 10];
}
} // namespace qlui

namespace
{
// Never grows past the area: a 140×88 cell asked for 140×76 gives 140×76 with 6 px above and
// below, while a 100-wide cell asked for 140 stays 100.
juce::Rectangle<int> centredIn (juce::Rectangle<int> area, int w, int h)
{
    return area.withSizeKeepingCentre (juce::jmin (w, area.getWidth()), juce::jmin (h, area.getHeight()));
}
} // namespace

MixView::MixView (PriorityProcessor& p)
    : proc (p),
      freqKnob ("Freq", kGold),
      gainKnob ("Gain", kGold),
      qKnob ("Q", kGold),
      cutOnButton ("ON"),
      slopeButton ("24 dB"),
      eqInButton ("EQ IN"),
      compareAllButton ("COMPARE ALL"),
      autoArrangeButton ("AUTO ARRANGE"),
      suggestButton ("SUGGEST"),
      applyButton ("APPLY"),
      undoButton ("UNDO")
{
    // The page opens on the processor's own slot, ticked so its spectrum and curve show from the
    // start.
    editSlot = proc.getSlotIndex();
    editCopy = ql::copyAt (proc.getNetwork(), editSlot);
    if (editSlot >= 0)
        ticked.set (editSlot, true);

    for (auto* c : std::initializer_list<juce::Component*> { &freqKnob, &gainKnob, &qKnob, &cutOnButton, &slopeButton,
                                                             &eqInButton, &compareAllButton, &autoArrangeButton,
                                                             &suggestButton, &applyButton, &undoButton })
    {
        // Controls redraw only when they change; the view itself repaints every tick.
        c->setBufferedToImage (true);
        addAndMakeVisible (c);
    }

    addAndMakeVisible (trackListView);
    addAndMakeVisible (movesView);
    addAndMakeVisible (plotWell);

    for (auto* b : { &cutOnButton, &slopeButton, &eqInButton, &autoArrangeButton })
        b->setColour (juce::ToggleButton::tickColourId, kGold);
    compareAllButton.setColour (juce::ToggleButton::tickColourId, ui::colours::dryAccent);
    autoArrangeButton.setClickingTogglesState (false);

    autoArrangeButton.setTooltip ("Suggest a priority for every track from its name. You see the list before anything changes.");
    compareAllButton.setTooltip ("Hear every track with Quillet switched out at once, then click again to bring it all back");
    suggestButton.setTooltip ("Looks at the checked tracks' sound over the last few seconds and proposes EQ moves so they sit together");
    applyButton.setTooltip ("Put the suggested moves onto the tracks' EQs (you can still change or undo them)");
    undoButton.setTooltip ("Put the EQs back the way they were before Apply");
    eqInButton.setTooltip ("Switch the EQ of the track being edited in or out");

    autoArrangeButton.onClick = [this] { autoArrangeClicked(); };
    compareAllButton.onClick = [this] { compareAllClicked(); };
    suggestButton.onClick = [this] { suggestClicked(); };
    applyButton.onClick = [this] { applyClicked(); };
    undoButton.onClick = [this] { undoClicked(); };
    freqKnob.slider.onValueChange = [this] { freqChanged(); };
    gainKnob.slider.onValueChange = [this] { gainChanged(); };
    qKnob.slider.onValueChange = [this] { qChanged(); };
    cutOnButton.onClick = [this] { cutOnClicked(); };
    slopeButton.onClick = [this] { slopeClicked(); };
    eqInButton.onClick = [this] { eqInClicked(); };
    // Records which copy the drag began on, so the drag can be ended if that copy closes
    // mid-gesture.
    for (auto* knob : { &freqKnob, &gainKnob, &qKnob })
        knob->slider.onDragStart = [this] { knobCopy = editCopy; };

    // Band and knobs are set before the ticker starts, so the first tick syncs controls that
    // already point at a band.
    selectBand (band);
    syncKnobs();
    ticker.start();
}

MixView::~MixView()
{
    // Stopped before the members are destroyed, so no tick can reach a half-torn-down view.
    ticker.stop();
}

void MixView::resized()
{
    auto rest = getLocalBounds();
    // A 1000 px page gives left 250, gap 12, right 300, gap 12, and leaves 426 for the graph;
    // narrow pages shrink the side panels first.
    leftPanel = rest.removeFromLeft (juce::jmin (rest.getWidth(), 250));
    rest.removeFromLeft (12);
    rightPanel = rest.removeFromRight (juce::jmin (300, rest.getWidth()));
    rest.removeFromRight (12);
    graphPanel = rest;

    auto left = ui::sectionBody (leftPanel);
    compareAllButton.setBounds (left.removeFromBottom (34));
    left.removeFromBottom (6);
    autoArrangeButton.setBounds (left.removeFromBottom (30));
    left.removeFromBottom (8);
    trackList = left;
    trackListView.setBounds (trackList);

    // 26 px of band tabs, 6 px gap and the 88 px knob row make up exactly this 120 px strip.
    auto controls = ui::sectionBody (graphPanel).removeFromBottom (120);
    bandTabs = controls.removeFromTop (26);
    controls.removeFromTop (6);
    auto row = controls.removeFromTop (88);
    freqKnob.setBounds (row.removeFromLeft (100));
    gainKnob.setBounds (row.removeFromLeft (100));
    qKnob.setBounds (row.removeFromLeft (100));
    row.removeFromLeft (16);
    auto cutBlock = centredIn (row.removeFromLeft (140), 140, 76);
    cutOnButton.setBounds (cutBlock.removeFromTop (34));
    cutBlock.removeFromTop (8);
    slopeButton.setBounds (cutBlock.removeFromTop (34));
    eqInButton.setBounds (centredIn (row.removeFromRight (130), 130, 34));

    auto right = ui::sectionBody (rightPanel);
    suggestButton.setBounds (right.removeFromTop (34));
    right.removeFromTop (10);
    auto buttons = right.removeFromBottom (34);
    // Half the width less 4, so with the 8 px gap APPLY and UNDO match: 300 px gives 146, 8 and
    // 146.
    applyButton.setBounds (buttons.removeFromLeft (juce::jmax (0, right.getWidth() / 2 - 4)));
    buttons.removeFromLeft (8);
    undoButton.setBounds (buttons);
    right.removeFromBottom (10);
    movesList = right;
    movesView.setBounds (movesList);

    // Within the well's rounded corners every pixel of this is the well's own.
    plotWell.setBounds (plotGeometry().area().expanded (1.0f).getSmallestIntegerContainer());
}

void MixView::visibilityChanged()
{
    // The page opens on this copy's own row.
    if (isVisible())
        trackListView.revealOwnCopy();
}

void MixView::tick()
{
    // Gestures on closed copies end first, then the ticks follow the published ids, then a lost
    // edited copy falls back to the processor's own slot, so syncKnobs below reads a live target.
    endGesturesOfClosedCopies();
    ticked.followPublishedIds();
    if (editSlot < 0 || ! ql::stillHolds (proc.getNetwork(), editCopy))
        editTrack (proc.getSlotIndex());

    syncKnobs();
    trackListView.refresh();

    // Mirrors the flag without notification, so a change made elsewhere does not fire
    // compareAllClicked back into the network.
    const auto allDry = proc.getNetwork().allDry.load() != 0;
    if (compareAllButton.getToggleState() != allDry)
        compareAllButton.setToggleState (allDry, juce::dontSendNotification);

    const juce::String caption (allDry ? "ALL DRY" : "COMPARE ALL");
    if (compareAllButton.getButtonText() != caption)
        compareAllButton.setButtonText (caption);

    // The spectra move with the audio, and the list repaints the rows that
    // changed; the rest changes only through the view's own actions, which
    // repaint it, or with the edited track's EQ, which may reach out of the well.
    const auto list = rows();
    // Targets are taken before spectraReach, which needs them to know where the lines will go. A
    // changed well look repaints the whole well; otherwise only the spectra rectangles are
    // repainted, moved into the well's own coordinates.
    takeSpectraTargets (list);
    if (! (wellLookNow (list) == wellLookDrawn))
        plotWell.repaint();
    else
        for (const auto& r : spectraReach (list))
            plotWell.repaint (r - plotWell.getPosition());

    // The edited curve and nodes can reach past the well, so the strip around it repaints only
    // when they change.
    if (! (rimNow() == rimDrawn))
        repaint (plotArea());
}

juce::Rectangle<int> MixView::plotArea() const
{
    // Widened 10 px sideways and 4 px vertically for nodes at the plot's ends, then cut to the
    // view.
    return plotGeometry().area().expanded (10.0f, 4.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

void MixView::editTrack (int slot)
{
    editSlot = slot;
    editCopy = ql::copyAt (proc.getNetwork(), slot);
    refreshEditedTrack();
}

void MixView::refreshEditedTrack()
{
    // Keeps band within the seven tabs, 0 to 6, whatever it held before.
    band = juce::jlimit (0, 6, band);
    selectBand (band);
    syncKnobs();
    repaint();
}

void MixView::paintPanels (juce::Graphics& g)
{
    const auto& skin = ui::rackSkin();
    const juce::Graphics::ScopedSaveState state (g);

    // With the skin on a panel draws only its border and title, so the
    // repaints inside the panels need not copy it.
    if (skin.enabled)
        for (const auto& panel : { leftPanel, graphPanel, rightPanel })
            g.excludeClipRegion (ui::sectionBody (panel));

    // One key for each of the four skin and plate combinations, 0 to 3, so changing either one
    // redraws the cached panels.
    const auto key = (skin.enabled ? 1 : 0) + (skin.lightPlate ? 2 : 0);
    g.setOpacity (1.0f);    // an image is drawn at the current colour's opacity
    panelsCache.draw (g, getLocalBounds(), key, [this] (juce::Graphics& cache) {
        ui::paintSection (cache, leftPanel, "TRACKS", "drag to reorder", kGold);
        ui::paintSection (cache, graphPanel, "MIX VIEW", "every track's sound and EQ", kGold);
        ui::paintSection (cache, rightPanel, "SUGGEST", "EQ moves so they sit together", kGold);
    });
}

MixView::Rim MixView::rimNow() const
{
    Rim rim;
    // With no edited slot only copy and band are set; eq, join number, rate and caption keep their
    // defaults.
    rim.copy = ql::copyAt (proc.getNetwork(), editSlot);
    if (editSlot >= 0)
    {
        rim.eq = proc.eqOf (editSlot);
        rim.joinNumber = joinNumberOf (editSlot);
        rim.rate = curveRateOf (editSlot);
    }
    rim.band = band;
    if (editSlot >= 0)
        rim.caption = editingCaption (rim.eq);
    return rim;
}

void MixView::paint (juce::Graphics& g)
{
    paintPanels (g);

    // Painting of the plot is skipped when the repaint does not touch the graph panel.
    if (const juce::Graphics::ScopedSaveState state (g); g.reduceClipRegion (graphPanel))
        paintPlot (g, rows());
}

void MixView::mouseDown (const juce::MouseEvent& e)
{
    plotMouseDown (e.position);
}

void MixView::mouseDrag (const juce::MouseEvent& e)
{
    plotMouseDrag (e.position);
}

void MixView::mouseUp (const juce::MouseEvent&)
{
    // Clearing dragNode ends any node drag; the full repaint redraws the nodes at rest.
    dragNode = -1;
    repaint();
}

std::vector<MixView::Row> MixView::rows() const
{
    // One timestamp for all rows, so every isPlaying is judged at the same instant.
    const auto now = ql::Clock::nowMs();
    const auto& network = proc.getNetwork();
    std::vector<Row> list;

    for (int s = 0; s < ql::kNumSlots; ++s)
    {
        const auto& slot = network.slots[(size_t) s];
        if (slot.used.load() == 0)
            continue;

        // The last field marks the processor's own slot.
        list.push_back ({ s, slot.joinNumber.load(), qlui::shownRank (proc, s), proc.nameOf (s),
                          ql::isPlaying (slot, now), s == proc.getSlotIndex() });
    }

    std::sort (list.begin(), list.end(), rowOrder);
    return list;
}

bool MixView::rowOrder (const Row& a, const Row& b)
{
    // Rank first, then join number: rank 2 join 5 comes before rank 3 join 1, and within rank 2
    // join 4 comes before join 7.
    return a.rank != b.rank ? a.rank < b.rank : a.joinNumber < b.joinNumber;
}

float MixView::clampParam (int param, float value) const
{
    // Out-of-range indices, and parameters the tree lacks, return the value unchanged.
    if (param < 0 || param >= ql::kEqSize)
        return value;

    if (const auto* parameter = proc.apvts.getParameter (ql::kEqIds[(size_t) param]))
        return parameter->getNormalisableRange().snapToLegalValue (value);

    return value;
}

void MixView::compareAllClicked()
{
    // The toggle has already flipped when onClick fires, so its new state is written as 1 or 0.
    proc.getNetwork().allDry.exchange (compareAllButton.getToggleState() ? 1 : 0);
}

void MixView::autoArrangeClicked()
{
    // The button is passed along with the processor, which the arrange step receives for its list.
    qlui::autoArrange (proc, &autoArrangeButton);
}
