#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace host
{
constexpr int64_t kMostStateBytes = 4 << 20;   // a real state is a few kilobytes

// What a hosted copy saves wraps the plug-in's own state: a VST3 host keeps
// it in an XML document, an LV2 host in Turtle text. Both are taken apart
// here, and every piece of text is screened before an XML parser sees it, so
// a hostile file can neither crash nor stall the host.
struct PluginState
{
    enum class Wrapper { unknown, vst3, lv2 };

    Wrapper wrapper = Wrapper::unknown;
    std::unique_ptr<juce::XmlElement> xml;   // root "VOTH6PriorityState"; null when none was found

    // A parameter's plain value (the choice index for choices, 0 or 1 for switches).
    std::optional<double> plainValue (const juce::String& id) const;
    int rank() const;   // 1..8; 0 when the state holds none
    juce::String uid() const;

    // A VST3 host's document holding only this state, written afresh, so a
    // copy is given what was screened and nothing else of the file.
    juce::MemoryBlock asVst3State() const;
};

PluginState readPluginState (const juce::MemoryBlock& hostedState);

// JUCE's block for XML state: "VC2!", the text's length, the text, a zero byte.
juce::MemoryBlock stateBlockOf (const juce::String& xmlText);

juce::String wrapperName (PluginState::Wrapper wrapper);
} // namespace host
