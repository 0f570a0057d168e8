/*
 * Tests saving and restoring processor state. A saved block is a 4-byte magic "VC2!", a 4-byte
 * little-endian text length, UTF-8 XML text and a zero byte. Tests write blocks through the
 * StateHelpers functions and read the result back with stateOf, so an ignored block shows up as
 * unchanged saved bytes. The tests cover round trips, rejected blocks, non-finite values, the uid
 * attribute's rules and randomly mangled blocks.
 */
#include "StateHelpers.h"

#include <gtest/gtest.h>

using namespace testing_state;

TEST (SavedState, HasTheBlockLayout)
{
    PriorityProcessor p;
    const auto block = stateOf (p);
    const auto* bytes = static_cast<const char*> (block.getData());

    // The magic, the length and the terminator take 9 bytes, so a state with any text is longer
    // than 9 bytes.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The length counts only the text bytes, not the trailing zero.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text starts at byte 8 and ends at the terminator, which the previous check places at the
    // last byte.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <VOTH6PriorityState)"));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains (R"(uid=")" + juce::String (p.getUid()) + "\""));
    EXPECT_TRUE (text.contains (R"(<PARAM id="depth" value="4.0"/>)"));
}

TEST (SavedState, RoundTripsThroughAFreshCopy)
{
    juce::MemoryBlock saved;
    {
        PriorityProcessor original;
        setParameter (original, "depth", 9.5f);
        setParameter (original, "b3_gain", -6.0f);
        original.setCurrentProgram (4);
        original.apvts.state.setProperty ("targets", "11,22", nullptr);
        saved = stateOf (original);
    }

    PriorityProcessor restored;
    restore (restored, saved);
    EXPECT_EQ (stateOf (restored), saved);
    EXPECT_EQ (restored.getCurrentProgram(), 4);
    EXPECT_FLOAT_EQ (plainValue (restored, "b3_gain"), -6.0f);
    EXPECT_EQ (restored.currentParams().targetCount, 2);
}

// Each bad block must leave the saved bytes as they were. The test text is far shorter than 256
// bytes, so zeroing bytes 4 and 5 makes the length zero. Byte 7 is the length's top byte, and 0x80
// there sets its sign bit. The "eight bytes" case has a header and no text.
TEST (SavedState, BlocksThatAreNotStatesAreIgnored)
{
    PriorityProcessor p;
    setParameter (p, "depth", 2.0f);
    const auto before = stateOf (p);

    auto withDepth = [] (const juce::String& tag)
    {
        return "<?xml version=\"1.0\"?><" + tag + R"(><PARAM id="depth" value="11"/></)" + tag + ">";
    };

    auto badLength = blockWithText (withDepth ("VOTH6PriorityState"));
    auto negativeLength = badLength;
    auto badMagic = badLength;
    static_cast<char*> (badLength.getData())[4] = 0;
    static_cast<char*> (badLength.getData())[5] = 0;
    static_cast<char*> (negativeLength.getData())[7] = (char) 0x80;
    static_cast<char*> (badMagic.getData())[3] = '?';

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "eight bytes", juce::MemoryBlock ("VC2!\x10\0\0\0", 8) },
        { "length zero", badLength },
        { "negative length", negativeLength },
        { "wrong magic", badMagic },
        { "not XML", blockWithText ("this is not xml <<<") },
        { "other root", blockWithText (withDepth ("SomethingElse")) },
        { "nested too deep", blockWithText (juce::String::repeatedString ("<a>", 100000)) },
        { "a processing instruction inside the state", blockWithText (R"(<?xml version="1.0"?> <VOTH6PriorityState><?x?>a</VOTH6PriorityState>)") },
        { "a character reference cut off by the end", blockWithText (R"(<VOTH6PriorityState a="1">&#x)") },
        { "text that is not UTF-8", juce::MemoryBlock ("VC2!\xb0\xff\x2a\x3f\xff\x00\x30\x2c\x17\xc1\x78\xff\xff\xff\x56\xff", 20) },
        { "entities that recurse", blockWithText (fixture ("entity-recursion.xml")) },
        { "an entity that hides a processing instruction", blockWithText (fixture ("entity-hides-instruction.xml")) },
        { "a reference that runs off", blockWithText (fixture ("reference-runs-off.xml")) },
    };

    for (const auto& [name, block] : cases)
    {
        restore (p, block);
        EXPECT_EQ (stateOf (p), before) << name;
    }

    // A null pointer with size 0 is ignored too.
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (stateOf (p), before);
}

// A non-finite value, including one outside float range such as 1e39, leaves output at its default
// of 0 rather than the -3 set before the restore. This holds for any element tag, while the other
// values in the same state (depth 9, uid 77) still restore.
TEST (SavedState, AValueThatIsNotAFiniteFloatReadsAsTheDefaultWhateverTheElement)
{
    const auto restoredWith = [] (const juce::String& text)
    {
        auto p = std::make_unique<PriorityProcessor>();
        setParameter (*p, "output", -3.0f);
        restore (*p, blockWithText (text));
        return p;
    };

    const auto crafted = restoredWith (fixture ("nan-in-another-element.xml"));
    EXPECT_FLOAT_EQ (plainValue (*crafted, "output"), 0.0f);

    for (const auto* tag : { "PARAM", "X", "param" })
    {
        for (const auto* value : { "nan", "-nan", "inf", "-inf", "1e39", "-1e300" })
        {
            const auto p = restoredWith (juce::String (R"(<VOTH6PriorityState uid="77"><PARAM id="depth" value="9"/><)") + tag
                                         + R"( id="output" value=")" + value + "\"/></VOTH6PriorityState>");
            EXPECT_FLOAT_EQ (plainValue (*p, "output"), 0.0f) << tag << " " << value;
            EXPECT_FLOAT_EQ (plainValue (*p, "depth"), 9.0f) << tag << " " << value;
            EXPECT_EQ (p->getUid(), 77) << tag << " " << value;
        }
    }

    // A finite value beyond the range is the parameter's to clamp.
    EXPECT_FLOAT_EQ (plainValue (*restoredWith (R"(<VOTH6PriorityState><X id="output" value="1e30"/></VOTH6PriorityState>)"), "output"), 24.0f);
}

