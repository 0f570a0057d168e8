/*
 * Checks ql::readStateXml against the JUCE writer and against hand-written input, with an invalid
 * ValueTree marking every refusal. Random trees from randomTree are written with createXml, read
 * back, and compared both for equivalence and for byte-identical rewriting. Fixed cases cover the
 * accepted subset of XML and many forms it must refuse. The last test probes each kMax limit one
 * step inside and one step past it, building inputs with nested, repeated, written and small
 * lambdas.
 */
#include "processor/StateXml.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>

using namespace ql::statexml;

namespace
{
// Hands the reader the raw bytes and their count; an empty string gives a count of 0.
juce::ValueTree read (const std::string& text) { return ql::readStateXml (text.data(), text.size()); }

// The writer the plug-in saves its state with.
std::string written (const juce::ValueTree& tree, bool singleLine = true)
{
    // Single-line output is the default because the round-trip test compares bytes, and the other
    // layout is only checked for equivalence.
    const auto format = singleLine ? juce::XmlElement::TextFormat().singleLine() : juce::XmlElement::TextFormat();
    // The XmlElement from createXml lives only for this expression; only its text is kept.
    return tree.createXml()->toString (format).toStdString();
}

// Concatenates times copies of s; a count of 0 gives an empty string.
std::string repeated (const std::string& s, size_t times)
{
    std::string result;
    for (size_t i = 0; i < times; ++i)
        result += s;
    return result;
}

// Any text a value tree property may hold: every character from 1 up, control
// characters, the ones the writer escapes and those beyond ASCII.
juce::String randomText (juce::Random& random)
{
    // Indexed through std::size below, so the table can grow without touching the loop.
    static constexpr juce::juce_wchar samples[] { 1, 9, 10, 13, 31, '"', '&', '\'', '<', '>', 0x7f, 0x80, 0xe9,
                                                  0x7ff, 0x800, 0xd7ff, 0xe000, 0xfffd, 0xffff, 0x10000, 0x1f3b5, 0x10ffff };
    juce::String text;

    // nextInt (12) gives 0 to 11 and the pre-decrement loop runs that many times, so a value has
    // at most 11 characters and may be empty.
    for (int i = random.nextInt (12); --i >= 0;)
    {
        // Pick 0 takes a table entry, pick 1 any code from 1 to 127 (never 0), pick 2 a printable
        // code from 0x20 to 0x7d, since nextInt (0x5e) tops out at 0x5d.
        const auto pick = random.nextInt (3);
        text += juce::String::charToString (pick == 0   ? samples[random.nextInt ((int) std::size (samples))]
                                            : pick == 1 ? (juce::juce_wchar) (1 + random.nextInt (127))
                                                        : (juce::juce_wchar) (0x20 + random.nextInt (0x5e)));
    }

    return text;
}

juce::Identifier randomName (juce::Random& random)
{
    // A name may start only with a letter, underscore or colon; digits and hyphen come later, so
    // no name starts with a digit, which the reader refuses.
    static const juce::String first = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_:";
    static const juce::String rest = first + "0123456789-";
    // One leading character plus up to 9 more, so names run from 1 to 10 characters.
    juce::String name = juce::String::charToString (first[random.nextInt (first.length())]);

    for (int i = random.nextInt (10); --i >= 0;)
        name += juce::String::charToString (rest[random.nextInt (rest.length())]);

    return name;
}

// A repeated random property name overwrites the earlier value, so the written element never
// carries the duplicate attribute the reader refuses.
juce::ValueTree randomTree (juce::Random& random, int depth)
{
    juce::ValueTree tree (randomName (random));

    for (int i = random.nextInt (6); --i >= 0;)
        tree.setProperty (randomName (random), randomText (random), nullptr);

    // Called with depth 1, the deepest tree has exactly kMaxDepth levels, which the bounds test
    // shows the reader still accepts.
    if (depth < kMaxDepth)
        for (int i = random.nextInt (4); --i >= 0;)
            tree.appendChild (randomTree (random, depth + 1), nullptr);

    return tree;
}

// Builds a single chain of levels elements all typed "level"; 1 or less gives the lone root.
juce::ValueTree nested (int levels)
{
    juce::ValueTree root ("level");
    // ValueTree copies share one node, so inner can walk down the chain while root still holds the
    // top.
    auto inner = root;
    for (int i = 1; i < levels; ++i)
    {
        juce::ValueTree child ("level");
        inner.appendChild (child, nullptr);
        inner = child;
    }
    return root;
}
} // namespace

