/*
 * Parses JSON text under strict rules and reports the first problem as a line and column.
 * parseStrictJson first checks that the whole buffer is valid UTF-8, and then runs Parser, which
 * walks the bytes once by recursive descent. It builds juce::var values from parseValue, with
 * parseObject and parseArray as the branches. Every error throws a Failure that carries the
 * current byte offset. Some steps move pos back first so the error points at the start of the
 * offending token. The Failure is caught in parseStrictJson and turned into text by placeOf, so no
 * exception leaves the file.
 */
#include "StrictJson.h"

#include <charconv>
#include <limits>

namespace host
{
namespace
{
struct Failure
{
    // The error's byte offset from the start of the buffer, counted including any byte-order mark.
    size_t at;
    juce::String message;
};

class Parser
{
public:
    // The buffer is not copied and must outlive the parser. pos starts at 0 and only moves
    // forward, except for the rewinds made to place an error.
    Parser (const char* textToRead, size_t length, int mostNesting) : text (textToRead), end (length), deepest (mostNesting) {}

    juce::var document()
    {
        // After the mark is skipped, error positions still count it, because placeOf counts from
        // the start of the buffer.
        if (end >= 3 && std::string_view (text, 3) == "\xef\xbb\xbf")   // a byte-order mark
            pos = 3;
        skipSpace();
        auto value = parseValue (0);
        skipSpace();
        if (pos < end)
            fail ("text after the end of the JSON value");
        return value;
    }

    [[noreturn]] void fail (const juce::String& message) const { throw Failure { pos, message }; }

private:
    // Only the four JSON white-space bytes are skipped. Form feed or a non-breaking space
    // therefore ends up as "unexpected character".
    void skipSpace()
    {
        while (pos < end && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    }

    // The length is compared first, so the view never reaches past the end. pos never exceeds end,
    // so end - pos cannot underflow.
    bool lookingAt (std::string_view word) const { return end - pos >= word.size() && std::string_view (text + pos, word.size()) == word; }

    // depth counts open containers. The top-level object is depth 1 and an array inside it is
    // depth 2. With mostNesting 32, the 33rd level fails in enter, while scalars never add depth.
    juce::var parseValue (int depth)
    {
        if (pos >= end)
            fail ("the text ends where a value belongs");
        switch (text[pos])
        {
            case '{': return parseObject (depth + 1);
            case '[': return parseArray (depth + 1);
            case '"': return parseString();
            default: break;
        }
        // Only the literal's own letters are consumed, so "trueish" reads as true and the leftover
        // text fails in the caller.
        for (auto [word, value] : { std::pair<std::string_view, juce::var> { "true", true }, { "false", false }, { "null", juce::var() } })
            if (lookingAt (word))
            {
                pos += word.size();
                return value;
            }
        if (text[pos] == '-' || (text[pos] >= '0' && text[pos] <= '9'))
            return parseNumber();
        // fail is [[noreturn]], so the function needs no return after it.
        fail ("unexpected character where a value belongs");
    }

    // enter is called before the opening bracket is consumed, so "nested too deeply" points at
    // that bracket.
    void enter (int depth) const
    {
        if (depth > deepest)
            fail ("nested too deeply");
    }

    juce::var parseObject (int depth)
    {
        enter (depth);
        ++pos;
        // The var takes ownership at once, so the object is freed when a later fail unwinds the
        // stack.
        auto* object = new juce::DynamicObject();
        juce::var result (object);
        skipSpace();
        if (pos < end && text[pos] == '}')
        {
            ++pos;
            return result;
        }
        for (;;)
        {
            skipSpace();
            // This is reached again after every comma. Seeing '}' here means the object ended with
            // a trailing comma, and the message says so.
            if (pos >= end || text[pos] != '"')
                fail (pos < end && text[pos] == '}' ? "a comma before the closing brace" : "a key in double quotes expected");
            const auto keyAt = pos;
            const auto key = parseString().toString();
            if (object->hasProperty (key))
            {
                // The position is moved back to the key's opening quote, so the error points at
                // the second occurrence of the key, not past it.
                pos = keyAt;
                fail ("the key \"" + key + "\" appears twice in one object");
            }
            skipSpace();
            if (pos >= end || text[pos] != ':')
                fail ("a colon expected after the key \"" + key + "\"");
            ++pos;
            skipSpace();
            object->setProperty (key, parseValue (depth));
            skipSpace();
            if (pos < end && text[pos] == ',')
            {
                ++pos;
                continue;
            }
            if (pos < end && text[pos] == '}')
            {
                ++pos;
                return result;
            }
            fail ("a comma or closing brace expected");
        }
    }

    juce::var parseArray (int depth)
    {
        enter (depth);
        ++pos;
        juce::Array<juce::var> items;
        skipSpace();
        if (pos < end && text[pos] == ']')
        {
            ++pos;
            return items;
        }
        for (;;)
        {
            skipSpace();
            // Like the object loop, this runs after each comma, so "[1,]" is refused. An empty
            // "[]" was already returned above.
            if (pos < end && text[pos] == ']')
                fail ("a comma before the closing bracket");
            items.add (parseValue (depth));
            skipSpace();
            if (pos < end && text[pos] == ',')
            {
                ++pos;
                continue;
            }
            if (pos < end && text[pos] == ']')
            {
                ++pos;
                return items;
            }
            fail ("a comma or closing bracket expected");
        }
    }

    // Reads exactly four hex digits and advances pos past each one. On a bad digit, pos is left at
    // that digit for the error. "00e9" gives 0x00e9.
    uint32_t hexQuad()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i, ++pos)
        {
            const auto digit = pos < end ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[pos]) : -1;
            if (digit < 0)
                fail ("\\u needs four hex digits");
            value = value * 16 + (uint32_t) digit;
        }
        return value;
    }

