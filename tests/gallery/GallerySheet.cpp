/*
 * Builds one gallery panel of controls. Knobs come from a table: a free slider where the id is not
 * in the tree, a bound one otherwise. It also adds six toggles forced into fixed states, five
 * level meters and two segmented controls on the rank parameter. resized places the children at
 * fixed pixels, and paint draws the kit's painters at fixed spots around them. The look and feel
 * is set in the constructor and cleared in the destructor.
 */
#include "GallerySheet.h"

namespace
{
struct KnobCase
{
    // value is -1.0 for bound knobs, whose value comes from the tree; only free sliders use it.
    const char* paramId;     // an id the tree lacks gives a free slider
    const char* caption;
    juce::Colour colour;
    bool bipolar;
    double value;            // 0..1 for free sliders
    bool enabled;
};

// Seven free knobs, then two bound ones; resized relies on that order when it puts the first seven
// in a row.
const KnobCase knobCases[] {
    { "free", "Zero", ui::colours::copper, false, 0.0, true },
    { "free", "Quarter", ui::colours::copper, false, 0.25, true },
    { "free", "Full", ui::colours::lamp, false, 1.0, true },
    { "free", "Centre", ui::colours::ledTint, true, 0.5, true },
    { "free", "Bi 0.7", ui::colours::ledTint, true, 0.7, true },
    { "free", "Bi 0.2", ui::colours::ledTint, true, 0.2, true },
    { "free", "Disabled", ui::colours::copper, false, 0.6, false },
    { "depth", "Depth", ui::colours::copper, false, -1.0, true },
    { "output", "Output", ui::colours::outputAccent, true, -1.0, true },
};

// Levels in dB; 0 and above get the OUT caption, below 0 the IN caption.
const float meterLevels[] { -60.0f, -30.0f, -6.0f, 0.0f, 6.0f };
} // namespace

GallerySheet::GallerySheet (juce::AudioProcessorValueTreeState& tree, juce::LookAndFeel& look)
{
    setLookAndFeel (&look);
    for (const auto& c : knobCases)
    {
        auto knob = std::make_unique<ui::Knob> (tree, c.paramId, c.caption, c.colour, c.bipolar);
        // No attachment means the id is not in the tree, so the slider gets a 0..1 range and the
        // case's value by hand.
        if (knob->attachment == nullptr)
        {
            knob->slider.setRange (0.0, 1.0);
            knob->slider.setNumDecimalPlacesToDisplay (2);
            knob->slider.setValue (c.value);
        }
        knob->setEnabled (c.enabled);
        addAndMakeVisible (*knob);
        knobs.push_back (std::move (knob));
    }

    const std::pair<const char*, juce::Colour> toggleCases[] {
        { "Off", ui::colours::lamp }, { "On", ui::colours::lamp }, { "Held", ui::colours::lamp },
        { "Hover", ui::colours::lamp }, { "Compare", ui::colours::dryAccent }, { "Gain match", ui::colours::outputAccent },
    };
    for (const auto& [text, colour] : toggleCases)
    {
        auto toggle = std::make_unique<juce::ToggleButton> (text);
        toggle->setColour (juce::ToggleButton::tickColourId, colour);
        addAndMakeVisible (*toggle);
        toggles.push_back (std::move (toggle));
    }
    // Indices follow toggleCases: 1 On, 2 Held (button down), 3 Hover, and 4 Compare and 5 Gain
    // match also on; 0 stays off.
    toggles[1]->setToggleState (true, juce::dontSendNotification);
    toggles[2]->setState (juce::Button::buttonDown);
    toggles[3]->setState (juce::Button::buttonOver);
    toggles[4]->setToggleState (true, juce::dontSendNotification);
    toggles[5]->setToggleState (true, juce::dontSendNotification);

    for (const auto level : meterLevels)
    {
        auto meter = std::make_unique<ui::LevelMeter> (level >= 0.0f ? "OUT" : "IN");
        meter->levelDb = level;
        addAndMakeVisible (*meter);
        meters.push_back (std::move (meter));
    }

    // Both segmented controls share this parameter; the narrow one offers four labels against
    // eight.
    auto& rank = *tree.getParameter ("rank");
    ranks = std::make_unique<ui::Segmented> (rank, juce::StringArray { "1", "2", "3", "4", "5", "6", "7", "8" }, ui::colours::lamp);
    // Sets hover to 5 so hover painting shows without a mouse.
    ranks->hover = 5;
    addAndMakeVisible (*ranks);
    narrowRanks = std::make_unique<ui::Segmented> (rank, juce::StringArray { "A", "B", "C", "D" }, ui::colours::ledTint);
    addAndMakeVisible (*narrowRanks);
    setSize (width, height);
}