// A fixed seed makes any failing tree reproducible; the failing text is streamed with each
// assertion.
TEST (StateXml, ReadsBackEveryTreeTheWriterWritesByteForByte)
{
    juce::Random random (20261216);

    for (int round = 0; round < 300; ++round)
    {
        const auto tree = randomTree (random, 1);
        const auto text = written (tree);
        const auto back = read (text);

        // ASSERT stops at the first unreadable text, so the comparisons below never run on an
        // invalid tree.
        ASSERT_TRUE (back.isValid()) << text;
        EXPECT_TRUE (back.isEquivalentTo (tree)) << text;
        // Rewriting what was read must give the same bytes, so property order and escaping survive
        // the round trip.
        EXPECT_EQ (written (back), text);

        // The writer's multi-line layout: indentation and wrapped attributes.
        EXPECT_TRUE (read (written (tree, false)).isEquivalentTo (tree)) << written (tree, false);
    }
}

// Every case must yield root s with a="1" and a single child p, however it is spelled.
TEST (StateXml, ReadsTheRestOfTheSubset)
{
    const std::pair<const char*, std::string> cases[] {
        { "no declaration", R"(<s a="1"><p/></s>)" },
        { "declaration without encoding", R"(<?xml version="1.0"?><s a="1"><p/></s>)" },
        { "encoding in lower case, standalone", R"(<?xml version='1.0' encoding='utf-8' standalone='yes' ?><s a="1"><p/></s>)" },
        { "whitespace around the root", "\n\t <s a=\"1\"><p/></s>\r\n " },
        { "single quotes, spaces around =", "<s a = '1' ><p></p ></s >" },
        { "raw UTF-8 in a value", "<s a=\"1\" b=\"caf\xc3\xa9 \xf0\x9f\x8e\xb5\"><p/></s>" },
        { "numeric references", R"(<s a="&#49;" b="caf&#xE9; &#x1F3B5;"><p/></s>)" },
        { "predefined entities", R"(<s a="1" b="&amp;&lt;&gt;&quot;&apos;"><p/></s>)" },
    };

    for (const auto& [what, text] : cases)
    {
        const auto tree = read (text);
        ASSERT_TRUE (tree.isValid()) << what;
        EXPECT_EQ (tree.getType().toString(), "s") << what;
        EXPECT_EQ (tree.getProperty ("a").toString(), "1") << what;
        EXPECT_EQ (tree.getNumChildren(), 1) << what;
        EXPECT_EQ (tree.getChild (0).getType().toString(), "p") << what;
    }

    // The hex references must decode to the same string as the raw UTF-8 bytes given in the case
    // list.
    EXPECT_EQ (read ("<s b=\"caf&#xE9; &#x1F3B5;\"/>").getProperty ("b").toString(),
               juce::String::fromUTF8 ("caf\xc3\xa9 \xf0\x9f\x8e\xb5"));
    // The five predefined entities map to their five characters in order.
    EXPECT_EQ (read (R"(<s b="&amp;&lt;&gt;&quot;&apos;"/>)").getProperty ("b").toString(), "&<>\"'");
}

TEST (StateXml, RefusesEverythingElse)
{
    const std::pair<const char*, std::string> cases[] {
        { "empty", "" },
        { "only whitespace", "  \n" },
        { "a DOCTYPE", R"(<!DOCTYPE s><s/>)" },
        { "an entity of a DTD", R"(<!DOCTYPE s [<!ENTITY e "x">]><s a="&e;"/>)" },
        { "an unknown entity", R"(<s a="&e;"/>)" },
        { "a bare ampersand", R"(<s a="&"/>)" },
        { "an ampersand without semicolon", R"(<s a="&amp"/>)" },
        { "an empty reference", R"(<s a="&#;"/>)" },
        { "an empty hex reference", R"(<s a="&#x;"/>)" },
        { "a reference cut off", R"(<s a="&#x41)" },
        { "a reference to 0", R"(<s a="&#0;"/>)" },
        { "a reference to a surrogate", R"(<s a="&#xD800;"/>)" },
        { "a reference beyond Unicode", R"(<s a="&#x110000;"/>)" },
        { "a huge reference", R"(<s a="&#99999999999999999999;"/>)" },
        { "a reference with a bad digit", R"(<s a="&#12a;"/>)" },
        { "a comment", R"(<s><!-- c --></s>)" },
        { "CDATA", R"(<s><![CDATA[x]]></s>)" },
        { "a processing instruction inside", R"(<s><?p?></s>)" },
        { "a processing instruction before the root", R"(<?p?><s/>)" },
        { "a declaration after whitespace", R"( <?xml version="1.0"?><s/>)" },
        { "a second declaration", R"(<?xml version="1.0"?><?xml version="1.0"?><s/>)" },
        { "version 1.1", R"(<?xml version="1.1"?><s/>)" },
        { "another encoding", R"(<?xml version="1.0" encoding="ISO-8859-1"?><s/>)" },
        { "encoding before version", R"(<?xml encoding="UTF-8" version="1.0"?><s/>)" },
        { "an unclosed declaration", R"(<?xml version="1.0"<s/>)" },
        { "text content", R"(<s>text</s>)" },
        { "text after a child", R"(<s><p/>x</s>)" },
        { "a closing tag that differs", R"(<s></S>)" },
        { "an unclosed root", R"(<s>)" },
        { "an unclosed child", R"(<s><p></s>)" },
        { "two roots", R"(<s/><s/>)" },
        { "text after the root", R"(<s/>x)" },
        { "a raw < in a value", R"(<s a="<"/>)" },
        { "an unquoted value", R"(<s a=1/>)" },
        { "a value without quote at the end", R"(<s a="1/>)" },
        { "mixed quotes", R"(<s a="1'/>)" },
        { "a duplicate attribute", R"(<s a="1" a="2"/>)" },
        { "no space between attributes", R"(<s a="1"b="2"/>)" },
        { "an attribute without value", R"(<s a/>)" },
        { "a name starting with a digit", R"(<1s/>)" },
        { "a name with a dot", R"(<s.t/>)" },
        { "an attribute name with a dot", R"(<s a.b="1"/>)" },
        { "a name with a character beyond ASCII", "<s\xc3\xa9/>" },
        { "a raw control character in a value", "<s a=\"\x01\"/>" },
        { "an overlong UTF-8 form", "<s a=\"\xc0\x80\"/>" },
        { "an overlong three-byte form", "<s a=\"\xe0\x80\xaf\"/>" },
        { "a surrogate in UTF-8", "<s a=\"\xed\xa0\x80\"/>" },
        { "UTF-8 beyond U+10FFFF", "<s a=\"\xf4\x90\x80\x80\"/>" },
        { "a UTF-8 sequence cut off", "<s a=\"\xe2\x82\"/>" },
        { "a stray continuation byte", "<s a=\"\x80\"/>" },
        { "a byte that is never UTF-8", "<s a=\"\xff\"/>" },
    };

    // EXPECT rather than ASSERT, so every case that is wrongly accepted gets reported, not only
    // the first.
    for (const auto& [what, text] : cases)
        EXPECT_FALSE (read (text).isValid()) << what;
}

// Each limit is checked at the bound itself and one past it, so an off-by-one in either direction
// fails.
TEST (StateXml, BoundsDepthAttributesElementsNamesAndSize)
{
    EXPECT_TRUE (read (written (nested (kMaxDepth))).isValid());
    EXPECT_FALSE (read (written (nested (kMaxDepth + 1))).isValid());
    // Three hundred thousand bytes of opening tags, far past kMaxDepth; the result must be
    // invalid.
    EXPECT_FALSE (read (repeated ("<a>", 100000)).isValid());

    juce::ValueTree wide ("s");
    // Names a0, a1 and so on, one property per iteration, giving exactly kMaxAttributes
    // attributes.
    for (int i = 0; i < kMaxAttributes; ++i)
        wide.setProperty ("a" + juce::String (i), i, nullptr);
    EXPECT_TRUE (read (written (wide)).isValid());
    wide.setProperty ("one_more", 1, nullptr);
    EXPECT_FALSE (read (written (wide)).isValid());

    // The root counts as an element: with kMaxElements at 4, three children plus the root make 4
    // and pass, while four children make 5 and fail.
    const auto children = [] (int count) { return "<s>" + repeated ("<p/>", (size_t) count) + "</s>"; };
    EXPECT_TRUE (read (children (kMaxElements - 1)).isValid());
    EXPECT_FALSE (read (children (kMaxElements)).isValid());

    const auto named = [] (size_t length) { return "<" + std::string (length, 'n') + "/>"; };
    EXPECT_TRUE (read (named (kMaxNameBytes)).isValid());
    EXPECT_FALSE (read (named (kMaxNameBytes + 1)).isValid());

    // The whole input is exactly size bytes, four for "<s/>" and the rest trailing spaces, which
    // the subset allows after the root; size must be at least 4.
    const auto padded = [] (size_t size) { return "<s/>" + std::string (size - 4, ' '); };
    EXPECT_TRUE (read (padded (kMaxTextBytes)).isValid());
    EXPECT_FALSE (read (padded (kMaxTextBytes + 1)).isValid());
}
