#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ql
{
// The saved-state block is "VC2!", a little-endian text length, the XML text
// and a trailing zero byte (JUCE's AudioProcessor::copyXmlToBinary writes it).
// readStateBlock returns the state tree a block holds, or an invalid tree when
// the block holds none this copy can take: too short, wrong magic, a length of
// 0 or less, text outside what the plug-in writes (readStateXml), or a root
// tag other than `stateType` (letter case aside). A child's "value" that is
// not a finite float is dropped, so its parameter takes its default as for a
// missing value: the parameter tree takes a value from any child with an id,
// whatever the child is called.
juce::ValueTree readStateBlock (const void* data, int sizeInBytes, const juce::Identifier& stateType);
} // namespace ql