GallerySheet::~GallerySheet()
{
    // Cleared before the caller's look object can go away, so the component keeps no dangling look
    // and feel.
    setLookAndFeel (nullptr);
}

void GallerySheet::paint (juce::Graphics& g)
{
    // The rack goes first because everything after paints over it.
    ui::paintRack (g, getLocalBounds());
    ui::paintHeaderPlate (g, getLocalBounds(), "Quillet", "Priority EQ for every track", ui::colours::outputAccent);

    ui::paintSection (g, { 50, 72, 620, 250 }, "Controls", "Knobs at several values", ui::colours::copper);
    ui::paintSection (g, { 680, 72, 390, 250 }, "Buttons", "Off, on, held, hover", ui::colours::dryAccent);
    ui::paintSection (g, { 50, 332, 420, 250 }, "Displays", "Window, meters", ui::colours::ledTint);
    // A subtitle too long for the section, showing how overflow is drawn.
    ui::paintSection (g, { 480, 332, 300, 250 }, "Surfaces", "A subtitle far too long to fit", ui::colours::outputAccent);
    // Empty title and subtitle, drawing the bare section.
    ui::paintSection (g, { 790, 332, 280, 110 }, {}, {}, ui::colours::copper);

    ui::paintLedWindow (g, { 72.0f, 372.0f, 376.0f, 60.0f });
    g.setColour (ui::colours::text);
    g.setFont (ui::uiFont (12.5f, false));
    g.drawText ("Display window", juce::Rectangle<float> (84.0f, 380.0f, 200.0f, 20.0f), juce::Justification::centredLeft);

    // Brushed metal at decreasing brightness, then two wooden cheeks.
    const juce::uint32 metals[] { 0xff2a2a2e, 0xff1c1c1e, 0xff0e0e10, 0xff000000 };
    for (int i = 0; i < 4; ++i)
        ui::paintBrushed (g, { 500.0f + (float) i * 48.0f, 374.0f, 44.0f, 90.0f }, juce::Colour (metals[i]), i);
    ui::paintWood (g, { 500.0f, 474.0f, 36.0f, 96.0f }, 11);
    ui::paintWood (g, { 544.0f, 474.0f, 36.0f, 96.0f }, 29);

    // Nine-slice at a generous size and narrower than its inset.
    const auto recess = art::image (VothArt::recess2_png, VothArt::recess2_pngSize);
    art::nine (g, recess, { 592.0f, 474.0f, 90.0f, 96.0f }, 28);
    art::nine (g, recess, { 690.0f, 474.0f, 10.0f, 96.0f }, 28);
    ui::plateText (g, "ENGRAVED", { 800.0f, 350.0f, 260.0f, 30.0f }, juce::Justification::centred,
                   ui::engraved (14.0f, true, 0.3f), ui::plateInk());
}

// Free knobs sit at x = 70 + 84i, so the seventh (i = 6) is at 574. Bound knobs sit at 70 + 110(i
// − 7): Depth at 70, Output at 180.
void GallerySheet::resized()
{
    // Seven small free knobs in a row, then the bound ones larger below.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        if (i < 7)
            knobs[i]->setBounds (70 + (int) i * 84, 104, 76, 94);
        else
            knobs[i]->setBounds (70 + (int) (i - 7) * 110, 200, 100, 118);
    }

    // Two columns: i % 2 picks the column and i / 2 the row, so toggle 3 lands at (880, 158). Off
    // is 22 px high, the rest 40.
    for (size_t i = 0; i < toggles.size(); ++i)
        toggles[i]->setBounds (700 + (int) (i % 2) * 180, 110 + (int) (i / 2) * 48, 170, i == 0 ? 22 : 40);

    // Meters stack every 24 px from y 446, so the fifth is at 542.
    for (size_t i = 0; i < meters.size(); ++i)
        meters[i]->setBounds (72, 446 + (int) i * 24, 200, 16);

    // Both segmented controls sit right of the meters, the narrow one below.
    ranks->setBounds (290, 446, 170, 30);
    narrowRanks->setBounds (290, 490, 170, 20);
}
