/*
 * Builds and drives one copy's editor window. The constructor attaches the buttons and knobs to
 * the parameter tree, sets tooltips and image buffering, and starts a frame ticker. Each tick()
 * refreshes the spectrum, the network list and the meters only while the main page is showing,
 * then updates captions and status text every time. resized() divides the fixed-size window into
 * panel rectangles, and paint() draws them through a cache keyed by page and room mode. The MIX
 * VIEW toggle hides the main controls and shows the mix view, which ticks only while it is
 * visible.
 */
#include "editor/PluginEditor.h"

#include "views/AutoArrange.h"
#include "views/ValueBox.h"

namespace
{
const juce::Colour kAccent { 0xffffc857 };
const juce::Colour kCut { 0xffff6b6b };
const juce::Colour kRange { 0xff6fd3f5 };

juce::RangedAudioParameter& parameter (PriorityProcessor& p, const char* id)
{
    // The id must name a parameter in the tree, because the returned pointer is dereferenced
    // without a check.
    return *p.apvts.getParameter (id);
}

// A control of a fixed size centred in a slice; offsets drop their fraction.
juce::Rectangle<int> centredIn (juce::Rectangle<int> slice, int w, int h)
{
    // Example: a 170-wide slice holding a 165-wide control gives an x offset of (170 - 165) / 2 =
    // 2, because integer division drops the half pixel.
    return { slice.getX() + (slice.getWidth() - w) / 2, slice.getY() + (slice.getHeight() - h) / 2, w, h };
}

void setupRackSkin()
{
    // Writes into the shared skin object that ui::rackSkin returns by reference. It runs first in
    // the constructor, before the look is installed and before any child paints.
    auto& skin = ui::rackSkin();
    skin.enabled = true;
    skin.lightPlate = false;
    skin.ink = juce::Colour (0xffecebe6);
    skin.inkDim = juce::Colour (0xffa5a49e);
    skin.nameInk = juce::Colour (0xff8fe08a);
    skin.ledColour = juce::Colour (0xff6dff8e);
    skin.pointerColour = juce::Colour (0xfff2ebdc);
    skin.plate = {};
    skin.handleStyle = 2;
    skin.headerLamp = true;
    skin.headerLampColour = juce::Colour (0xffff3b2a);
}

// Sets the colour a ToggleButton uses for its tick; each toggle below uses it as its lamp colour.
void lamp (juce::Button& b, juce::Colour c) { b.setColour (juce::ToggleButton::tickColourId, c); }

// The shown level follows a rise at once and otherwise falls 1.2 dB a tick.
void fallMeter (ui::LevelMeter& meter, float levelDb)
{
    // Clamped to -60..+6 dB first. Example: shown at -10 and new level -20 gives -11.2; a new
    // level of -5 jumps straight to -5.
    const auto v = juce::jlimit (-60.0f, 6.0f, levelDb);
    meter.setLevel (meter.levelDb < v ? v : meter.levelDb - 1.2f);
}
} // namespace

