/*
 * Drives the editor's knob value boxes by typing text into them and checks where each parameter
 * lands. The fixture takes one processor from the Copies base and builds an editor on it before
 * every test. Each case then sets a parameter, types a string through a helper, and compares both
 * the parameter's plain value and the text the box shows afterwards.
 */
#include "editor/PluginEditor.h"
#include "tests/editor/CopiesFixture.h"
#include "tests/support/TypeIntoValueBox.h"

namespace
{
// Maps the parameter's normalized 0..1 value back onto its own range, so expectations can be
// written in the units the box shows (150 for "150 Hz" on low, 2500 for "2.50 kHz" on high).
float plainValue (PriorityProcessor& p, const char* id)
{
    auto* parameter = p.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// Gives every test an editor built on the processor it checks, so typing into a knob acts on the
// same apvts that plainValue reads.
class WindowValueBoxes : public edtest::Copies
{
protected:
    void SetUp() override
    {
        // Keeps the processor returned by add, so the editor and the checks both refer to that one
        // instance.
        own = &add ("Pad", 6);
        editor = std::make_unique<PriorityEditor> (*own);
    }

    // Drops the editor here, ahead of the fixture's own destruction, since the editor was built on
    // *own.
    void TearDown() override { editor.reset(); }

    PriorityProcessor* own = nullptr;
    std::unique_ptr<PriorityEditor> editor;
};

// Every knob's box reads back the texts its parameter shows; a text that
// names no value there leaves the parameter where it was.
TEST_F (WindowValueBoxes, ReadShownTextsAndIgnoreWhatNamesNoValue)
{
    // knob selects an editor member through a pointer-to-member; before is set ahead of typing,
    // and after is the expected plain value. A case whose after equals its before expects the
    // typed text to be ignored.
    struct Case { ui::Knob PriorityEditor::* knob; const char* id; float before; const char* typed; float after; };
    const Case cases[] {
        { &PriorityEditor::depthKnob, "depth", 4.0f, "up to 8.0 dB", 8.0f },
        { &PriorityEditor::depthKnob, "depth", 4.0f, "banana", 4.0f },
        { &PriorityEditor::depthKnob, "depth", 4.0f, "", 4.0f },
        { &PriorityEditor::sensitivityKnob, "sensitivity", 50.0f, "33.3%", 33.3f },
        { &PriorityEditor::speedKnob, "speed", 50.0f, "Fast", 60.0f },
        { &PriorityEditor::speedKnob, "speed", 50.0f, "instant", 85.0f },
        { &PriorityEditor::speedKnob, "speed", 50.0f, "Surgical", 50.0f },   // Focus's word, not Speed's
        { &PriorityEditor::focusKnob, "focus", 40.0f, "Surgical", 70.0f },
        { &PriorityEditor::lowKnob, "low", 60.0f, "150 Hz", 150.0f },
        { &PriorityEditor::highKnob, "high", 14000.0f, "2.50 kHz", 2500.0f },
        { &PriorityEditor::highKnob, "high", 14000.0f, "kHz", 14000.0f },
        { &PriorityEditor::styleKnob, "style", 0.0f, "70 / 30", 30.0f },
        { &PriorityEditor::styleKnob, "style", 0.0f, "Volume", 100.0f },
        { &PriorityEditor::mixKnob, "mix", 100.0f, "Volume", 100.0f },        // a word the Mix box never shows
        { &PriorityEditor::mixKnob, "mix", 100.0f, "40%", 40.0f },
        { &PriorityEditor::outputKnob, "output", 0.0f, "-3.5 dB", -3.5f },
        { &PriorityEditor::outputKnob, "output", 0.0f, "-", 0.0f },
    };
    for (const auto& c : cases)
    {
        // Puts the parameter back to a known value, so one case's typing never carries over into
        // the next.
        testing_support::setParameter (*own, c.id, c.before);
        auto& knob = (*editor).*(c.knob);
        // Stops the test if the helper could not type into the box at all, since the value checks
        // would mean nothing then.
        ASSERT_TRUE (testing_support::typeIntoValueBox (knob.slider, c.typed)) << c.id;
        // The tolerance is in plain units, so "33.3%" must land within 0.001 of 33.3.
        EXPECT_NEAR (plainValue (*own, c.id), c.after, 1.0e-3) << c.id << " typed '" << c.typed << "'";
        // Whether the text was taken or ignored, the box must end up showing the parameter's own
        // text for its current value rather than what was typed.
        EXPECT_EQ (knob.slider.getTextFromValue (knob.slider.getValue()),
                   own->apvts.getParameter (c.id)->getCurrentValueAsText())
            << "the box shows the value again after '" << c.typed << "'";
    }
}
} // namespace
