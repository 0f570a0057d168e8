/*
 * Reads a session file into a Session and refuses anything it does not expect. readSession reads
 * the file with a size cap and parses it with the strict JSON reader. It then checks the top-level
 * keys and fills in defaults for the optional settings. Each entry of "tracks" goes through
 * readTrack, and track names are compared as they are read. Every problem throws a HostError that
 * starts with the session's file name, and track problems also give the track's number counting
 * from one, so the first problem found is the one reported.
 */
#include "Session.h"

#include "HostError.h"
#include "RegularFile.h"
#include "StrictJson.h"

#include <cmath>

namespace host
{
namespace
{
constexpr int kMostNesting = 32;                    // a session nests three deep
constexpr int64_t kMostSessionBytes = 16 << 20;     // a session of 64 tracks is a few kilobytes

// JUCE's getChildFile keeps an absolute path as it is and joins a relative one onto the session
// file's folder, so "audio/kick.wav" is read from beside the session.
juce::File resolve (const juce::File& sessionFile, const juce::String& path)
{
    return sessionFile.getParentDirectory().getChildFile (path);
}

// An object of keys and values: JUCE's var also counts arrays as objects.
bool isJsonObject (const juce::var& value)
{
    return value.isObject() && ! value.isArray() && value.getDynamicObject() != nullptr;
}

// Unknown keys are refused so that a typo does not silently fall back to a default.
void checkKeys (const juce::var& object, const juce::StringArray& allowed, const juce::String& where)
{
    for (auto& property : object.getDynamicObject()->getProperties())
        if (! allowed.contains (property.name.toString()))
            throw HostError (where + ": unknown key \"" + property.name.toString() + "\"");
}

// A missing key reads as a void var, which is not a string, so it fails the same way as a wrong
// type or "".
juce::String requireString (const juce::var& object, const char* key, const juce::String& where)
{
    auto value = object[key];
    if (! value.isString() || value.toString().isEmpty())
        throw HostError (where + ": \"" + key + "\" must be a non-empty string");
    return value.toString();
}

// The value is compared as a double before the cast to int, so a huge value such as 1e12 is
// refused instead of wrapping. A whole double like 512.0 is accepted as 512, while 512.5 or "512"
// throws.
int optionalInt (const juce::var& object, const char* key, int fallback, int low, int high, const juce::String& where)
{
    if (! object.hasProperty (key))
        return fallback;
    auto value = object[key];
    if (! (value.isInt() || value.isInt64() || value.isDouble()) || (double) value != std::floor ((double) value)
        || (double) value < low || (double) value > high)
        throw HostError (where + ": \"" + key + "\" must be a whole number from " + juce::String (low) + " to " + juce::String (high));
    return (int) value;
}

TrackSpec readTrack (const juce::File& sessionFile, const juce::var& track, int index)
{
    // A track at index 0 is reported as "track 1".
    const auto where = sessionFile.getFileName() + ": track " + juce::String (index + 1);
    if (! isJsonObject (track))
        throw HostError (where + " is not an object");
    checkKeys (track, { "name", "file", "preset", "params", "state" }, where);

    TrackSpec setup;
    setup.name = requireString (track, "name", where);
    // Every code point below 0x20 and DEL (0x7f) is refused, so tabs and line breaks cannot appear
    // in a name.
    for (auto p = setup.name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            throw HostError (where + ": \"name\" must be one line of text, without control characters");
    setup.audioFile = resolve (sessionFile, requireString (track, "file", where));
    if (track.hasProperty ("state"))
        setup.stateFile = resolve (sessionFile, requireString (track, "state", where));
    if (track.hasProperty ("preset"))
        setup.preset = requireString (track, "preset", where);

    if (track.hasProperty ("params"))
    {
        auto params = track["params"];
        if (! isJsonObject (params))
            throw HostError (where + ": \"params\" must be an object of parameter id and value");
        // Values are pushed in the object's key order, which the strict parser keeps, so the
        // parameters are later applied in the order they are written.
        for (auto& property : params.getDynamicObject()->getProperties())
        {
            // Null, arrays and nested objects are refused, so every stored value is a scalar.
            if (! (property.value.isString() || property.value.isBool() || property.value.isInt()
                   || property.value.isInt64() || property.value.isDouble()))
                throw HostError (where + ": parameter \"" + property.name.toString() + "\" needs a number, bool or text");
            setup.params.emplace_back (property.name.toString(), property.value);
        }
    }
    return setup;
}
} // namespace

Session readSession (const juce::File& sessionFile)
{
    const auto where = sessionFile.getFileName();
    // The whole file is read into memory, up to kMostSessionBytes, before parsing starts.
    const auto text = RegularFile (sessionFile, "session file").readAll (kMostSessionBytes);
    const auto parsed = parseStrictJson (static_cast<const char*> (text.getData()), text.getSize(), kMostNesting);
    if (parsed.error.isNotEmpty())
        throw HostError (where + ": malformed JSON: " + parsed.error);
    const auto& root = parsed.value;
    if (! isJsonObject (root))
        throw HostError (where + ": the session must be a JSON object");
    checkKeys (root, { "plugin", "blockSize", "varyBlockSize", "audioThreads", "output", "tracks" }, where);

    Session session;
    session.file = sessionFile;
    if (root.hasProperty ("plugin"))
    {
        auto plugin = requireString (root, "plugin", where);
        // An LV2 URI is kept word for word. Anything else is treated as a path and stored as an
        // absolute path, so it no longer depends on the working folder. A missing "plugin" leaves
        // the field empty.
        session.plugin = isPluginUri (plugin) ? plugin : resolve (sessionFile, plugin).getFullPathName();
    }
    session.blockSize = optionalInt (root, "blockSize", 512, 1, 16384, where);
    session.audioThreads = optionalInt (root, "audioThreads", 1, 1, 64, where);
    if (root.hasProperty ("varyBlockSize"))
    {
        if (! root["varyBlockSize"].isBool())
            throw HostError (where + ": \"varyBlockSize\" must be true or false");
        session.varyBlockSize = (bool) root["varyBlockSize"];
    }
    // With no "output" key, the output goes to an "out" folder beside the session file.
    session.outputFolder = resolve (sessionFile, root.hasProperty ("output") ? requireString (root, "output", where) : "out");

    auto tracks = root["tracks"];
    if (! tracks.isArray() || tracks.size() == 0)
        throw HostError (where + ": \"tracks\" must be a non-empty array");
    juce::StringArray names;
    // Each track is fully checked before its name is compared. The check is case-sensitive, so
    // "Bass" and "bass" can both be used.
    for (int i = 0; i < tracks.size(); ++i)
    {
        session.tracks.push_back (readTrack (sessionFile, tracks[i], i));
        if (names.contains (session.tracks.back().name))
            throw HostError (where + ": two tracks are named \"" + session.tracks.back().name + "\"");
        names.add (session.tracks.back().name);
    }
    return session;
}
} // namespace host
