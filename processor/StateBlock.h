#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace ql
{
// The saved-state block is "VC2!", a little-endian text length, the XML text
// and a trailing zero byte (JUCE's AudioProcessor::copyXmlToBinary writes it).
// readStateBlock returns the XML of a block, or null when the block is not
// one: too short, wrong magic, a length of 0 or less, text that is not
// well-formed UTF-8 or not XML, or XML no state of ours holds that would trap
// the reader (nesting far too deep, a processing instruction after the
// declaration, a hex character reference cut off by the end of the text).
std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes);
} // namespace ql
