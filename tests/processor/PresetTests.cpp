/*
 * Tests the processor's factory preset bank: the program list and its category order, which
 * parameters a load resets or keeps, and how loads are reported to the host. HostEar is attached
 * as a processor listener and counts gestures, value changes and program changes per parameter
 * index. moveEverything first pushes every parameter to normalised 0.77, so a reset or a kept
 * value is visible afterwards. The state tree's "preset" property and a restored state carry the
 * current preset as well.
 */
#include "StateHelpers.h"

#include <gtest/gtest.h>

#include <map>

using namespace testing_state;

namespace
{
// Counts what the host would hear of each parameter.
struct HostEar : juce::AudioProcessorListener
{
    // Keyed by parameter index; operator[] inserts zero, so an index that was never reported reads
    // as 0.
    std::map<int, int> gesturesBegun, gesturesEnded, valueChanges;
    int programChanges = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++valueChanges[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Only changes flagged as program changes are counted; other processor changes are
        // ignored.
        programChanges += details.programChanged ? 1 : 0;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++gesturesBegun[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++gesturesEnded[index]; }
};

// A sample of the 22 kept ids; together with the 11 reset parameters they make up all 33
// parameters.
const char* const kKeptIds[] { "eq_on", "lc_freq", "b2_gain", "hc_slope", "compare", "gain_match" };

void moveEverything (PriorityProcessor& p)
{
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (0.77f);
}
} // namespace

// Program indices run 0..18; names outside that range are empty. Categories are collected only
// when they differ from the previous one, so the expected list also shows that each category's
// presets are contiguous.
TEST (Presets, ProgramsAreTheFactoryTable)
{
    PriorityProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 19);
    EXPECT_EQ (p.getProgramName (0), "Start: Default (Priority 4)");
    EXPECT_EQ (p.getProgramName (1), "Vocals: Lead Vocal (Priority 1)");
    EXPECT_EQ (p.getProgramName (18), "Mix Bus: Music Bed Under Voice");
    EXPECT_EQ (p.getProgramName (19), "");
    EXPECT_EQ (p.getProgramName (-1), "");

    juce::StringArray categories;
    for (const auto& preset : p.bank.presets)
        if (categories.isEmpty() || categories[categories.size() - 1] != preset.category)
            categories.add (preset.category);

    EXPECT_EQ (categories.joinIntoString ("|"), "Start|Vocals|BGV|Drums|Bass|Guitar|Keys|Synth|FX|Mix Bus");
}

// No preset has been loaded yet: current() is -1 and the snapshot is empty, while the host is
// still told program 0.
TEST (Presets, FreshCopyHasNoPresetLoaded)
{
    PriorityProcessor p;
    EXPECT_EQ (p.bank.current(), -1);
    EXPECT_TRUE (p.bank.snapshot.empty());
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.bank.keepIds.size(), 22);
}

// Program 3 is loaded first so that the snapshot and current() hold something that an ignored
// index could disturb.
TEST (Presets, IndexOutsideTheTableChangesNothing)
{
    PriorityProcessor p;
    p.setCurrentProgram (3);
    moveEverything (p);
    const auto before = stateOf (p);
    const auto snapshot = p.bank.snapshot;

    for (int index : { -1, 19, 1000 })
    {
        p.bank.load (index);
        EXPECT_EQ (stateOf (p), before) << index;
        EXPECT_EQ (p.bank.snapshot, snapshot);
        EXPECT_EQ (p.bank.current(), 3);
    }
}

// Program 0 must put the eleven reset parameters at a fresh processor's values, and leave the kept
// ones at the values moveEverything set.
TEST (Presets, LoadResetsTheElevenAndKeepsEqCompareAndGainMatch)
{
    PriorityProcessor reference;
    PriorityProcessor p;
    moveEverything (p);
    std::map<juce::String, float> kept;
    for (const auto* id : kKeptIds)
        kept[id] = plainValue (p, id);

    p.setCurrentProgram (0);

    for (const auto* id : { "rank", "depth", "sensitivity", "speed", "focus", "low", "high", "style", "listen", "mix", "output" })
        EXPECT_FLOAT_EQ (plainValue (p, id), plainValue (reference, id)) << id;

    for (const auto& [id, value] : kept)
        EXPECT_FLOAT_EQ (plainValue (p, id.toRawUTF8()), value) << id;

    EXPECT_EQ (p.bank.current(), 0);
    EXPECT_EQ (p.getCurrentProgram(), 0);
}