PriorityEditor::PriorityEditor (PriorityProcessor& p)
    : AudioProcessorEditor (p),
      proc (p),
      compareAttachment (p.apvts, "compare", compareButton),
      gainMatchAttachment (p.apvts, "gain_match", gainMatchButton),
      spectrum (p),
      network (p),
      rankSelector (parameter (p, "rank"), { "1", "2", "3", "4", "5", "6", "7", "8" }, kAccent),
      depthKnob (p.apvts, "depth", "Depth", kCut, false),
      sensitivityKnob (p.apvts, "sensitivity", "Sensitivity", kCut, false),
      speedKnob (p.apvts, "speed", "Speed", kCut, false),
      focusKnob (p.apvts, "focus", "Focus", kCut, false),
      lowKnob (p.apvts, "low", "Low", kRange, false),
      highKnob (p.apvts, "high", "High", kRange, false),
      styleKnob (p.apvts, "style", "Style", kRange, false),
      listenAttachment (p.apvts, "listen", listenButton),
      mixKnob (p.apvts, "mix", "Mix", ui::colours::outputAccent, false),
      outputKnob (p.apvts, "output", "Output", ui::colours::outputAccent, true)
{
    setupRackSkin();
    setLookAndFeel (&look);

    // The preset bar browses the processor's bank and is owned through a pointer, so resized()
    // reaches it with ->.
    presetBar = std::make_unique<presets::PresetBar> (proc.bank, kAccent);
    addAndMakeVisible (*presetBar);

    lamp (compareButton, ui::colours::dryAccent);
    lamp (gainMatchButton, ui::colours::outputAccent);
    lamp (listenButton, kCut);
    compareButton.setTooltip ("Hear this track untouched");
    gainMatchButton.setTooltip ("Keeps the output as loud as the input. Usually leave this off here: it would undo the room you're making.");
    listenButton.setTooltip ("Hear only what is being taken out of this track");
    rankSelector.setTooltip ("1 = most important. This track gives way to every track ranked above it, never to equal or lower ranks.");
    depthKnob.slider.setTooltip ("The most this track will dip in any one area. 2-4 dB is usually plenty.");
    sensitivityKnob.slider.setTooltip ("How quiet a higher-ranked part can be and still make this track move");
    speedKnob.slider.setTooltip ("How fast it gets out of the way and comes back");
    focusKnob.slider.setTooltip ("Broad: wide, gentle dips. Surgical: narrow dips right where the parts collide.");
    lowKnob.slider.setTooltip ("Below this, this track is left alone (keep it up on guitars and keys to protect their body)");
    highKnob.slider.setTooltip ("Above this, this track is left alone (keeps the air and sparkle)");
    styleKnob.slider.setTooltip ("Frequencies: dips only where the parts collide. Volume: the whole track ducks, like a classic sidechain.");

    // Every control and view becomes a visible child. The mix-view page buttons are added
    // separately below.
    for (auto* c : std::initializer_list<juce::Component*> { &compareButton, &gainMatchButton, &spectrum, &network,
                                                             &rankSelector, &depthKnob, &sensitivityKnob, &speedKnob,
                                                             &focusKnob, &lowKnob, &highKnob, &styleKnob, &listenButton,
                                                             &mixKnob, &outputKnob, &inMeter, &outMeter })
        addAndMakeVisible (c);

    for (auto* knob : { &depthKnob, &sensitivityKnob, &speedKnob, &focusKnob, &lowKnob, &highKnob, &styleKnob,
                        &mixKnob, &outputKnob })
        qlui::readTypedValues (knob->slider);

    // Controls redraw only when they change; the views repaint every tick.
    for (auto* c : std::initializer_list<juce::Component*> { &compareButton, &gainMatchButton, &rankSelector, &depthKnob,
                                                             &sensitivityKnob, &speedKnob, &focusKnob, &lowKnob,
                                                             &highKnob, &styleKnob, &listenButton, &mixKnob,
                                                             &outputKnob, &mixViewButton, &compareAllButton,
                                                             &autoArrangeButton, &roomButton })
        c->setBufferedToImage (true);

    lamp (mixViewButton, kAccent);
    mixViewButton.setTooltip ("Every track's sound and EQ on one screen: edit any track's EQ, and let Suggest propose moves");
    mixViewButton.onClick = [this] { mixViewClicked(); };
    addAndMakeVisible (mixViewButton);

    lamp (compareAllButton, ui::colours::dryAccent);
    compareAllButton.setTooltip ("Hear every track with Quillet switched out at once (EQ and giving way), then click again to bring it all back");
    compareAllButton.onClick = [this] { compareAllClicked(); };
    addAndMakeVisible (compareAllButton);

    autoArrangeButton.setTooltip ("Suggest a priority for every track from its name (vocal 1, kick/snare 2, bass/BGV 3, drums 4, guitars/keys 5, strings/pads 6, FX returns 8). You see the list before anything changes.");
    // AUTO ARRANGE does not latch: a click runs the arrangement flow and leaves the toggle state
    // unchanged.
    autoArrangeButton.setClickingTogglesState (false);
    lamp (autoArrangeButton, kAccent);
    autoArrangeButton.onClick = [this] { autoArrangeClicked(); };
    addAndMakeVisible (autoArrangeButton);

    roomButton.setTooltip ("Choose exactly which tracks this one makes room for. Normally it's every track ranked above it.");
    roomButton.onClick = [this] { roomButtonClicked(); };
    addAndMakeVisible (roomButton);

    mixView = std::make_unique<MixView> (proc);
    // Added hidden, so it covers the body only once MIX VIEW shows it.
    addChildComponent (*mixView);
    // A hidden page's timer does not run.
    mixView->setTicking (false);
    // Listens to its own events and to those of all nested children, so mouseEnter and mouseExit
    // cover the whole window for the tooltip logic.
    addMouseListener (this, true);

    // Whoever places the window may ask for another size; the layout holds
    // only at this one.
    setResizable (false, false);
    // Size and limits are both pinned to kWidth x kHeight (1312 x 660), so resized() always lays
    // out at this one size.
    setSize (kWidth, kHeight);
    setResizeLimits (kWidth, kHeight, kWidth, kHeight);
    // One tick before the ticker starts fills in captions, status lines and meters for the first
    // paint.
    tick();
    ticker.start();
}

