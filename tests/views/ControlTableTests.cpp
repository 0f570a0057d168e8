/*
 * Checks that the editor wires each knob, each toggle and the rank selector to the right
 * parameter, caption, colour, tooltip and look. Each test builds one copy named "Lead Vox" at rank
 * 3 through the Copies fixture, then an editor on that copy. Case tables hold pointers to editor
 * members, so one loop covers every control. Values are read back from the processor's parameter
 * tree in plain units through plainValue. The rack look is detected from the type of each
 * component's LookAndFeel.
 */
#include "editor/PluginEditor.h"
#include "tests/editor/CopiesFixture.h"
#include "tests/ui/UiTestSupport.h"

namespace
{
const juce::Colour kAccent { 0xffffc857 };
const juce::Colour kCut { 0xffff6b6b };
const juce::Colour kRange { 0xff6fd3f5 };

class Controls : public edtest::Copies
{
protected:
    // proc is initialised before editor because members initialise in declaration order and the
    // editor is built on proc.
    Controls() : proc (add ("Lead Vox", 3)), editor (std::make_unique<PriorityEditor> (proc)) {}
    // Destroys the editor first, while the processor it was built on still exists.
    ~Controls() override { editor.reset(); }

    float plainValue (const char* id) const
    {
        auto* p = proc.apvts.getParameter (id);
        // Converts the stored 0..1 value to the parameter's own units, the units the sliders are
        // compared in.
        return p->convertFrom0to1 (p->getValue());
    }

    // True only when the component's LookAndFeel is a ui::VelketLook or a class derived from it.
    static bool drawnByTheRackLook (juce::Component& c) { return dynamic_cast<ui::VelketLook*> (&c.getLookAndFeel()) != nullptr; }

    PriorityProcessor& proc;
    std::unique_ptr<PriorityEditor> editor;
};

struct KnobCase
{
    // A pointer to member: (*editor).*knob picks this knob out of whichever editor instance is
    // under test.
    ui::Knob PriorityEditor::*knob;
    const char* caption;
    const char* parameter;
    juce::Colour colour;
    // Read back from the slider's "bipolar" property, which counts as false when the property is
    // absent.
    bool bipolar;
    const char* tooltip;    // null: none
};

TEST_F (Controls, EachKnobDrivesItsOwnParameterInItsColour)
{
    const KnobCase cases[] {
        { &PriorityEditor::depthKnob, "Depth", "depth", kCut, false, "The most this track will dip in any one area. 2-4 dB is usually plenty." },
        { &PriorityEditor::sensitivityKnob, "Sensitivity", "sensitivity", kCut, false, "How quiet a higher-ranked part can be and still make this track move" },
        { &PriorityEditor::speedKnob, "Speed", "speed", kCut, false, "How fast it gets out of the way and comes back" },
        { &PriorityEditor::focusKnob, "Focus", "focus", kCut, false, "Broad: wide, gentle dips. Surgical: narrow dips right where the parts collide." },
        { &PriorityEditor::lowKnob, "Low", "low", kRange, false, "Below this, this track is left alone (keep it up on guitars and keys to protect their body)" },
        { &PriorityEditor::highKnob, "High", "high", kRange, false, "Above this, this track is left alone (keeps the air and sparkle)" },
        { &PriorityEditor::styleKnob, "Style", "style", kRange, false, "Frequencies: dips only where the parts collide. Volume: the whole track ducks, like a classic sidechain." },
        { &PriorityEditor::mixKnob, "Mix", "mix", ui::colours::outputAccent, false, nullptr },
        { &PriorityEditor::outputKnob, "Output", "output", ui::colours::outputAccent, true, nullptr },
    };

    // Every parameter at its own distinct place first, so a knob bound to
    // another knob's parameter shows that one's value.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        auto* p = proc.apvts.getParameter (cases[i].parameter);
        // Normalised values run 0.11, 0.20 and so on up to 0.83 for the ninth case, all distinct
        // and all inside 0..1.
        p->setValueNotifyingHost (0.11f + 0.09f * (float) i);
    }

    for (const auto& c : cases)
    {
        auto& knob = (*editor).*(c.knob);
        SCOPED_TRACE (c.caption);
        EXPECT_EQ (knob.label, c.caption);
        // Compared in plain units, after the slider has taken its value from the parameter.
        EXPECT_FLOAT_EQ ((float) knob.slider.getValue(), plainValue (c.parameter)) << "shows its parameter";
        EXPECT_EQ (knob.slider.findColour (juce::Slider::rotarySliderFillColourId), c.colour);
        EXPECT_EQ ((bool) knob.slider.getProperties().getWithDefault ("bipolar", false), c.bipolar);
        // A null tooltip in the table means the slider's tooltip must be the empty string.
        EXPECT_EQ (knob.slider.getTooltip(), juce::String (c.tooltip == nullptr ? "" : c.tooltip));
        EXPECT_TRUE (drawnByTheRackLook (knob.slider));
    }

