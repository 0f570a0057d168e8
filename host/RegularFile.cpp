/*
 * Opens an input only after stat shows a regular file, opens it without blocking, then checks the
 * opened descriptor again with fstat and takes the size from it. The descriptor stays open for the
 * object's life. readAll and stream both read through a DescriptorStream, which holds its own
 * duplicate of the descriptor and reads by position, so no reader moves a shared file offset.
 */
#include "RegularFile.h"

#include "HostError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host
{
namespace
{
// Words that follow "is" in a message, for a mode stat reported as not a regular file.
juce::String kindOf (mode_t mode)
{
    if (S_ISDIR (mode))
        return "a folder";
    if (S_ISFIFO (mode))
        return "a FIFO (named pipe)";
    if (S_ISCHR (mode) || S_ISBLK (mode))
        return "a device";
    if (S_ISSOCK (mode))
        return "a socket";
    return "not a regular file";
}

// Reads at a position of its own, so several streams over one file would not disturb each other.
class DescriptorStream : public juce::InputStream
{
public:
    // The dup gives the stream a descriptor it closes itself, so the stream stays usable after the
    // RegularFile closes its own; if dup fails, descriptor is -1 and every read returns 0.
    DescriptorStream (int fd, int64_t size) : descriptor (dup (fd)), length (size) {}
    ~DescriptorStream() override
    {
        if (descriptor >= 0)
            close (descriptor);
    }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64) 0, (juce::int64) length, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        auto* out = static_cast<char*> (destination);
        int got = 0;
        while (descriptor >= 0 && got < maxBytes && position < length)
        {
            // pread reads at position without moving any offset, asking for no more than is left
            // of both the request and the length.
            const auto count = pread (descriptor, out + got, (size_t) juce::jmin ((juce::int64) (maxBytes - got), length - position), position);
            // A read interrupted by a signal is retried; an error or end of file ends the loop
            // with what was got so far.
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            got += (int) count;
            position += count;
        }
        return got;
    }

private:
    int descriptor;
    juce::int64 length, position = 0;
};
} // namespace

juce::String mebibytes (int64_t bytes)
{
    // Whole mebibytes, truncated: 4 << 20 gives "4 MiB", and one byte under 5 MiB also gives "4
    // MiB".
    return juce::String (bytes >> 20) + " MiB";
}

RegularFile::RegularFile (const juce::File& fileToOpen, const juce::String& whatItIs) : file (fileToOpen), what (whatItIs)
{
    const auto path = file.getFullPathName();
    struct stat info {};
    if (stat (path.toRawUTF8(), &info) != 0)
    {
        // A missing path, or a path through something that is not a folder, counts as not found;
        // any other failure reports the system's reason.
        if (errno == ENOENT || errno == ENOTDIR)
            throw HostError (what + " not found: " + path);
        throw HostError (subject() + " cannot be read: " + juce::String (std::strerror (errno)));
    }
    if (! S_ISREG (info.st_mode))
        throw HostError (subject() + " is " + kindOf (info.st_mode) + ", not a regular file");

    // Non-blocking, in case the path was swapped for a FIFO since the check.
    descriptor = open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        throw HostError (subject() + " cannot be read: " + juce::String (std::strerror (errno)));
    if (fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        close (descriptor);
        throw HostError (subject() + " is " + kindOf (info.st_mode) + ", not a regular file");
    }
    bytes = (int64_t) info.st_size;
}

RegularFile::~RegularFile()
{
    if (descriptor >= 0)
        close (descriptor);
}

juce::String RegularFile::subject() const
{
    return what + " " + file.getFullPathName();
}

juce::MemoryBlock RegularFile::readAll (int64_t limit) const
{
    if (bytes > limit)
        throw HostError (subject() + " is " + juce::String (bytes) + " bytes; it may hold at most " + mebibytes (limit));

    // One byte more than the size, to see a file that changes while it is read.
    juce::MemoryBlock data ((size_t) bytes + 1);
    // A length of bytes + 1 lets the read take one byte beyond the stat size: a 100-byte file that
    // grew returns 101 and one that shrank to 90 returns 90, so only exactly 100 passes.
    DescriptorStream whole (descriptor, bytes + 1);
    if (whole.read (data.getData(), (int) data.getSize()) != (int) bytes)
        throw HostError (subject() + " changed while it was read");
    data.setSize ((size_t) bytes);
    return data;
}

std::unique_ptr<juce::InputStream> RegularFile::stream() const
{
    return std::make_unique<DescriptorStream> (descriptor, bytes);
}
} // namespace host
