// The session reader's JSON: exactly the standard, nothing a lenient parser lets by.

#include "host/StrictJson.h"

#include <gtest/gtest.h>

namespace
{
// Passes the text with its length, so an embedded zero byte stays part of the input; the default
// limit of 32 covers the reading tests, while the refused cases pass 3.
host::JsonResult parse (const std::string& text, int nesting = 32)
{
    return host::parseStrictJson (text.data(), text.size(), nesting);
}

// One refused input: `what` names the case and becomes the test's name, and `error` is a piece of
// text that the parser's message must contain.
struct Refused
{
    const char* what;
    std::string text;
    const char* error;
};

const Refused kRefused[] = {
    { "empty text", "", "line 1, column 1: the text ends where a value belongs" },
    { "key twice", "{\"a\": 1,\n \"a\": 2}", "line 2, column 2: the key \"a\" appears twice in one object" },
    { "key twice deeper down", "[{\"b\": {\"a\": 1, \"a\": 1}}]", "the key \"a\" appears twice" },
    { "second value", "{} {}", "line 1, column 4: text after the end of the JSON value" },
    { "stray character after", "[1]x", "text after the end" },
    { "comma before a brace", "{\"a\": 1,}", "a comma before the closing brace" },
    { "comma before a bracket", "[1, 2,]", "a comma before the closing bracket" },
    { "comma alone", "[,]", "unexpected character where a value belongs" },
    { "key without quotes", "{a: 1}", "a key in double quotes expected" },
    { "single quotes", "['a']", "unexpected character where a value belongs" },
    { "comment", "[1 /* one */]", "a comma or closing bracket expected" },
    { "leading zero", "[01]", "a number with a leading zero" },
    { "bare point", "[1.]", "without digits after its point" },
    { "plus sign", "[+1]", "unexpected character" },
    { "not a number", "[NaN]", "unexpected character" },
    { "huge exponent", "[1e999]", "a number out of range" },
    { "tab inside a string", "[\"a\tb\"]", "a control character inside a string" },
    { "unknown escape", "[\"\\x41\"]", "an unknown escape" },
    { "short unicode escape", "[\"\\u12\"]", "\\u needs four hex digits" },
    { "lone high surrogate", "[\"\\ud83d\"]", "half of a surrogate pair" },
    { "lone low surrogate", "[\"\\ude00\"]", "half of a surrogate pair" },
    { "zero character", "[\"a\\u0000b\"]", "a zero character inside a string" },
    { "zero byte", std::string ("[1,\0 2]", 7), "unexpected character" },
    { "unclosed string", "[\"abc", "a string without its closing quote" },
    { "unclosed array", "[1, 2", "a comma or closing bracket expected" },
    { "invalid utf8", "[\"\xc3\x28\"]", "not UTF-8 text" },
    { "too deep", "[[[[1]]]]", "nested too deeply" },
};

// Holds no state. Each kRefused entry becomes its own test through GetParam.
class StrictJsonRefuses : public ::testing::TestWithParam<Refused> {};
} // namespace

TEST_P (StrictJsonRefuses, WithThePlaceAndTheReason)
{
    const auto& bad = GetParam();
    // Every refused case is read with a nesting limit of 3, so "[[[[1]]]]", with four arrays, is
    // the only case refused for depth.
    const auto result = parse (bad.text, 3);
    // A refusal must carry a reason and also leave the value void, so that no partly read value
    // reaches the caller.
    EXPECT_TRUE (result.error.contains (bad.error)) << bad.what << ": " << result.error;
    EXPECT_TRUE (result.value.isVoid()) << bad.what;
}

// gtest accepts only letters, digits and underscores in a parameter name. The generator therefore
// keeps lowercase letters, digits and spaces, then turns each space into an underscore: "key twice
// deeper down" becomes key_twice_deeper_down.
INSTANTIATE_TEST_SUITE_P (Cases, StrictJsonRefuses, ::testing::ValuesIn (kRefused),
                          [] (const auto& testCase)
                          { return juce::String (testCase.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 ").replaceCharacter (' ', '_').toStdString(); });

TEST (StrictJson, ReadsValuesWithTheirTypesAndKeepsKeyOrder)
{
    // The text opens with a UTF-8 byte order mark and ends with whitespace that includes CR LF;
    // both must be let through around the object.
    const auto result = parse ("\xef\xbb\xbf { \"int\": -12, \"big\": 4294967296, \"real\": 2.5e-1, \"yes\": true, \"no\": false, \"none\": null,\n"
                               "  \"text\": \"a\\\"b\\\\c\\/\\n\\u00e9\\ud83d\\ude00\", \"list\": [1, [], {}], \"zero\": -0 } \r\n");
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto& v = result.value;
    EXPECT_TRUE (v["int"].isInt());
    EXPECT_EQ ((int) v["int"], -12);
    // 4294967296 is 2^32, one past the 32-bit range, so it has to come back as an int64 rather
    // than an int. The small -12 must stay an int.
    EXPECT_TRUE (v["big"].isInt64());
    EXPECT_EQ ((juce::int64) v["big"], (juce::int64) 4294967296LL);
    EXPECT_TRUE (v["real"].isDouble());
    EXPECT_DOUBLE_EQ ((double) v["real"], 0.25);
    EXPECT_TRUE (v["yes"].isBool() && (bool) v["yes"]);
    EXPECT_TRUE (v["no"].isBool() && ! (bool) v["no"]);
    EXPECT_TRUE (v["none"].isVoid() && v.hasProperty ("none"));
    EXPECT_EQ (v["text"].toString(), juce::String (juce::CharPointer_UTF8 ("a\"b\\c/\n\xc3\xa9\xf0\x9f\x98\x80")));
    EXPECT_EQ (v["list"].size(), 3);
    EXPECT_TRUE (v["list"][2].isObject());

    juce::StringArray keys;
    // The properties are walked in their stored order, so a reader that reorders keys fails the
    // comparison, down to "zero" (-0) at the end.
    for (auto& property : v.getDynamicObject()->getProperties())
        keys.add (property.name.toString());
    EXPECT_EQ (keys, juce::StringArray ({ "int", "big", "real", "yes", "no", "none", "text", "list", "zero" }));
}

TEST (StrictJson, NestingUpToTheLimitIsRead)
{
    // The limit counts open arrays: "[[[1]]]" has three and passes at limit 3, while a fourth
    // level is refused.
    EXPECT_TRUE (parse ("[[[1]]]", 3).error.isEmpty());
    EXPECT_TRUE (parse ("[[[[1]]]]", 3).error.contains ("nested too deeply"));
    // The input is 100000 open brackets with no closers. The depth error has to be reported here,
    // not an unclosed-array error at the end of the text.
    EXPECT_TRUE (parse (std::string (100000, '['), 32).error.contains ("nested too deeply"));
}
