#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace ql
{
// Reads the XML text of a saved state straight into a value tree, taking
// exactly what the plug-in writes and nothing else: an optional XML
// declaration (version 1.0, encoding UTF-8), then one element; elements with
// attributes and child elements, whitespace between them; in attribute values
// the five predefined entities and numeric character references. No DOCTYPE,
// comment, CDATA, processing instruction or text content; at most kMaxDepth
// levels, kMaxElements elements and kMaxTextBytes bytes. Anything else gives
// an invalid tree.
namespace statexml
{
constexpr size_t kMaxTextBytes = 1 << 20;
constexpr int kMaxDepth = 8;
constexpr int kMaxElements = 4096;
constexpr int kMaxAttributes = 256;
constexpr size_t kMaxNameBytes = 256;
} // namespace statexml

juce::ValueTree readStateXml (const char* text, size_t numBytes);
} // namespace ql
