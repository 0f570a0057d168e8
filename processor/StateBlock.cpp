#include "StateBlock.h"

namespace ql
{
namespace
{
constexpr char kMagic[] = { 'V', 'C', '2', '!' };

// A saved state is two levels deep; anything nested far deeper is not one,
// and would drive the recursive XML reader toward the end of the stack.
constexpr int kMaxNesting = 64;

bool nestsTooDeep (const juce::String& text)
{
    int depth = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p != '<')
            continue;

        const auto next = p[1];

        if (next == '/')
            --depth;
        else if (next != '?' && next != '!' && ++depth > kMaxNesting)
            return true;
    }

    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || std::memcmp (data, kMagic, sizeof (kMagic)) != 0)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    const auto length = (int32_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return nullptr;

    const auto text = juce::String::fromUTF8 (bytes + 8, juce::jmin (sizeInBytes - 8, (int) length));

    if (nestsTooDeep (text))
        return nullptr;

    return juce::parseXML (text);
}
} // namespace ql
