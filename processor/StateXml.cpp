/*
 * Parses saved-state XML by hand-written recursive descent over a byte range, building the value
 * tree as it goes rather than a separate document. Reader keeps one cursor p that every helper
 * advances, and one element count shared by all levels of the recursion. Each helper returns false
 * at the first byte it does not expect, and that false runs straight up to document(), which then
 * gives an invalid tree. readStateXml checks the pointer and size, then runs a fresh Reader per
 * call.
 */
#include "StateXml.h"

#include <cstring>
#include <string>
#include <utility>

namespace ql
{
namespace
{
using namespace statexml;

bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isLetter (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit (char c) { return c >= '0' && c <= '9'; }

// Names are kept to what both XML and juce::Identifier take.
bool isNameStart (char c) { return isLetter (c) || c == '_' || c == ':'; }
// Digits and '-' may follow the first character but not start a name; '.' is not taken anywhere.
bool isNameChar (char c) { return isNameStart (c) || isDigit (c) || c == '-'; }

int hexValue (char c)
{
    if (isDigit (c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Encodes a code point as UTF-8; the only caller passes values isReferableCharacter took. Example:
// 0xE9 gives 0xC3 (0xC0 | 3) then 0xA9 (0x80 | 0x29).
void appendUtf8 (std::string& out, uint32_t c)
{
    if (c < 0x80)
    {
        out += (char) c;
    }
    else if (c < 0x800)
    {
        out += (char) (0xc0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += (char) (0xe0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3f));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
}

// What a character reference may name: JUCE writes every character outside
// plain ASCII, control characters included, as one. Only 0 and the UTF-16
// surrogates are refused.
bool isReferableCharacter (uint32_t c) { return c != 0 && c <= 0x10ffff && (c < 0xd800 || c > 0xdfff); }

class Reader
{
public:
    Reader (const char* text, size_t numBytes) : p (text), end (text + numBytes) {}

    juce::ValueTree document()
    {
        // The declaration is looked for only at the very first byte: whitespace ahead of it sends
        // the text to element(), which fails on '?'.
        if (startsWith ("<?xml") && ! declaration())
            return {};

        skipSpace();
        juce::ValueTree root;

        if (! element (root, 1))
            return {};

        skipSpace();
        // Anything but whitespace after the root element, a second element included, makes the
        // whole text invalid.
        return p == end ? root : juce::ValueTree();
    }

private:
    const char* p;
    const char* const end;
    int elements = 0;

    bool startsWith (const char* s) const
    {
        const auto length = std::strlen (s);
        // Checks the bytes left before comparing, so memcmp never reads past end.
        return (size_t) (end - p) >= length && std::memcmp (p, s, length) == 0;
    }

    bool take (const char* s)
    {
        if (! startsWith (s))
            return false;

        p += std::strlen (s);
        return true;
    }

    // Reports whether it moved, which the declaration and attribute loops use to require
    // whitespace before each name: in <a b="1"c="2"> the attributes stop at c, which is neither
    // "/>" nor ">", so the element fails.
    bool skipSpace()
    {
        const auto* start = p;
        while (p < end && isSpace (*p))
            ++p;
        return p != start;
    }

    bool equalsSign()
    {
        skipSpace();
        const auto found = take ("=");
        skipSpace();
        return found;
    }

    bool name (std::string& out)
    {
        if (p == end || ! isNameStart (*p))
            return false;

        const auto* start = p;
        while (p < end && isNameChar (*p))
            ++p;

        out.assign (start, p);
        // The whole name is consumed before its size is checked; one longer than kMaxNameBytes
        // still fails the parse.
        return out.size() <= kMaxNameBytes;
    }

    // <?xml version="1.0" encoding="UTF-8"?>, the encoding optional, and an
    // optional standalone="yes" or "no".
    bool declaration()
    {
        // Steps over "<?xml", which document() has already matched.
        p += 5;
        std::string key, value;
        auto seenVersion = false;

        // The loop's last skipSpace also eats any space before "?>", so <?xml version="1.0" ?> is
        // taken.
        while (skipSpace() && p < end && isNameStart (*p))
        {
            if (! name (key) || ! equalsSign() || ! plainValue (value))
                return false;

            // version must come first and be exactly 1.0; after it only encoding (UTF-8 in any
            // letter case) and standalone (yes or no) are taken.
            if (! seenVersion)
            {
                if (key != "version" || value != "1.0")
                    return false;
                seenVersion = true;
            }
            else if (key == "encoding")
            {
                if (! juce::String (value).equalsIgnoreCase ("UTF-8"))
                    return false;
            }
            else if (key != "standalone" || (value != "yes" && value != "no"))
            {
                return false;
            }
        }

        return seenVersion && take ("?>");
    }

    // A declaration's value: letters, digits, '.', '-' or '_' in quotes.
    bool plainValue (std::string& out)
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const auto quote = *p++;
        const auto* start = p;

        // Stops at the first other character, so a value holding one fails at the closing-quote
        // check.
        while (p < end && (isLetter (*p) || isDigit (*p) || *p == '.' || *p == '-' || *p == '_'))
            ++p;

        out.assign (start, p);
        return take (quote == '"' ? "\"" : "'");
    }

    bool element (juce::ValueTree& out, int depth)
    {
        std::string tag;

        // depth is 1 at the root, so kMaxDepth 8 allows eight levels; elements counts every
        // element in the document, not per parent.
        if (depth > kMaxDepth || ++elements > kMaxElements || ! take ("<") || ! name (tag))
            return false;

        juce::ValueTree node { juce::Identifier (tag.c_str()) };

        if (! attributes (node))
            return false;

        // Attributes stop after any trailing whitespace, so both <a/> and <a /> reach here.
        if (take ("/>"))
        {
            out = node;
            return true;
        }

        if (! take (">"))
            return false;

        for (;;)
        {
            // Only whitespace may sit between children: other text fails at the child's take
            // ("<"), and comments or CDATA fail because '!' starts no name.
            skipSpace();

            if (take ("</"))
            {
                std::string closing;
                // The closing tag must match the opening one exactly, letter case included.
                if (! name (closing) || closing != tag)
                    return false;

                skipSpace();
                out = node;
                return take (">");
            }

            juce::ValueTree child;
            if (! element (child, depth + 1))
                return false;

            // Children are appended in document order, each already holding its own children.
            node.appendChild (child, nullptr);
        }
    }

    bool attributes (juce::ValueTree& node)
    {
        std::string key, value;

        // count >= kMaxAttributes refuses the 257th attribute of an element.
        for (int count = 0; skipSpace() && p < end && isNameStart (*p); ++count)
        {
            if (count >= kMaxAttributes || ! name (key))
                return false;

            if (! equalsSign() || ! attributeValue (value))
                return false;

            const juce::Identifier id (key.c_str());
            // A repeated attribute name fails the parse instead of overwriting the first value.
            if (node.hasProperty (id))
                return false;

            // value holds only well-formed UTF-8, as attributeValue builds it from checked
            // sequences and encoded references.
            node.setProperty (id, juce::String::fromUTF8 (value.data(), (int) value.size()), nullptr);
        }

        return true;
    }

    bool attributeValue (std::string& out)
    {
        out.clear();

        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const auto quote = *p++;

        while (p < end && *p != quote)
        {
            // Each byte is a reference, an allowed control character, plain ASCII, or the lead of
            // a multi-byte UTF-8 sequence.
            const auto c = (unsigned char) *p;

            if (c == '<')
                return false;

            if (c == '&')
            {
                if (! reference (out))
                    return false;
            }
            else if (c < 0x20)
            {
                // Tab, newline and carriage return are kept byte for byte; other control bytes
                // fail.
                if (! isSpace ((char) c))
                    return false;
                out += *p++;
            }
            else if (c < 0x80)
            {
                // The other quote character may appear unescaped, as in 'say "hi"'.
                out += *p++;
            }
            else if (! utf8Character (out))
            {
                return false;
            }
        }

        return take (quote == '"' ? "\"" : "'");
    }

    bool reference (std::string& out)
    {
        static constexpr std::pair<const char*, char> named[] {
            { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' }
        };

        for (const auto& [text, character] : named)
        {
            // Each entity text includes its ';', so "&amp" without it matches none and then fails
            // at the "&#" check.
            if (take (text))
            {
                out += character;
                return true;
            }
        }

        if (! take ("&#"))
            return false;

        // Only a lowercase x marks hex: &#X41; fails, as X is no decimal digit.
        const auto hex = take ("x");
        uint32_t code = 0;
        const auto* digits = p;

        for (; p < end && *p != ';'; ++p)
        {
            const auto digit = hex ? hexValue (*p) : (isDigit (*p) ? *p - '0' : -1);

            if (digit < 0)
                return false;

            code = code * (hex ? 16u : 10u) + (uint32_t) digit;

            // Checking after each digit keeps code from overflowing: the largest value ever
            // multiplied is 0x10ffff, so it stays below 0x10ffff * 16 + 16.
            if (code > 0x10ffff)
                return false;
        }

        // p == digits refuses &#; and &#x;. Example: &#233; and &#xE9; both give 0xE9 and append
        // 0xC3 0xA9.
        if (p == digits || ! take (";") || ! isReferableCharacter (code))
            return false;

        appendUtf8 (out, code);
        return true;
    }

    // One well-formed UTF-8 sequence of two to four bytes: no overlong form,
    // no surrogate, nothing above U+10FFFF.
    bool utf8Character (std::string& out)
    {
        const auto lead = (unsigned char) *p;
        // Leads 0x80 to 0xC1 are continuation bytes or overlong two-byte starts, so they get
        // length 0 and fail.
        const int length = lead >= 0xf0 ? 4 : (lead >= 0xe0 ? 3 : (lead >= 0xc2 ? 2 : 0));

        // Leads above 0xF4 would decode above U+10FFFF; end - p < length catches a sequence cut
        // off by the end of the text.
        if (length == 0 || lead > 0xf4 || end - p < length)
            return false;

        // Keeps the lead's payload bits: mask 0x1F, 0x0F or 0x07 for two, three or four bytes.
        uint32_t code = lead & (0x3fu >> (length - 1));

        for (int i = 1; i < length; ++i)
        {
            const auto next = (unsigned char) p[i];
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3fu);
        }

        static constexpr uint32_t smallest[] { 0, 0, 0x80, 0x800, 0x10000 };
        // C3 A9 gives (3 << 6) | 0x29 = 0xE9 and passes; E0 80 80 decodes to 0, below 0x800, and
        // ED A0 80 to the surrogate 0xD800, so both fail.
        if (code < smallest[length] || ! isReferableCharacter (code))
            return false;

        // Copies the source bytes, which are already the character's own UTF-8.
        out.append (p, (size_t) length);
        p += length;
        return true;
    }
};
} // namespace

juce::ValueTree readStateXml (const char* text, size_t numBytes)
{
    // An empty text passes here and fails in element() at the missing '<'.
    if (text == nullptr || numBytes > kMaxTextBytes)
        return {};

    return Reader (text, numBytes).document();
}
} // namespace ql
