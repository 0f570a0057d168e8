/*
 * Turns one value a session gives a plug-in parameter into a checked ParameterSetting. readSetting
 * finds the parameter by id, learns whether it is a list of named choices, and then maps the value
 * to a choice index or parses it as a number, throwing for unknown ids and unmatched choices.
 * normalised() later gives the 0..1 value to set, using the plug-in's own text conversion for
 * numbers. allowedText builds the "it takes …" part of error messages.
 */
#include "ParameterSetting.h"

#include "HostError.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace host
{
namespace
{
// A discrete parameter with more steps than this is read as a number instead of a list of choices.
constexpr int kMostChoices = 64;
constexpr int kLongestValueText = 64;   // a value's text is a few words; longer ones are not read at all

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& copy, const juce::String& id)
{
    // A hosted VST3 names its parameters by number: JUCE's wrapper derives
    // the number from the id's hash (top bit cleared). A hosted LV2 names
    // them by URI, the plug-in's URI, a colon and the id.
    const auto hashed = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
    for (auto* parameter : copy.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
        {
            const auto own = withId->getParameterID();
            // The LV2 form matches an id like "…://…:gain" for "gain"; requiring "://" keeps a
            // plain id ending in ":gain" from matching.
            if (own == id || own == hashed || (own.endsWith (":" + id) && own.contains ("://")))
                return parameter;
        }
    return nullptr;
}

// A choice's names as the copy shows them. JUCE 7.0.5's LV2 build reports
// them against the wrong scale, so names that repeat give way to numbers.
juce::StringArray choicesOf (juce::AudioProcessorParameter& parameter)
{
    const auto steps = parameter.getNumSteps();
    if (! parameter.isDiscrete() || steps < 2 || steps > kMostChoices)
        return {};
    juce::StringArray names;
    // Step i sits at i/(steps−1) of the range; with 3 steps the names are read at 0, 0.5 and 1.
    for (int i = 0; i < steps; ++i)
        names.add (parameter.getText ((float) i / (float) (steps - 1), 64).trim());
    juce::StringArray distinct (names);
    distinct.removeDuplicates (true);
    if (distinct.size() == names.size())
        return names;
    names.clear();
    // Fallback names run from "1" to the step count, so with 4 steps a session writes 1 to 4.
    for (int i = 1; i <= steps; ++i)
        names.add (juce::String (i));
    return names;
}

bool isSwitch (const juce::StringArray& choices)
{
    // The order matters: "On, Off" is an ordinary two-name choice, not a switch.
    return choices.size() == 2 && choices[0].equalsIgnoreCase ("off") && choices[1].equalsIgnoreCase ("on");
}

int choiceFor (const juce::StringArray& choices, const juce::var& value)
{
    if (isSwitch (choices))
    {
        if (value.isBool())
            return (bool) value ? 1 : 0;
        if (value.isString())
        {
            const auto text = value.toString().trim().toLowerCase();
            for (auto word : { "false", "no", "0" })
                if (text == word)
                    return 0;
            for (auto word : { "true", "yes", "1" })
                if (text == word)
                    return 1;
        }
    }
    // A bool fits only a switch. A number on a switch is looked up among its names and finds none,
    // since "off" and "on" are not numbers.
    if (value.isBool())
        return -1;
    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        const auto number = (double) value;
        // Only whole numbers are looked up, so 6 finds the choice "6" and 6.5 none; the bound
        // keeps the int64 cast in range.
        return number == std::floor (number) && std::abs (number) < 1.0e9
                   ? choices.indexOf (juce::String ((juce::int64) number), true)
                   : -1;
    }
    // Names are matched ignoring case and surrounding spaces.
    return value.isString() ? choices.indexOf (value.toString().trim(), true) : -1;
}

juce::String squeezed (const juce::String& text)
{
    // "  8   dB" becomes "8 db", so text and unit compare without regard to case or spacing.
    auto words = juce::StringArray::fromTokens (text.toLowerCase(), " \t", "");
    words.removeEmptyStrings();
    return words.joinIntoString (" ");
}

// A number at the very start of the text and where it ends.
std::optional<std::pair<double, size_t>> leadingNumber (const std::string& text)
{
    if (text.empty() || text.find_first_of ("+-.0123456789") != 0)
        return std::nullopt;
    char* end = nullptr;
    const auto value = std::strtod (text.c_str(), &end);
    const auto length = (size_t) (end - text.c_str());
    // strtod also reads "inf", "nan" and hex forms; allowing only digits, signs, dots and 'e' in
    // the consumed part refuses them. The text is already lowercase, so 'E' needs no place.
    if (length == 0 || ! std::isfinite (value) || text.substr (0, length).find_first_not_of ("+-.0123456789e") != std::string::npos)
        return std::nullopt;
    return std::make_pair (value, length);
}

// Every number in the text; one followed by "k" also stands for a thousand
// times itself ("14.0 kHz").
std::vector<double> numbersIn (const std::string& text)
{
    std::vector<double> found;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Starting right after a digit or dot would reread the tail of a number, such as "5" from
        // "2.5".
        if (i > 0 && (std::isdigit ((unsigned char) text[i - 1]) || text[i - 1] == '.'))
            continue;
        if (auto number = leadingNumber (text.substr (i)))
        {
            found.push_back (number->first);
            const auto rest = text.substr (i + number->second);
            // In "14.0 khz" both 14 and 14000 become candidates.
            if (rest.rfind ("k", 0) == 0 || rest.rfind (" k", 0) == 0)
                found.push_back (number->first * 1000.0);
            // Together with the loop's increment, this moves i just past the number.
            i += number->second - 1;
        }
    }
    return found;
}

