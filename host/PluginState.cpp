#include "PluginState.h"

#include <cstring>

namespace host
{
namespace
{
constexpr int kMaxDepth = 8;                  // a real state nests two deep, its VST3 wrapper two

// Plain XML only: elements, attributes and text under an optional XML
// declaration. No document type, entity, comment, CDATA or processing
// instruction, and no deep nesting, the things that make parsers recurse,
// expand or loop.
bool isPlainXml (const std::string& text)
{
    size_t i = 0;
    if (text.rfind ("<?xml ", 0) == 0)
        i = text.find ("?>") == std::string::npos ? text.size() : text.find ("?>") + 2;

    int depth = 0;
    for (; i < text.size(); ++i)
    {
        if (text[i] != '<')
            continue;
        if (i + 1 >= text.size() || text[i + 1] == '?' || text[i + 1] == '!')
            return false;
        if (text[i + 1] == '/')
        {
            --depth;
            continue;
        }
        if (++depth > kMaxDepth)
            return false;

        // To the end of the tag, past quoted attribute values.
        char quote = 0;
        for (++i; i < text.size() && (quote != 0 || text[i] != '>'); ++i)
            if (quote == 0 && (text[i] == '"' || text[i] == '\''))
                quote = text[i];
            else if (text[i] == quote)
                quote = 0;
        if (i >= text.size())
            return false;
        if (text[i - 1] == '/')
            --depth;
    }
    return depth == 0;
}

// JUCE's block for XML state: "VC2!", a 32-bit length, the text.
std::unique_ptr<juce::XmlElement> xmlOfBlock (const void* data, size_t size)
{
    if (size <= 8 || size > (size_t) kMostStateBytes || std::memcmp (data, "VC2!", 4) != 0)
        return nullptr;
    const auto length = (int32_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    if (length <= 0)
        return nullptr;

    std::string text (static_cast<const char*> (data) + 8, juce::jmin (size - 8, (size_t) length));
    text = text.c_str();   // the text ends at its first zero byte, as JUCE reads it
    if (! isPlainXml (text))
        return nullptr;
    return juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
}

juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    return stateBlockOf (xml.toString (juce::XmlElement::TextFormat().singleLine()));
}

// JUCE's own base64 form, "length.characters"; the length is checked first,
// since the decoder allocates whatever it says.
std::optional<juce::MemoryBlock> fromJuceBase64 (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');
    if (dot < 1 || dot > 8 || ! text.substring (0, dot).containsOnly ("0123456789")
        || text.substring (0, dot).getLargeIntValue() > kMostStateBytes)
        return std::nullopt;
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (text))
        return std::nullopt;
    return block;
}

std::unique_ptr<juce::XmlElement> ownStateIn (const juce::MemoryBlock& block)
{
    auto xml = xmlOfBlock (block.getData(), block.getSize());
    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("VOTH6PriorityState") ? std::move (xml) : nullptr;
}

// A VST3 host's document: the component's state in base64 under "IComponent".
PluginState fromVst3Wrapper (const juce::XmlElement& wrapper)
{
    PluginState state;
    state.wrapper = PluginState::Wrapper::vst3;
    if (auto* component = wrapper.getChildByName ("IComponent"))
        if (auto bytes = fromJuceBase64 (component->getAllSubText().trim()))
            state.xml = ownStateIn (*bytes);
    return state;
}

// An LV2 host's Turtle text: the plug-in's state as a base64 string literal
// of the property "...:StateString".
PluginState fromLv2Turtle (const juce::String& turtle)
{
    PluginState state;
    state.wrapper = PluginState::Wrapper::lv2;
    const auto key = turtle.indexOf (":StateString>");
    if (key < 0)
        return state;
    const auto open = turtle.indexOfChar (key, '"');
    const auto close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    if (close > open)
        if (auto bytes = fromJuceBase64 (turtle.substring (open + 1, close)))
            state.xml = ownStateIn (*bytes);
    return state;
}
} // namespace

std::optional<double> PluginState::plainValue (const juce::String& id) const
{
    if (xml != nullptr)
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id && param->hasAttribute ("value"))
                return param->getDoubleAttribute ("value");
    return std::nullopt;
}

int PluginState::rank() const
{
    const auto index = plainValue ("rank");
    return index.has_value() ? juce::jlimit (0, 7, juce::roundToInt (*index)) + 1 : 0;
}

juce::String PluginState::uid() const
{
    return xml != nullptr ? xml->getStringAttribute ("uid") : juce::String();
}

juce::MemoryBlock stateBlockOf (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out << xmlText;
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock PluginState::asVst3State() const
{
    juce::XmlElement document ("VST3PluginState");
    if (xml != nullptr)
        document.createNewChildElement ("IComponent")->addTextElement (blockOf (*xml).toBase64Encoding());
    return blockOf (document);
}

PluginState readPluginState (const juce::MemoryBlock& hostedState)
{
    if (hostedState.getSize() > (size_t) kMostStateBytes)
        return {};
    if (auto wrapper = xmlOfBlock (hostedState.getData(), hostedState.getSize()))
        return wrapper->hasTagName ("VST3PluginState") ? fromVst3Wrapper (*wrapper) : PluginState {};

    const auto text = hostedState.toString();
    if (text.contains ("lv2plug.in/ns/ext/state") || text.contains ("state:state"))
        return fromLv2Turtle (text);
    return {};
}

juce::String wrapperName (PluginState::Wrapper wrapper)
{
    return wrapper == PluginState::Wrapper::vst3 ? "VST3" : wrapper == PluginState::Wrapper::lv2 ? "LV2" : "unknown";
}
} // namespace host
