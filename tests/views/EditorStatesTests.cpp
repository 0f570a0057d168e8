/*
 * Checks what the editor draws in its network list, its spectrum and its status area for one copy
 * among five that share a process. The fixture publishes each copy's level and cut, switches one
 * copy off and leaves one silent, then builds the editor on the rank-2 copy. settledPaint paints
 * repeatedly and records the final frame. The lookup helpers (textIn, sameRow, drawnAs,
 * roundFillOnRow) find drawn strings and fills by area and by row and compare their colours. Case
 * tables change solo, all-dry, rank, masker count and duck depth on this shared state before each
 * paint.
 */
#include "editor/PluginEditor.h"
#include "tests/editor/CopiesFixture.h"
#include "tests/views/ShownTexts.h"

using namespace viewtest;

namespace
{
const juce::Colour kCut { 0xffff6b6b };

// The same colour with its alpha replaced, for example at(dim, 0x99) for the dry rows.
juce::Colour at (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }

// Five copies in one process, seen in the window of the one ranked 2:
// Kick leads, Bass gives way, Keys is switched off, Pad has not played.
class EditorStates : public edtest::Copies
{
protected:
    EditorStates()
        : own (add ("Lead", 2)), kick (add ("Kick", 1)), bass (add ("Bass", 3)), keys (add ("Keys", 5)), pad (add ("Pad", 6))
    {
        // The third argument is the cut the list shows: Bass's 3.24 appears as "-3.2 dB", and zero
        // as "0.0 dB".
        publishPlaying (own, -20.0f, 0.0f);
        publishPlaying (kick, -10.0f, 0.0f);
        publishPlaying (bass, -6.0f, 3.24f);
        publishPlaying (keys, -20.0f, 0.0f);
        // Keys is switched off through its slot, so its row reads "off".
        slotOf (keys).off.store (1);
        // Built after the copies are published, so the editor starts from the published state.
        editor = std::make_unique<PriorityEditor> (own);
    }

    ~EditorStates() override { editor.reset(); }

    // The window after enough frames for the list's smoothing to settle.
    Painting settledPaint()
    {
        // The 40 discarded paints advance the list's smoothing; only the paint after them is
        // recorded.
        editor->tick();
        for (int frame = 0; frame < 40; ++frame)
            (void) uitest::paintComponent (*editor);
        return testing_support::paintAndRecord (*editor);
    }