struct PresetCase
{
    int index;
    const char* id;
    float expected;
};

// A fresh processor is used for each case, so no earlier load leaks in. Expectations at a range
// edge, such as high at 1000 (the bottom of its range), show that a stored value is clamped. After
// each load the snapshot equals the bank's 11 current values.
TEST (Presets, StoredValuesLandInPlainUnitsClampedToTheRange)
{
    const PresetCase cases[] {
        { 1, "rank", 0 },          { 7, "high", 1000 },   { 7, "low", 30 },
        { 7, "focus", 55 },        { 3, "depth", 3.5f },  { 16, "style", 100 },
        { 18, "sensitivity", 65 }, { 18, "rank", 7 },     { 4, "low", 60 },
    };

    for (const auto& c : cases)
    {
        PriorityProcessor p;
        moveEverything (p);
        p.setCurrentProgram (c.index);
        EXPECT_FLOAT_EQ (plainValue (p, c.id), c.expected) << c.index << " " << c.id;
        EXPECT_EQ (p.bank.current(), c.index);
        EXPECT_EQ (p.bank.values(), p.bank.snapshot);
        EXPECT_EQ (p.bank.values().size(), 11u);
    }
}

// Across two loads of program 2, each reset parameter gets one gesture per load, and the three the
// preset names get two per load, so 2 and 4 gestures in total. Kept parameters get none.
TEST (Presets, EveryLoadTellsTheHostAboutAllEleven)
{
    PriorityProcessor p;
    HostEar ear;
    p.addListener (&ear);

    p.setCurrentProgram (2); // names rank, depth and speed
    p.setCurrentProgram (2);
    p.removeListener (&ear);

    const auto& parameters = p.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameters[i])->paramID;
        const bool kept = p.bank.keepIds.contains (id);
        const bool named = id == "rank" || id == "depth" || id == "speed";
        const int expected = kept ? 0 : (named ? 4 : 2);

        EXPECT_EQ (ear.gesturesBegun[i], expected) << id;
        EXPECT_EQ (ear.gesturesEnded[i], expected) << id;
        EXPECT_GE (ear.valueChanges[i], expected) << id;
    }
}

// A repeated load of program 6 is still reported, so there are two program changes, while -1 and
// 19 are out of range and produce none.
TEST (Presets, HostHearsOfEveryProgramChangeButNotOfIgnoredOnes)
{
    PriorityProcessor p;
    HostEar ear;
    p.addListener (&ear);

    p.setCurrentProgram (6);
    p.setCurrentProgram (6);
    p.setCurrentProgram (-1);
    p.setCurrentProgram (19);
    p.removeListener (&ear);

    EXPECT_EQ (ear.programChanges, 2);
}

// The preset property changes once across two loads of the same program, because the second load
// sets the value it already holds.
TEST (Presets, RepeatedLoadDoesNotRenotifyThePresetProperty)
{
    struct PropertyEar : juce::ValueTree::Listener
    {
        int presetChanges = 0;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
        {
            presetChanges += id == juce::Identifier ("preset") ? 1 : 0;
        }
    } ear;

    PriorityProcessor p;
    p.apvts.state.addListener (&ear);
    p.setCurrentProgram (5);
    p.setCurrentProgram (5);
    p.apvts.state.removeListener (&ear);
    EXPECT_EQ (ear.presetChanges, 1);
}

// The restored "preset" attribute makes 5 current, and the snapshot is retaken from the restored
// values, so later edits are measured from them and not from program 2.
TEST (Presets, RestoredPresetIsCurrentAndEditsCountFromTheRestoredValues)
{
    PriorityProcessor p;
    p.setCurrentProgram (2);
    restore (p, blockWithText (R"(<VOTH6PriorityState preset="5"><PARAM id="depth" value="7"/></VOTH6PriorityState>)"));
    EXPECT_EQ (p.bank.current(), 5);
    EXPECT_EQ (p.getCurrentProgram(), 5);
    EXPECT_EQ (p.bank.snapshot, p.bank.values());
}
