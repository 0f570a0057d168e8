#include "StateBlock.h"

#include "StateIds.h"
#include "StateXml.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace ql
{
namespace
{
constexpr char kMagic[] = { 'V', 'C', '2', '!' };

// The parameter tree reads a value as the var's double, then as a float.
bool isFiniteFloat (const juce::var& value)
{
    const auto number = (double) value;
    return std::isfinite (number) && std::abs (number) <= std::numeric_limits<float>::max();
}

void dropValuesThatAreNotFinite (juce::ValueTree& state)
{
    for (auto child : state)
        if (const auto* value = child.getPropertyPointer (stateIds().value); value != nullptr && ! isFiniteFloat (*value))
            child.removeProperty (stateIds().value, nullptr);
}
} // namespace

juce::ValueTree readStateBlock (const void* data, int sizeInBytes, const juce::Identifier& stateType)
{
    if (data == nullptr || sizeInBytes <= 8 || std::memcmp (data, kMagic, sizeof (kMagic)) != 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto length = (int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return {};

    // The text ends at the block's end, at its length or at a zero byte.
    const auto* text = bytes + 8;
    const auto numBytes = strnlen (text, (size_t) juce::jmin (sizeInBytes - 8, (int) length));
    auto state = readStateXml (text, numBytes);

    if (! state.isValid() || ! state.getType().toString().equalsIgnoreCase (stateType.toString()))
        return {};

    dropValuesThatAreNotFinite (state);
    return state;
}
} // namespace ql