// A number, a number with the parameter's unit (or a thousand of it), or the
// plug-in's own text for a value.
std::optional<double> numberFromText (juce::AudioProcessorParameter& parameter, const juce::String& written)
{
    // Longer texts return no number, and readSetting leaves the setting without one.
    if (written.length() > kLongestValueText)
        return std::nullopt;
    const auto text = squeezed (written);
    const auto bytes = text.toStdString();
    const auto unit = squeezed (parameter.getLabel());

    if (auto leading = leadingNumber (bytes))
    {
        const auto rest = squeezed (juce::String::fromUTF8 (bytes.c_str() + leading->second));
        if (rest.isEmpty() || (unit.isNotEmpty() && rest == unit))
            return leading->first;
        // With unit "hz", "14 khz" leaves rest "khz" and gives 14000.
        if (unit.isNotEmpty() && (rest == "k" + unit || rest == "k " + unit))
            return leading->first * 1000.0;
    }

    for (auto candidate : numbersIn (bytes))
    {
        // Each candidate goes through the plug-in's text and back: for "up to 8.0 db", 8 is
        // accepted if the plug-in shows that value as "up to 8.0 dB".
        const auto shown = parameter.getText (parameter.getValueForText (juce::String (candidate, 6)), 128);
        if (squeezed (shown) == text)
            return candidate;
    }
    return std::nullopt;
}

juce::String numberText (double value)
{
    // Three decimals with the trailing zeros and dot cut: 2.5 prints as "2.5" and 8 as "8".
    auto text = juce::String (value, 3);
    text = text.trimCharactersAtEnd ("0");
    return text.trimCharactersAtEnd (".");
}
} // namespace

float ParameterSetting::normalised() const
{
    // Choice 2 of 5 gives 0.5, matching the positions choicesOf read the names at.
    if (isChoice())
        return (float) choice / (float) (choices.size() - 1);
    // The plug-in converts the number from six-decimal text; a setting without a number gives 0.
    return number.has_value() ? parameter->getValueForText (juce::String (*number, 6)) : 0.0f;
}

juce::String ParameterSetting::writtenText() const
{
    // Written on one line, a string keeps its quotes so that messages show exactly what was given.
    return juce::JSON::toString (written, true);
}

ParameterSetting readSetting (juce::AudioPluginInstance& copy, const juce::String& track,
                              const juce::String& id, const juce::var& value)
{
    ParameterSetting setting;
    setting.id = id;
    setting.written = value;
    setting.parameter = findParameter (copy, id);
    if (setting.parameter == nullptr)
        throw HostError ("track \"" + track + "\": unknown parameter id \"" + id + "\"");

    setting.choices = choicesOf (*setting.parameter);
    if (setting.isChoice())
    {
        setting.choice = choiceFor (setting.choices, value);
        if (setting.choice < 0)
            throw HostError ("track \"" + track + "\": parameter \"" + id + "\" cannot be " + setting.writtenText()
                             + ": it takes " + allowedText (setting));
    }
    else if (value.isInt() || value.isInt64() || value.isDouble())
    {
        setting.number = (double) value;
    }
    else if (value.isString())
    {
        // Text that names no number is not refused here; the setting just stays without a number.
        setting.number = numberFromText (*setting.parameter, value.toString());
    }
    return setting;
}

juce::String allowedText (const ParameterSetting& setting, double low, double high)
{
    if (isSwitch (setting.choices))
        return "true or false";
    if (setting.isChoice())
        return "one of " + setting.choices.joinIntoString (", ");
    const auto unit = setting.parameter->getLabel().trim();
    // The range bounds default to 0 and are shown only for number parameters; choices and switches
    // list their names.
    return "a number from " + numberText (low) + " to " + numberText (high) + (unit.isNotEmpty() ? " " + unit : juce::String());
}
} // namespace host