    // A turn of each knob moves its own parameter and no other.
    for (const auto& c : cases)
    {
        auto& knob = (*editor).*(c.knob);
        SCOPED_TRACE (c.caption);
        // Snapshot of every parameter before the turn, so a change to any other parameter shows
        // up.
        std::map<juce::String, float> before;
        for (const auto& other : cases)
            before[other.parameter] = plainValue (other.parameter);

        // 80% along the slider's range. The EXPECT_NE below fails if this matches the value set
        // earlier.
        const auto target = knob.slider.getMinimum() + 0.8 * (knob.slider.getMaximum() - knob.slider.getMinimum());
        // A synchronous notification, so the slider's listeners run before setValue returns.
        knob.slider.setValue (target, juce::sendNotificationSync);
        // The small tolerance allows for rounding between the slider and the parameter.
        EXPECT_NEAR (plainValue (c.parameter), (float) knob.slider.getValue(), 1e-3f);
        EXPECT_NE (plainValue (c.parameter), before[c.parameter]);
        for (const auto& other : cases)
        {
            if (other.parameter != c.parameter)
            {
                // Exact equality: a parameter that was not turned must keep its value exactly.
                EXPECT_EQ (plainValue (other.parameter), before[other.parameter]) << other.parameter;
            }
        }
    }
}

struct ToggleCase
{
    // The same pointer-to-member pattern as the knob table, here for toggle buttons.
    juce::ToggleButton PriorityEditor::*button;
    const char* caption;
    const char* parameter;    // null: none
    juce::Colour lamp;
    const char* tooltip;
};

TEST_F (Controls, EachToggleShowsItsParameterAndLampColour)
{
    const ToggleCase cases[] {
        { &PriorityEditor::compareButton, "COMPARE", "compare", ui::colours::dryAccent, "Hear this track untouched" },
        { &PriorityEditor::gainMatchButton, "GAIN MATCH", "gain_match", ui::colours::outputAccent,
          "Keeps the output as loud as the input. Usually leave this off here: it would undo the room you're making." },
        { &PriorityEditor::listenButton, "LISTEN TO CUT", "listen", kCut, "Hear only what is being taken out of this track" },
        { &PriorityEditor::mixViewButton, "MIX VIEW", nullptr, kAccent,
          "Every track's sound and EQ on one screen: edit any track's EQ, and let Suggest propose moves" },
        { &PriorityEditor::compareAllButton, "COMPARE ALL", nullptr, ui::colours::dryAccent,
          "Hear every track with Quillet switched out at once (EQ and giving way), then click again to bring it all back" },
        { &PriorityEditor::autoArrangeButton, "AUTO ARRANGE", nullptr, kAccent,
          "Suggest a priority for every track from its name (vocal 1, kick/snare 2, bass/BGV 3, drums 4, guitars/keys 5, strings/pads 6, FX returns 8). You see the list before anything changes." },
    };

    for (const auto& c : cases)
    {
        auto& button = (*editor).*(c.button);
        SCOPED_TRACE (c.caption);
        EXPECT_EQ (button.getButtonText(), c.caption);
        EXPECT_EQ (button.findColour (juce::ToggleButton::tickColourId), c.lamp);
        EXPECT_EQ (button.getTooltip(), c.tooltip);
        EXPECT_TRUE (drawnByTheRackLook (button));

        // A button with no parameter is checked only for its caption, lamp colour, tooltip and
        // look.
        if (c.parameter == nullptr)
            continue;
        // Each parameter ends this loop at 0. So when a later case switches its own parameter on,
        // every other parameter-backed button can be expected off.
        for (const bool on : { true, false })
        {
            // 1 and 0 are the normalised ends of the parameter, standing for on and off.
            proc.apvts.getParameter (c.parameter)->setValueNotifyingHost (on ? 1.0f : 0.0f);
            EXPECT_EQ (button.getToggleState(), on) << "follows " << c.parameter;
            for (const auto& other : cases)
            {
                // Buttons without a parameter are skipped, since nothing here sets their state.
                if (other.parameter != nullptr && other.parameter != c.parameter)
                {
                    EXPECT_FALSE (((*editor).*(other.button)).getToggleState()) << other.caption << " stays off";
                }
            }
        }
    }
}

TEST_F (Controls, RankSelectorShowsAndSetsTheRank)
{
    auto& selector = editor->rankSelector;
    EXPECT_EQ (selector.labels, juce::StringArray ({ "1", "2", "3", "4", "5", "6", "7", "8" }));
    EXPECT_EQ (selector.colour, kAccent);
    EXPECT_EQ (selector.getTooltip(), "1 = most important. This track gives way to every track ranked above it, never to equal or lower ranks.");
    // Index 2 for a copy added at rank 3: the index runs one below the rank, as the click at the
    // end of this test confirms.
    EXPECT_EQ (selector.selected, 2);
    EXPECT_TRUE (drawnByTheRackLook (selector));

    // A plain value of 6 puts the selector on index 6.
    testing_support::setParameter (proc, "rank", 6.0f);
    EXPECT_EQ (selector.selected, 6);

    // The width per segment is an integer. The click lands midway through index 4, which the
    // processor is expected to report as rank 5.
    const auto segment = selector.getWidth() / 8;
    selector.mouseDown (uitest::mouseAt (selector, { (float) (segment * 4 + segment / 2), (float) selector.getHeight() / 2.0f }));
    EXPECT_EQ (proc.currentParams().rank, 5);
}

TEST_F (Controls, ViewsAndMetersAreDrawnByTheRackLookToo)
{
    // Pointer members are passed through get(), the others by address.
    for (auto* c : std::initializer_list<juce::Component*> { &editor->spectrum, &editor->network, &editor->inMeter,
                                                             &editor->outMeter, editor->presetBar.get(), editor->mixView.get(),
                                                             &editor->roomButton })
        EXPECT_TRUE (drawnByTheRackLook (*c)) << c->getName();
    EXPECT_EQ (editor->inMeter.label, "IN");
    EXPECT_EQ (editor->outMeter.label, "OUT");
}
} // namespace