PriorityEditor::~PriorityEditor()
{
    // Undoes the self-listening registered in the constructor before the children go.
    removeMouseListener (this);
    tooltips.reset();
    // No menu result may arrive for a window that is going.
    juce::PopupMenu::dismissAllActiveMenus();
    // Stops the ticker before members are destroyed, so tick() cannot run on a half-destroyed
    // editor.
    ticker.stop();
    // The look is a member that is destroyed after this body, so it has to be detached here,
    // before that happens.
    setLookAndFeel (nullptr);
}

// A window manager may still resize or maximise the Standalone's window
// (JUCE 7's X11 windows lose their fixed-size hints); its content then
// scales the editor as a whole to fit. Hosts scale editors themselves.
void PriorityEditor::parentSizeChanged()
{
    auto* parent = getParentComponent();
    // Only the Standalone wrapper scales itself; inside hosts this returns without doing anything.
    if (parent == nullptr || proc.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    // Uses the height left below the editor's top edge in its parent, so any space above the
    // editor is excluded from the fit.
    scaleToFit (parent->getWidth(), parent->getHeight() - getBoundsInParent().getY());
}

void PriorityEditor::mouseEnter (const juce::MouseEvent&)
{
    // Created lazily with a 600 ms delay, and only once the pointer is over the window.
    if (tooltips == nullptr)
        tooltips = std::make_unique<juce::TooltipWindow> (this, 600);
}

void PriorityEditor::mouseExit (const juce::MouseEvent& e)
{
    // By now the pointer's component is the one it went to.
    const auto* now = e.source.getComponentUnderMouse();
    // Moving into a child keeps the tooltips; leaving the window, or reaching no component at all,
    // drops them.
    if (now == nullptr || (now != this && ! isParentOf (now)))
        tooltips.reset();
}

void PriorityEditor::scaleToFit (int width, int height)
{
    // The smaller ratio keeps the proportions. Example: 656 x 330 gives 0.5; 1312 x 400 gives min
    // (1.0, 0.606) = 0.606.
    const auto scale = juce::jmin ((float) width / (float) kWidth, (float) height / (float) kHeight);
    // A zero or negative parent size gives a scale of 0 or less, and the current transform is then
    // left unchanged.
    if (scale > 0.0f)
        setTransform (juce::AffineTransform::scale (scale));
}

void PriorityEditor::resized()
{
    const auto W = getWidth(), H = getHeight();
    // The header row is at most 68 px tall.
    const auto hh = juce::jmin (H, 68);

    // The header row is inset 66 px on each side. From the right it takes gain match 170, gap 8,
    // compare 160, gap 16, preset bar 280, gap 16, MIX VIEW 150.
    juce::Rectangle<int> header { 66, 4, W - 132, hh };
    gainMatchButton.setBounds (centredIn (header.removeFromRight (170), 170, 30));
    header.removeFromRight (8);
    compareButton.setBounds (centredIn (header.removeFromRight (160), 160, 30));
    header.removeFromRight (16);
    presetBar->setBounds (centredIn (header.removeFromRight (280), 280, 38));
    header.removeFromRight (16);
    mixViewButton.setBounds (centredIn (header.removeFromRight (150), 150, 30));

    // The body is inset 56 px on each side and starts 6 px below the header. At 660 high it spans
    // y 74 to 642, with 18 px left below.
    auto body = juce::Rectangle<int> { 56, hh + 6, W - 112, H - hh - 24 };
    // The mix view takes the whole body, over the panels it replaces.
    mixView->setBounds (body);

    // Top strip up to 290 px tall: NETWORK takes the right 390 px, then a 12 px gap, and SPECTRUM
    // gets the rest (798 px at the fixed width).
    auto top = body.removeFromTop (juce::jmin (body.getHeight(), 290));
    networkPanel = top.removeFromRight (juce::jmin (top.getWidth(), 390));
    top.removeFromRight (12);
    spectrumPanel = top;

    body.removeFromTop (12);
    // Lower row from the left: PRIORITY 290, RANGE after GIVE WAY 400, each separated by 12 px
    // gaps; MASTER gets the remainder (184 px at the fixed width).
    priorityPanel = body.removeFromLeft (290);
    body.removeFromLeft (12);
    giveWayPanel = body.removeFromLeft (400);
    body.removeFromLeft (12);
    rangePanel = body.removeFromLeft (290);
    body.removeFromLeft (12);
    masterPanel = body;

    spectrum.setBounds (ui::sectionBody (spectrumPanel));
    network.setBounds (ui::sectionBody (networkPanel));
    // Sits at the network panel's top-right, 14 px in from its right edge and 10 px down, over the
    // section's title band.
    compareAllButton.setBounds (networkPanel.getRight() - 164, networkPanel.getY() + 10, 150, 26);

    // Trims 14 px on each side, 48 px at the top for the section title and 12 px at the bottom.
    const auto content = [] (juce::Rectangle<int> r) { return r.withTrimmedLeft (14).withTrimmedRight (14).withTrimmedTop (48).withTrimmedBottom (12); };

    auto priority = content (priorityPanel);
    priority.removeFromTop (14);
    rankSelector.setBounds (priority.removeFromTop (44));
    priority.removeFromTop (18);
    statusArea = priority.removeFromTop (44);
    priority.removeFromTop (8);
    roomButton.setBounds (priority.removeFromTop (26));
    priority.removeFromTop (8);
    autoArrangeButton.setBounds (priority.removeFromTop (30));

    auto giveWay = content (giveWayPanel);
    // Four integer-width columns; the last one takes any remainder. Example: 400 - 28 = 372 gives
    // q = 93 for each knob.
    const auto q = giveWay.getWidth() / 4;
    depthKnob.setBounds (giveWay.removeFromLeft (q));
    sensitivityKnob.setBounds (giveWay.removeFromLeft (q));
    speedKnob.setBounds (giveWay.removeFromLeft (q));
    focusKnob.setBounds (giveWay);

    auto range = content (rangePanel);
    // With a 262 px content width, t = 87, and the style knob gets 88.
    const auto t = range.getWidth() / 3;
    lowKnob.setBounds (range.removeFromLeft (t));
    highKnob.setBounds (range.removeFromLeft (t));
    styleKnob.setBounds (range);

    auto master = content (masterPanel);
    inMeter.setBounds (master.removeFromTop (16).reduced (2, 0));
    master.removeFromTop (3);
    outMeter.setBounds (master.removeFromTop (16).reduced (2, 0));
    master.removeFromTop (8);
    listenButton.setBounds (master.removeFromBottom (30).reduced (4, 0));
    master.removeFromBottom (6);
    // MIX takes the left half of what remains after the meters and the listen button; OUTPUT takes
    // the rest.
    mixKnob.setBounds (master.removeFromLeft (master.getWidth() / 2));
    outputKnob.setBounds (master);
}

void PriorityEditor::paintPanels (juce::Graphics& g, bool withSections) const
{
    ui::paintRack (g, getLocalBounds());
    ui::paintHeaderPlate (g, getLocalBounds(), "QUILLET", "every track makes room", kAccent);

    // On the mix-view page only the rack and header plate are drawn; the mix view covers the body.
    if (! withSections)
        return;

    ui::paintSection (g, spectrumPanel, "SPECTRUM", spectrumSubtitle(), kAccent);
    ui::paintSection (g, networkPanel, "NETWORK", {}, kAccent);
    ui::paintSection (g, priorityPanel, "PRIORITY", "1 = most important", kAccent);
    ui::paintSection (g, giveWayPanel, "GIVE WAY", {}, kCut);
    ui::paintSection (g, rangePanel, "RANGE", {}, kRange);
    ui::paintSection (g, masterPanel, "MASTER", {}, ui::colours::outputAccent);
}

void PriorityEditor::paint (juce::Graphics& g)
{
    // The rack, the header and the panels never move: drawn once per mode.
    const auto mainPage = mixView == nullptr || ! mixView->isVisible();
    // Key 0 is the mix-view page, 1 the main page in default room mode and 2 the main page with
    // chosen targets. Each key is a different cached picture because the SPECTRUM subtitle follows
    // roomForChosen.
    const auto key = mainPage ? (roomForChosen ? 2 : 1) : 0;
    panelsCache.draw (g, getLocalBounds(), key, [this, mainPage] (juce::Graphics& cache) { paintPanels (cache, mainPage); });

    if (! mainPage)
        return;

    // The status text is drawn outside the cache on every paint, because it changes with rank and
    // with the network.
    auto area = statusArea;
    g.setFont (ui::uiFont (13.0f, true));
    g.setColour (qlui::rankColour (proc.currentParams().rank));
    // The first line gets up to 22 px of the status area and the second up to 18 px.
    g.drawText (statusLine1, area.removeFromTop (juce::jmin (area.getHeight(), 22)), juce::Justification::centred, true);
    g.setFont (ui::uiFont (11.0f, false));
    g.setColour (ui::colours::dim);
    g.drawText (statusLine2, area.removeFromTop (juce::jmin (area.getHeight(), 18)), juce::Justification::centred, true);
}

void PriorityEditor::tick()
{
    // The views the MIX VIEW page covers catch up when they are shown again.
    if (! mixViewButton.getToggleState())
    {
        spectrum.update();
        network.update();
        updateMeters();
    }
    // Captions and status lines update on both pages; the buttons they touch stay visible on the
    // mix-view page.
    updateCaptions();
    updateStatusLines();
}

void PriorityEditor::updateMeters()
{
    // Both levels are atomics in the processor, read once per tick.
    fallMeter (inMeter, proc.meterInDb.load());
    fallMeter (outMeter, proc.meterOutDb.load());
}

// The same condition under which the engine plays this copy dry.
bool PriorityEditor::hearsDry() const
{
    return compareButton.getToggleState() || ql::isHeardDry (proc.getNetwork(), proc.getSlotIndex());
}

void PriorityEditor::updateCaptions()
{
    // setButtonText repaints a button only when its text changes.
    const auto allDry = proc.getNetwork().allDry.load() != 0;
    // Another copy may change the shared allDry flag, so the toggle follows it;
    // dontSendNotification keeps onClick from firing and writing the flag back.
    if (compareAllButton.getToggleState() != allDry)
        compareAllButton.setToggleState (allDry, juce::dontSendNotification);
    compareAllButton.setButtonText (allDry ? "ALL DRY" : "COMPARE ALL");

    compareButton.setButtonText (hearsDry() ? "HEARING DRY" : "COMPARE");

    if (gainMatchButton.getToggleState())
    {
        const auto db = proc.meterGainMatchDb.load();
        // Example: a value of 2.04 dB reads MATCH +2.0 dB. Zero reads +0.0, and negatives carry
        // their own minus sign.
        gainMatchButton.setButtonText ("MATCH " + juce::String (db >= 0.0f ? "+" : "") + juce::String (db, 1) + " dB");
    }
    else
    {
        gainMatchButton.setButtonText ("GAIN MATCH");
    }

    roomButton.setButtonText (roomText());
    listenButton.setButtonText (listenButton.getToggleState() ? "HEARING THE CUT" : "LISTEN TO CUT");
}

void PriorityEditor::updateStatusLines()
{
    const auto r = proc.currentParams().rank;
    const auto& net = proc.getNetwork();
    int above = 0, level = 0, below = 0;

    // Counts every other used slot in the registry; this copy's own slot is skipped.
    for (int i = 0; i < ql::kNumSlots; ++i)
    {
        const auto& slot = net.slots[(size_t) i];
        if (slot.used.load() == 0 || i == proc.getSlotIndex())
            continue;

        // A lower rank number is more important, so ranks below r count as above. The nested
        // conditional picks one counter by reference and increments it.
        const auto rank = slot.rank.load();
        (rank < r ? above : rank == r ? level : below)++;
    }

    // Any chosen target switches this copy from rank-based giving way to the chosen list.
    const auto chosen = ! proc.getTargets().isEmpty();
    if (chosen != roomForChosen)
    {
        roomForChosen = chosen;
        // Only the subtitle changes; paint() then picks the other cache key for the panels.
        repaint (spectrumPanel);
    }

    // Example: r = 4 gives "Gives way to priority 1-3", r = 2 gives "Gives way to priority 1", and
    // r = 1 gives the top-priority line.
    const auto line1 = chosen                         ? juce::String ("Gives way only to the tracks you chose")
                     : r == 1                         ? juce::String ("Top priority: never gives way")
                     : "Gives way to priority 1" + (r >= 3 ? "-" + juce::String (r - 1) : juce::String());
    const auto line2 = juce::String (above) + " above  /  " + juce::String (level) + " level  /  "
                     + juce::String (below) + " below";

    // Repaints only the status area, and only when a line's text actually changed.
    if (line1 != statusLine1 || line2 != statusLine2)
    {
        statusLine1 = line1;
        statusLine2 = line2;
        repaint (statusArea);
    }
}

juce::String PriorityEditor::spectrumSubtitle() const
{
    return roomForChosen ? "this track vs. the tracks it makes room for" : "this track vs. the ones above it";
}

void PriorityEditor::mixViewClicked()
{
    // The click has already flipped the toggle by the time onClick runs, so this is the new page.
    const auto on = mixViewButton.getToggleState();

    // The header controls, preset bar and MIX VIEW button stay visible on both pages.
    for (auto* c : std::initializer_list<juce::Component*> { &spectrum, &network, &rankSelector, &depthKnob,
                                                             &sensitivityKnob, &speedKnob, &focusKnob, &lowKnob,
                                                             &highKnob, &styleKnob, &mixKnob, &outputKnob,
                                                             &listenButton, &inMeter, &outMeter, &roomButton,
                                                             &compareAllButton, &autoArrangeButton })
        c->setVisible (! on);

    mixView->setVisible (on);
    // The page ticks only while shown, and shows the present at once.
    if (on)
        mixView->tick();
    mixView->setTicking (on);
    mixViewButton.setButtonText (on ? "BACK" : "MIX VIEW");
    if (! on)
        tick();
    // A full repaint, since the panels cache key changes between the pages.
    repaint();
}

void PriorityEditor::compareAllClicked()
{
    // Writes the flag that every copy reads through the shared network; updateCaptions brings each
    // copy's button in line with it.
    proc.getNetwork().allDry.exchange (compareAllButton.getToggleState() ? 1 : 0);
}

void PriorityEditor::autoArrangeClicked()
{
    qlui::autoArrange (proc, &autoArrangeButton);
}

void PriorityEditor::roomButtonClicked()
{
    roomMenu();
}
