#pragma once

#include <juce_core/juce_core.h>

namespace host
{
// Reads JSON text strictly: one value and nothing after it but white space,
// no trailing commas, no key twice in one object, no comments, valid UTF-8,
// strings without control characters or zero characters, at most
// `mostNesting` levels of arrays and objects. Numbers read as int (or int64
// when they need it) without a fraction or exponent, else as double.
// Objects keep their keys in order.
struct JsonResult
{
    juce::var value;
    juce::String error;   // "line 3, column 14: ..."; empty when the text was read
};

JsonResult parseStrictJson (const char* text, size_t length, int mostNesting);
} // namespace host