    juce::Rectangle<float> listArea() const { return editor->network.getBounds().toFloat(); }
    juce::Rectangle<float> spectrumArea() const { return editor->spectrum.getBounds().toFloat(); }

public:
    PriorityProcessor &own, &kick, &bass, &keys, &pad;
    std::unique_ptr<PriorityEditor> editor;
};

struct RowShown
{
    const char* name;         // as drawn, with its suffix
    juce::Colour nameColour;
    const char* cut;
    juce::Colour cutColour;
};

struct ListCase
{
    const char* what;
    std::function<void (ql::Network&, EditorStates&)> set;
    std::vector<RowShown> rows;
};

const auto text = ui::colours::text;
const auto dim = ui::colours::dim;
// Dim at alpha 0x99: the colour expected for any row that is switched out of the sound.
const auto dry = at (ui::colours::dim, 0x99);

TEST_F (EditorStates, ListRowsShowWhoPlaysLeadsGivesWayOrIsHeardDry)
{
    // Rows are listed in their expected top-to-bottom order. Soloing Bass, or setting all-dry,
    // makes the other rows read "off". The idle Pad is drawn dim only while nothing is soloed.
    const ListCase cases[] {
        { "as they play", [] (ql::Network&, EditorStates&) {},
          { { "Kick", at (text, 0xcc), "leads", dry },
            { "Lead  (this)", text, "0.0 dB", dry },
            { "Bass", at (text, 0xcc), "-3.2 dB", kCut },
            { "Keys", dry, "off", dry },
            { "Pad  (idle)", dim, "0.0 dB", dry } } },
        { "Bass soloed", [] (ql::Network& n, EditorStates& s) { n.soloSlot.store (s.bass.getSlotIndex()); },
          { { "Kick", dry, "off", dry },
            { "Lead  (this)", dry, "off", dry },
            { "Bass", at (text, 0xcc), "-3.2 dB", kCut },
            { "Keys", dry, "off", dry },
            { "Pad  (idle)", dry, "off", dry } } },
        { "all dry", [] (ql::Network& n, EditorStates&) { n.allDry.store (1); },
          { { "Kick", dry, "off", dry },
            { "Lead  (this)", dry, "off", dry },
            { "Bass", dry, "off", kCut },
            { "Keys", dry, "off", dry },
            { "Pad  (idle)", dry, "off", dry } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& net = own.getNetwork();
        // Solo and all-dry live on the shared network, so each case starts with neither set.
        net.soloSlot.store (-1);
        net.allDry.store (0);
        c.set (net, *this);
        const auto shown = settledPaint();

        float lastY = -1.0f;
        for (const auto& row : c.rows)
        {
            SCOPED_TRACE (row.name);
            const auto* name = textIn (shown, listArea(), row.name);
            ASSERT_TRUE (drawnAs (name, row.name, row.nameColour, shown));
            // Each name must sit lower than the one before it. lastY starts at -1, so the first
            // row always passes.
            EXPECT_GT (name->bounds.getY(), lastY) << "sorted by rank";
            lastY = name->bounds.getY();
            // Only this copy's row, the one ending in "(this)", is bold.
            EXPECT_EQ (name->bold, juce::String (row.name).endsWith ("(this)"));

            const DrawnText* cut = nullptr;
            // Scans the texts on the name's row. If the cut string occurs more than once, the last
            // match wins.
            for (const auto* t : sameRow (shown, listArea(), *name))
                if (t->text == row.cut)
                    cut = t;
            EXPECT_TRUE (drawnAs (cut, row.cut, row.cutColour, shown));
            if (cut != nullptr)
            {
                EXPECT_GT (cut->bounds.getX(), name->bounds.getRight()) << "the cut column lies right of the name";
            }
        }
    }
}

TEST_F (EditorStates, BadgesAreLitWhilePlayingAndDimWhileIdle)
{
    const auto shown = settledPaint();
    const auto* bassName = textIn (shown, listArea(), "Bass");
    const auto* padName = textIn (shown, listArea(), "Pad  (idle)");
    ASSERT_NE (bassName, nullptr);
    ASSERT_NE (padName, nullptr);

    // Bass's badge is filled in rank 3's colour at full strength. The idle Pad's badge is filled
    // in rank 6's colour at alpha 0x66, and not at full strength.
    EXPECT_TRUE (roundFillOnRow (shown, *bassName, qlui::rankColour (3), 18.0f));
    EXPECT_TRUE (roundFillOnRow (shown, *padName, at (qlui::rankColour (6), 0x66), 18.0f));
    EXPECT_FALSE (roundFillOnRow (shown, *padName, qlui::rankColour (6), 18.0f));

    // The rank on the badge, left of the name.
    for (auto [name, rank] : { std::pair { bassName, "3" }, std::pair { padName, "6" } })
    {
        const DrawnText* number = nullptr;
        for (const auto* t : sameRow (shown, listArea(), *name))
            if (t->text == rank)
                number = t;
        // The digit is drawn in black at alpha 0xd9 and must end before the name starts.
        ASSERT_TRUE (drawnAs (number, rank, at (juce::Colours::black, 0xd9), shown));
        EXPECT_LT (number->bounds.getRight(), name->bounds.getX());
    }
}

TEST_F (EditorStates, HeaderAndStatusLinesCountTheCopies)
{
    const auto shown = settledPaint();
    // All five copies are counted, including the idle one and the one switched off.
    EXPECT_TRUE (drawnAs (textIn (shown, listArea(), "5 COPIES  -  DRAG OR USE ARROWS"), "5 COPIES  -  DRAG OR USE ARROWS", dim, shown));
    EXPECT_NE (textIn (shown, listArea(), "SOLO  OFF"), nullptr);
    EXPECT_NE (textIn (shown, listArea(), "GIVING WAY"), nullptr);

    const auto status = editor->statusArea.toFloat();
    EXPECT_TRUE (drawnAs (textIn (shown, status, "Gives way to priority 1"), "Gives way to priority 1", qlui::rankColour (2), shown));
    // Seen from rank 2: Kick is above, no copy shares rank 2, and Bass, Keys and Pad are below,
    // whether or not they are playing or switched on.
    EXPECT_TRUE (drawnAs (textIn (shown, status, "1 above  /  0 level  /  3 below"), "1 above  /  0 level  /  3 below", dim, shown));
}

struct SpectrumCase
{
    const char* what;
    int rank;
    int maskers;
    float duckDb;
    const char* legend;
    const char* status;
    juce::Colour statusColour;
};

TEST_F (EditorStates, SpectrumLegendAndStatusSayWhatThisTrackDoes)
{
    // The masker count feeds the number in the legend, and the duck depth feeds the status line.
    // Rank 1 reports that it never gives way, even with a 3 dB duck set.
    const SpectrumCase cases[] {
        { "nothing above playing", 2, 0, 0.0f, "HIGHER PRIORITY", "NOTHING ABOVE IS PLAYING", dim },
        { "a track above, no collision", 2, 1, 0.0f, "HIGHER PRIORITY (1)", "NO COLLISIONS", dim },
        { "ducking under two", 3, 2, 3.0f, "HIGHER PRIORITY (2)", "GIVING WAY  -3.0 dB", kCut },
        { "a deep duck is reported in full", 3, 1, 20.0f, "HIGHER PRIORITY (1)", "GIVING WAY  -20.0 dB", kCut },
        { "rank 1", 1, 1, 3.0f, "HIGHER PRIORITY (1)", "PRIORITY 1 NEVER GIVES WAY", kCut },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setRank (own, c.rank);
        // Meter values are written straight to the copy's atomics before the paint.
        own.meterMaskerCount.store (c.maskers);
        own.meterDuckDb.store (c.duckDb);
        const auto shown = settledPaint();

        EXPECT_TRUE (drawnAs (textIn (shown, spectrumArea(), c.legend), c.legend, dim, shown));
        EXPECT_TRUE (drawnAs (textIn (shown, spectrumArea(), "THIS TRACK"), "THIS TRACK", dim, shown));
        const auto* status = textIn (shown, spectrumArea(), c.status);
        ASSERT_TRUE (drawnAs (status, c.status, c.statusColour, shown));
        // The status must end within 1.5 px of a point 16 px inside the spectrum's right edge.
        EXPECT_NEAR (status->bounds.getRight(), spectrumArea().getRight() - 16.0f, 1.5f) << "right-aligned in the top strip";
    }
}
} // namespace
