#pragma once

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// Auto Arrange: a rank for every copy from its track name (or, failing that,
// its long-term spectrum), shown in a popup before anything is sent.
namespace qlui
{
// The rank a track name suggests (1..6 or 8, never 7); why goes to reason.
int guessRank (const juce::String& name, const std::array<float, ql::kNumBands>& spectrumDb, juce::String& reason);

// One suggestion for one used registry slot, naming the copy that held it
// when the list was made.
struct ArrangeProposal
{
    int slot = -1;
    int rank = 5;
    juce::String name;
    juce::String reason;
    int current = 4;
    int64_t uid = 0;

    ql::CopyRef copy() const noexcept { return { slot, uid }; }
};

// What an Apply or Undo really did: how many ranks it changed, and the
// tracks it left alone because their copy had closed.
struct ArrangeOutcome
{
    int changed = 0;
    juce::StringArray closed;
};

// A suggestion for every used slot, by suggested rank, then by name.
std::vector<ArrangeProposal> arrangeProposals (const PriorityProcessor& proc);

// The popup listing the proposals, with Apply, Undo (while there is
// something to undo) and Cancel.
juce::PopupMenu arrangeMenu (const std::vector<ArrangeProposal>& proposals);

// Opens the popup under target; the choice arrives in arrangeMenuResult.
void autoArrange (PriorityProcessor& proc, juce::Component* target);

// Apply (1) or Undo (2) while the target still exists; anything else does
// nothing. Each acts only on copies still open. When a track was left alone
// because it closed, a showing target gets a popup saying so.
ArrangeOutcome arrangeMenuResult (PriorityProcessor& proc, const std::vector<ArrangeProposal>& proposals,
                                  const juce::WeakReference<juce::Component>& target, int result);

// The lines that tell what an Apply (1) or Undo (2) did.
juce::StringArray arrangeReport (int result, const ArrangeOutcome& outcome);

// The popup that shows such a report.
juce::PopupMenu arrangeReportMenu (const juce::StringArray& lines);
} // namespace qlui
