/*
 * Suggests a priority rank from 1 to 8 for each slot in use and applies or undoes the suggestions
 * from a popup menu. autoArrange builds proposals from each slot's name and slow band levels,
 * lists them as disabled menu lines, and passes the choice to arrangeMenuResult once the menu
 * closes. Apply sends ranks to copies still open and keeps their previous ranks in one
 * process-wide undo list; the next Apply replaces that list and an Undo empties it. When some
 * copies have closed, a second menu reports the outcome.
 */
#include "views/AutoArrange.h"

#include "views/RowHelpers.h"
#include "processor/BandGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace qlui
{
namespace
{
using Words = std::initializer_list<const char*>;

const Words effectWords { "verb", "reverb", "delay", "echo", "return", "hall", "plate", "chamber", "ambience" };
const Words instrumentWords { "synth", "gtr", "guitar", "keys", "piano", "sax", "horn", "organ" };
const Words backingWords { "bgv", "backing", "harmon", "double", "dbl", "adlib", "ad-lib", "choir", "stack", "ooh", "aah" };
const Words vocalWords { "vocal", "vox", "singer", "lead voc" };
const Words featureWords { "solo", "lead gtr", "lead guitar", "lead synth" };
const Words kickSnareWords { "kick", "kik", "snare", "snr" };
const Words drumWords { "drum", "overhead", "room", "hat", "tom", "perc", "cymbal", "ride", "clap", "shaker", "tamb", "floor" };
const Words keysWords { "gtr", "guitar", "piano", "pno", "keys", "rhodes", "organ", "synth", "wurli", "acoustic", "ac gt", "horn", "brass", "sax", "trumpet" };
const Words padWords { "string", "violin", "viola", "cello", "pad", "orch", "ambient", "texture", "harp" };

// A lower-cased track name, seen both as one string and as its words.
struct NameWords
{
    // Separators become spaces before splitting, so "Vox_Lead(2)" gives the tokens vox, lead and
    // 2; the empty tokens that repeated spaces leave behind are removed.
    explicit NameWords (const juce::String& name) : lower (name.toLowerCase())
    {
        auto spaced = lower;
        for (const auto* c = "_-.()[]/"; *c != 0; ++c)
            spaced = spaced.replaceCharacter ((juce::juce_wchar) *c, ' ');

        tokens.addTokens (spaced, " ", "");
        for (int i = tokens.size(); --i >= 0;)
            if (! tokens[i].containsNonWhitespaceChars())
                tokens.remove (i);
    }

    bool hasSubstring (Words words) const
    {
        return std::any_of (words.begin(), words.end(), [this] (const char* w) { return lower.contains (w); });
    }

    // Whole tokens only: "sub" is not found in "subgroup".
    bool hasToken (Words words) const
    {
        return std::any_of (words.begin(), words.end(), [this] (const char* w) { return tokens.contains (w); });
    }

    juce::String lower;
    juce::StringArray tokens;
};

// Falls back on the loudest slow band level, and a tie keeps the lower band. A loudest level under
// -70 dB counts as unheard and gives 5; a loudest band centred under 150 Hz gives 3; anything else
// gives 5.
int bySpectrum (const std::array<float, ql::kNumBands>& spectrumDb, juce::String& reason)
{
    // Starting below every level also passes over NaN bands.
    auto loudest = -std::numeric_limits<float>::infinity();
    int loudestBand = 0;

    for (int k = 0; k < ql::kNumBands; ++k)
    {
        if (spectrumDb[(size_t) k] > loudest)
        {
            loudest = spectrumDb[(size_t) k];
            loudestBand = k;
        }
    }

    if (loudest < -70.0f)
    {
        reason = "unclear name, not played yet";
        return 5;
    }

    if (ql::bandCentreHz (loudestBand) < 150.0)
    {
        reason = "low-end sound";
        return 3;
    }

    reason = "by its sound";
    return 5;
}

// A rank an Apply replaced, and the copy it belongs to.
struct UndoEntry
{
    ql::CopyRef copy;
    int rank = 4;
    juce::String name;
};

std::vector<UndoEntry>& lastUndo()
{
    // One list for the whole process: an Apply made in one window can be
    // undone from any other copy's window.
    static std::vector<UndoEntry> list;
    return list;
}

juce::String tracks (int n)
{
    return juce::String (n) + (n == 1 ? " track" : " tracks");
}

// Sends a rank to a copy still open; counts it when it differs from what the copy shows.
bool sendRank (PriorityProcessor& proc, const ql::CopyRef& copy, int rank, const juce::String& name, ArrangeOutcome& outcome)
{
    // A copy that no longer holds its slot is listed by name as closed and gets no request.
    if (! ql::stillHolds (proc.getNetwork(), copy))
    {
        outcome.closed.add (name);
        return false;
    }

    // The comparison uses the rank clamped to 1 to 8. A request that leaves the shown rank alone
    // is still sent but not counted.
    if (shownRank (proc, copy.slot) != juce::jlimit (1, 8, rank))
        ++outcome.changed;
    proc.requestRank (copy.slot, rank);
    return true;
}

// Lowest rank first, then by name, so tracks with the same rank are listed alphabetically.
bool suggestionOrder (const ArrangeProposal& a, const ArrangeProposal& b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank;

    return a.name.compare (b.name) < 0;
}

juce::String itemText (const ArrangeProposal& p)
{
    // For example, "1    Vox    (lead vocal, now 4)"; the "now" part is left out when the rank
    // would stay the same.
    auto text = juce::String (p.rank) + "    " + p.name + "    (" + p.reason;
    if (p.current != p.rank)
        text << ", now " << p.current;
    return text + ")";
}
} // namespace

int guessRank (const juce::String& name, const std::array<float, ql::kNumBands>& spectrumDb, juce::String& reason)
{
    const NameWords n (name);
    const auto instrument = n.hasSubstring (instrumentWords);

    const auto verdict = [&reason] (int rank, const char* why)
    {
        reason = why;
        return rank;
    };

    // The tests run in order and the first match wins. Effects beat everything, so "Vox Verb" is
    // 8. An instrument named solo or lead is a featured part before any vocal test runs. "lead"
    // alone means lead vocal only when no instrument word is present.
    if (n.hasSubstring (effectWords) || n.hasToken ({ "fx", "aux" }))
        return verdict (8, "effect return");

    if (instrument && (n.lower.contains ("solo") || n.hasToken ({ "lead", "ld" })))
        return verdict (2, "featured part");

    if (n.hasSubstring (backingWords))
        return verdict (3, "backing vocal");

    if (n.hasSubstring (vocalWords) || n.hasToken ({ "voc", "vx", "lv" }) || (n.hasToken ({ "lead" }) && ! instrument))
        return verdict (1, "lead vocal");

    if (n.hasSubstring (featureWords))
        return verdict (2, "featured part");

    // Kick and snare are tested before bass and drums, and bass before keys, so "Kick Sub" is 2
    // and "Bass Gtr" is 3.
    if (n.hasSubstring (kickSnareWords) || n.hasToken ({ "sn", "kd", "bd" }))
        return verdict (2, "kick / snare");

    if (n.hasSubstring ({ "bass", "808" }) || n.hasToken ({ "sub" }))
        return verdict (3, "bass");

    if (n.hasSubstring (drumWords) || n.hasToken ({ "oh", "hh", "kit" }))
        return verdict (4, "drums");

    if (n.hasSubstring (keysWords))
        return verdict (5, "guitar / keys");

    if (n.hasSubstring (padWords))
        return verdict (6, "strings / pad");

    return bySpectrum (spectrumDb, reason);
}

std::vector<ArrangeProposal> arrangeProposals (const PriorityProcessor& proc)
{
    const auto& network = proc.getNetwork();
    std::vector<ArrangeProposal> proposals;

    for (int slot = 0; slot < ql::kNumSlots; ++slot)
    {
        const auto& s = network.slots[(size_t) slot];
        // Band levels are read one by one from their atomics into a plain array that guessRank can
        // take.
        if (s.used.load() == 0)
            continue;

        std::array<float, ql::kNumBands> spectrum {};
        for (size_t k = 0; k < spectrum.size(); ++k)
            spectrum[k] = s.slowBandsDb[k].load();

        ArrangeProposal p;
        p.slot = slot;
        p.uid = s.uid.load();
        p.name = proc.nameOf (slot);
        p.rank = guessRank (p.name, spectrum, p.reason);
        p.current = shownRank (proc, slot);
        proposals.push_back (std::move (p));
    }

    std::sort (proposals.begin(), proposals.end(), suggestionOrder);
    return proposals;
}

juce::PopupMenu arrangeMenu (const std::vector<ArrangeProposal>& proposals)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("SUGGESTED PRIORITIES (from track names)");

    // These lines are disabled and only for reading; their ids start at 1000, apart from the
    // action ids 1 to 3.
    for (const auto& p : proposals)
        menu.addItem (p.slot + 1000, itemText (p), false, false);

    menu.addSeparator();
    menu.addItem (1, "Apply these priorities", ! proposals.empty());

    if (! lastUndo().empty())
        menu.addItem (2, "Undo the last Auto Arrange");

    menu.addItem (3, "Cancel");
    return menu;
}

