#include "StateBlock.h"

#include <cstring>

namespace ql
{
namespace
{
constexpr char kMagic[] = { 'V', 'C', '2', '!' };

// Texts that JUCE's XML reader must never see, none of which a state of ours
// holds. Nesting far deeper than a state's two levels drives the recursive
// reader toward the end of the stack; a processing instruction after the
// declaration, followed by text, sends it into an endless loop; a hex
// character reference that runs into the end of the text makes it read
// past the end.
constexpr int kMaxNesting = 64;

bool isHexDigit (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool hexReferenceRunsOff (const char* text, int numBytes, int ampersand)
{
    auto i = ampersand + 1;

    if (i >= numBytes || text[i] != '#' || i + 1 >= numBytes || (text[i + 1] != 'x' && text[i + 1] != 'X'))
        return false;

    for (i += 2; i < numBytes && isHexDigit (text[i]); ++i) {}

    return i >= numBytes;
}

bool trapsTheXmlReader (const char* text, int numBytes)
{
    int depth = 0;
    bool seenTag = false;

    for (int i = 0; i < numBytes; ++i)
    {
        if (text[i] == '&' && hexReferenceRunsOff (text, numBytes, i))
            return true;

        if (text[i] != '<')
            continue;

        const auto next = i + 1 < numBytes ? text[i + 1] : 0;

        if (next == '?' && seenTag)
            return true;

        seenTag = true;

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

    const auto* text = bytes + 8;
    // The text ends at the block's end, at its length or at a zero byte.
    const auto numBytes = (int) strnlen (text, (size_t) juce::jmin (sizeInBytes - 8, (int) length));

    // JUCE's strings walk UTF-8 without bounds checks: malformed text must
    // never become a String.
    if (! juce::CharPointer_UTF8::isValidString (text, numBytes) || trapsTheXmlReader (text, numBytes))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (text, numBytes));
}
} // namespace ql