// Saving a restored fixture must give back exactly the block it came from.
TEST (SavedState, OurOwnStatesReadBackByteForByte)
{
    for (const auto* name : { "ours-default.xml", "ours-kick-targets-eq.xml" })
    {
        const auto saved = blockWithText (fixture (name));
        PriorityProcessor p;
        restore (p, saved);
        EXPECT_EQ (stateOf (p), saved) << name;
    }
}

// The root tag is matched without regard to case, so a lowercase root still restores depth.
TEST (SavedState, RootTagIsMatchedIgnoringCase)
{
    PriorityProcessor p;
    restore (p, blockWithText (R"(<voth6prioritystate><PARAM id="depth" value="11"/></voth6prioritystate>)"));
    EXPECT_FLOAT_EQ (plainValue (p, "depth"), 11.0f);
}

// Byte 5 set to 0x7f makes the length at least 32512, far beyond the block; the text is then read
// only up to the block's end and still parses.
TEST (SavedState, ATextLongerThanTheBlockIsCutAtTheBlockEnd)
{
    PriorityProcessor p;
    auto block = blockWithText (R"(<VOTH6PriorityState><PARAM id="depth" value="8"/></VOTH6PriorityState>)");
    static_cast<char*> (block.getData())[5] = 0x7f; // length far beyond the data
    restore (p, block);
    EXPECT_FLOAT_EQ (plainValue (p, "depth"), 8.0f);
}

struct UidCase
{
    const char* text;
    int64_t expected; // 0: the copy keeps its id
};

// Leading spaces are skipped and trailing junk is dropped, so "  77xyz" gives 77. Values up to
// 2^62 are taken. "0", "abc" and a missing attribute keep the drawn id, which is also what the
// slot and the state's uid property hold afterwards.
TEST (SavedState, RestoredCopyIdRules)
{
    const UidCase cases[] {
        { "123", 123 },
        { "-5", -5 },
        { "4611686018427387904", 4611686018427387904LL },
        { "  77xyz", 77 },
        { "0", 0 },
        { "abc", 0 },
        { nullptr, 0 },
    };

    for (const auto& c : cases)
    {
        PriorityProcessor p;
        const auto drawn = p.getUid();
        const juce::String uidAttribute = c.text == nullptr ? "" : " uid=\"" + juce::String (c.text) + "\"";
        restore (p, blockWithText ("<VOTH6PriorityState" + uidAttribute + "/>"));

        const auto expected = c.expected != 0 ? c.expected : drawn;
        EXPECT_EQ (p.getUid(), expected) << (c.text ? c.text : "(none)");
        EXPECT_EQ (p.getNetwork().slots[(size_t) p.getSlotIndex()].uid.load(), expected);

        if (c.expected == 0)
        {
            EXPECT_EQ (p.apvts.state.getProperty ("uid").toString(), juce::String (drawn));
        }
    }
}

// Fifty processors each draw an id that must be in 1..2^62 - 1 and must be written to the state's
// uid property.
TEST (SavedState, DrawnCopyIdsArePositiveAndBelowTwoToTheSixtySecond)
{
    for (int i = 0; i < 50; ++i)
    {
        PriorityProcessor p;
        EXPECT_GT (p.getUid(), 0);
        EXPECT_LT (p.getUid(), (int64_t) 1 << 62);
        EXPECT_EQ (p.apvts.state.getProperty ("uid").toString(), juce::String (p.getUid()));
    }
}

// Over 2000 rounds, a valid state with targets is mangled and restored into one processor. Every
// third round cuts the block short; the others overwrite 1 to 8 random bytes. The fixed Random
// seed makes every run the same. After each restore, every normalised value must still lie in
// 0..1.
TEST (SavedState, MangledBlocksNeverCrashOrLeaveBadValues)
{
    PriorityProcessor source;
    source.apvts.state.setProperty ("targets", "1,2,3", nullptr);
    const auto valid = stateOf (source);
    juce::Random random (20261216);

    PriorityProcessor p;

    for (int round = 0; round < 2000; ++round)
    {
        juce::MemoryBlock block (valid);
        auto* bytes = static_cast<uint8_t*> (block.getData());

        if (round % 3 == 0)
        {
            // nextInt (n) returns 0..n-1, so the cut block is always shorter and may be empty.
            block.setSize ((size_t) random.nextInt ((int) block.getSize()));
        }
        else
        {
            for (int flips = 1 + random.nextInt (8); --flips >= 0;)
                bytes[random.nextInt ((int) block.getSize())] = (uint8_t) random.nextInt (256);
        }

        restore (p, block);

        for (auto* parameter : p.getParameters())
        {
            const auto value = parameter->getValue();
            ASSERT_TRUE (value >= 0.0f && value <= 1.0f) << "round " << round;
        }
    }

    // Whatever was accepted last still saves as a state that restores.
    PriorityProcessor check;
    // depth starts at 0 on check, so reading 3 after the restore shows that p's saved state was
    // accepted.
    setParameter (check, "depth", 0.0f);
    setParameter (p, "depth", 3.0f);
    restore (check, stateOf (p));
    EXPECT_FLOAT_EQ (plainValue (check, "depth"), 3.0f);
}
