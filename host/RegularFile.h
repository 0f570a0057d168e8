#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace host
{
// An input opened so that it cannot stall the run: only a regular file is
// opened (a folder, FIFO, device or socket is refused before any open, so
// nothing waits for a writer or reads forever), the open itself never
// blocks, and the size comes from the opened file.
class RegularFile
{
public:
    // `what` names the input in messages, say "track \"Bass\": audio file".
    // Throws HostError: not found, not a regular file, or cannot be opened.
    RegularFile (const juce::File& file, const juce::String& what);
    ~RegularFile();

    RegularFile (const RegularFile&) = delete;
    RegularFile& operator= (const RegularFile&) = delete;

    int64_t size() const { return bytes; }

    // The whole file; throws HostError when it holds more than `limit` bytes.
    juce::MemoryBlock readAll (int64_t limit) const;

    // A stream over the opened file for readers that take one; it keeps the
    // file open and may outlive this object.
    std::unique_ptr<juce::InputStream> stream() const;

    juce::String subject() const;   // "<what> <path>", to start a message with

private:
    juce::File file;
    juce::String what;
    int descriptor = -1;
    int64_t bytes = 0;
};

// "4 MiB" for a limit in whole mebibytes.
juce::String mebibytes (int64_t bytes);
} // namespace host