    // Code points here go up to 0x10FFFF, so at most four bytes are written.
    static void appendUtf8 (std::string& out, uint32_t c)
    {
        char bytes[4];
        const auto count = juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) c);
        juce::CharPointer_UTF8 writer (bytes);
        writer.write ((juce::juce_wchar) c);
        out.append (bytes, count);
    }

    juce::var parseString()
    {
        ++pos;
        std::string out;
        for (;;)
        {
            if (pos >= end)
                fail ("a string without its closing quote");
            // Bytes at 0x80 and above are copied one at a time. This is sound because the whole
            // text was checked as UTF-8 before parsing.
            const auto c = (unsigned char) text[pos];
            if (c == '"')
            {
                ++pos;
                return juce::String::fromUTF8 (out.data(), (int) out.size());
            }
            // A raw zero byte also falls under this check.
            if (c < 0x20)
                fail ("a control character inside a string (write it as an escape)");
            if (c != '\\')
            {
                out += (char) c;
                ++pos;
                continue;
            }
            if (++pos >= end)
                fail ("a string without its closing quote");
            const auto escape = text[pos++];
            switch (escape)
            {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                {
                    auto code = hexQuad();
                    if (code >= 0xd800 && code < 0xdc00)
                    {
                        if (! lookingAt ("\\u"))
                            fail ("half of a surrogate pair");
                        pos += 2;
                        const auto low = hexQuad();
                        if (low < 0xdc00 || low >= 0xe000)
                            fail ("half of a surrogate pair");
                        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                    }
                    else if (code >= 0xdc00 && code < 0xe000)
                        fail ("half of a surrogate pair");
                    // An escaped zero is refused, so no string returned holds a zero character.
                    if (code == 0)
                        fail ("a zero character inside a string");
                    appendUtf8 (out, code);
                    break;
                }
                default:
                    // The position is moved back so the error points at the unknown escape letter,
                    // not the byte after it.
                    --pos;
                    fail ("an unknown escape inside a string");
            }
        }
    }

    // The grammar is checked step by step: an optional minus, an integer part without a leading
    // zero ("0" and "0.5" pass, "01" fails), then an optional fraction and an optional exponent,
    // each needing at least one digit. The callers guarantee text[pos] is in range on entry.
    juce::var parseNumber()
    {
        const auto start = pos;
        auto digits = [this]
        {
            const auto from = pos;
            while (pos < end && text[pos] >= '0' && text[pos] <= '9')
                ++pos;
            return pos - from;
        };
        if (text[pos] == '-')
            ++pos;
        const auto firstDigit = pos;
        if (digits() == 0)
            fail ("a number without digits");
        // text[firstDigit] is in range because digits() found at least one digit.
        if (text[firstDigit] == '0' && pos - firstDigit > 1)
            fail ("a number with a leading zero");
        bool whole = true;
        if (pos < end && text[pos] == '.')
        {
            whole = false;
            ++pos;
            if (digits() == 0)
                fail ("a number without digits after its point");
        }
        if (pos < end && (text[pos] == 'e' || text[pos] == 'E'))
        {
            whole = false;
            ++pos;
            if (pos < end && (text[pos] == '+' || text[pos] == '-'))
                ++pos;
            if (digits() == 0)
                fail ("a number without digits in its exponent");
        }

        if (whole)
        {
            int64_t value = 0;
            // An integer too large for int64, such as 9223372036854775808, fails this conversion
            // and falls through to be read as a double.
            if (std::from_chars (text + start, text + pos, value).ec == std::errc())
            {
                if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
                    return (int) value;
                return (juce::int64) value;
            }
        }
        double value = 0.0;
        const auto parsed = std::from_chars (text + start, text + pos, value);
        // A double out of range, such as 1e400, fails here. The error then points at the number's
        // first character.
        if (parsed.ec != std::errc())
        {
            pos = start;
            fail ("a number out of range");
        }
        return value;
    }

    const char* text;
    size_t end, pos = 0;
    int deepest;
};

juce::String placeOf (const char* text, size_t at)
{
    int line = 1, column = 1;
    for (size_t i = 0; i < at; ++i)
    {
        if (text[i] == '\n')
        {
            ++line;
            column = 1;
        }
        else if (((unsigned char) text[i] & 0xc0) != 0x80)   // one column per character, not per byte
            ++column;
    }
    return "line " + juce::String (line) + ", column " + juce::String (column);
}
} // namespace

JsonResult parseStrictJson (const char* text, size_t length, int mostNesting)
{
    // The UTF-8 check comes first, so the parser can copy string bytes without decoding them. On
    // failure, the result holds a void value and the message.
    if (! juce::CharPointer_UTF8::isValidString (text, (int) juce::jmin (length, (size_t) std::numeric_limits<int>::max())))
        return { {}, "not UTF-8 text" };
    Parser parser (text, length, mostNesting);
    try
    {
        return { parser.document(), {} };
    }
    catch (const Failure& failure)
    {
        return { {}, placeOf (text, failure.at) + ": " + failure.message };
    }
}
} // namespace host