void autoArrange (PriorityProcessor& proc, juce::Component* target)
{
    auto proposals = arrangeProposals (proc);
    auto menu = arrangeMenu (proposals);

    // The proposals move into the callback so they outlive this call. The weak reference tells the
    // callback whether the target was deleted while the menu was open.
    juce::WeakReference<juce::Component> weakTarget (target);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target),
                        [&proc, proposals = std::move (proposals), weakTarget] (int result)
                        { arrangeMenuResult (proc, proposals, weakTarget, result); });
}

ArrangeOutcome arrangeMenuResult (PriorityProcessor& proc, const std::vector<ArrangeProposal>& proposals,
                                  const juce::WeakReference<juce::Component>& target, int result)
{
    ArrangeOutcome outcome;

    // Without its button the window is gone, and the processor may be too.
    auto* component = target.get();
    if (component == nullptr)
        return outcome;

    auto& undo = lastUndo();

    if (result == 1)
    {
        // Clearing first means Undo only ever reverts the latest Apply. Only copies that took the
        // request are recorded, each with the rank it showed before.
        undo.clear();
        for (const auto& p : proposals)
            if (sendRank (proc, p.copy(), p.rank, p.name, outcome))
                undo.push_back ({ p.copy(), p.current, p.name });
    }
    else if (result == 2)
    {
        for (const auto& entry : undo)
            sendRank (proc, entry.copy, entry.rank, entry.name, outcome);

        // Cleared after one Undo, so a second Undo has nothing to restore.
        undo.clear();
    }

    // The report appears only when some copies had closed and the target is on screen. Cancel and
    // a dismissed menu change nothing but still repaint.
    if (! outcome.closed.isEmpty() && component->isShowing())
        arrangeReportMenu (arrangeReport (result, outcome))
            .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (component));

    component->repaint();
    return outcome;
}

juce::StringArray arrangeReport (int result, const ArrangeOutcome& outcome)
{
    // An Apply that changed 3 tracks while Vox had closed reads "Changed 3 tracks." and "Closed,
    // not changed: Vox."
    const auto undo = result == 2;
    juce::StringArray lines;

    if (outcome.changed == 0)
        lines.add (undo ? "No track put back." : "No track changed.");
    else
        lines.add ((undo ? "Put back " : "Changed ") + tracks (outcome.changed) + ".");

    if (! outcome.closed.isEmpty())
        lines.add ((undo ? "Closed, not put back: " : "Closed, not changed: ") + outcome.closed.joinIntoString (", ") + ".");

    return lines;
}

juce::PopupMenu arrangeReportMenu (const juce::StringArray& lines)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("AUTO ARRANGE");
    for (int i = 0; i < lines.size(); ++i)
        menu.addItem (i + 1, lines[i], false, false);
    return menu;
}
} // namespace qlui
