/*
 * Stages every output of a render in a hidden sibling folder named after the output folder and
 * this process's id, then publishes it with commit(). The constructor resolves a linked folder,
 * records the missing parent folders, deletes staging folders of dead runs, and makes and locks
 * its own. The write methods write only inside that staging folder, through fileFor(). commit()
 * either renames the staging folder into place when no output folder exists, or hard-links the
 * folder's foreign entries into it and exchanges the two. The destructor then deletes whatever the
 * staging path holds and, without a commit, removes the empty parents it made.
 */
#include "OutputFiles.h"

#include "HostError.h"
#include "WavFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host
{
namespace
{
// The names checkFolder, isRenderEntry and commit treat as the render's own; commit drops these
// from the old folder and keeps everything else.
const juce::StringArray kOwnEntries { "tracks", "states", "mix.wav", "report.json", "give-way.png" };

// An entry of the render's that holds only what a render writes there.
bool holdsOnlyOwnFiles (const juce::File& entry)
{
    const auto name = entry.getFileName();
    // "tracks" may hold only .wav files and "states" only .state files, one level deep; any
    // subfolder or other file counts as foreign.
    if (name == "tracks" || name == "states")
    {
        if (! entry.isDirectory())
            return false;
        for (auto& child : entry.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            if (child.isDirectory() || ! child.hasFileExtension (name == "tracks" ? "wav" : "state"))
                return false;
        return true;
    }
    // Any other own name must be a plain file; a folder named "mix.wav", for instance, is foreign.
    return entry.existsAsFile();
}

bool isDigits (const juce::String& text)
{
    // An empty text is refused, so ".out..partial" names no run.
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

// The staging folder of another run into the same folder, whether this
// host's or an earlier one's: ".NAME.PID.partial" or ".NAME.PID.old".
std::optional<pid_t> runOfStagingName (const juce::String& name, const juce::String& folderName)
{
    // With folder "out", the entry ".out.1234.partial" leaves rest "1234.partial"; dropping the 8
    // characters of ".partial" gives "1234", the run's id.
    const auto prefix = "." + folderName + ".";
    if (! name.startsWith (prefix))
        return std::nullopt;
    const auto rest = name.substring (prefix.length());
    for (juce::String suffix : { ".partial", ".old" })
    {
        const auto pid = rest.dropLastCharacters (suffix.length());
        // Nine digits at most keep getIntValue within int range.
        if (rest.endsWith (suffix) && isDigits (pid) && pid.length() <= 9)
            return (pid_t) pid.getIntValue();
    }
    return std::nullopt;
}

bool processIsAlive (pid_t pid)
{
    // The pid > 0 test keeps kill() from signalling a process group. EPERM means the process
    // exists but belongs to another user, so it still counts as alive.
    return pid > 0 && (kill (pid, 0) == 0 || errno == EPERM);
}

// A running host holds a lock on its staging folder for its whole life.
bool isLockedByARun (const juce::File& staging)
{
    const auto fd = open (staging.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // Only EWOULDBLOCK means another holder. If the lock is won here, it is dropped again by
    // close(), and a folder that cannot be opened counts as unlocked.
    const auto locked = flock (fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close (fd);
    return locked;
}

// Hard links (copies where a link cannot be made) of an entry and all it
// holds, so an entry of another tool moves over with the folder at no cost.
bool carryOver (const juce::File& from, const juce::File& to)
{
    const auto source = from.getFullPathName(), target = to.getFullPathName();
    struct stat info {};
    // lstat does not follow links, so a link inside a foreign entry is linked itself rather than
    // the place it points to.
    if (lstat (source.toRawUTF8(), &info) != 0)
        return false;
    // Only regular files fall back to a copy; any other non-folder entry whose link fails makes
    // the carry fail.
    if (! S_ISDIR (info.st_mode))
        return link (source.toRawUTF8(), target.toRawUTF8()) == 0 || (S_ISREG (info.st_mode) && from.copyFileTo (to));

    // A folder cannot be hard-linked, so it is made afresh with the same permission bits and
    // filled entry by entry.
    if (mkdir (target.toRawUTF8(), info.st_mode & 07777) != 0)
        return false;
    auto* listing = opendir (source.toRawUTF8());
    if (listing == nullptr)
        return false;
    bool ok = true;
    while (auto* entry = readdir (listing))
    {
        const juce::String name (juce::CharPointer_UTF8 (entry->d_name));
        // A failing child marks the whole carry failed but the rest are still tried, and commit
        // throws on the result.
        if (name != "." && name != ".." && ! carryOver (from.getChildFile (name), to.getChildFile (name)))
            ok = false;
    }
    closedir (listing);
    return ok;
}
} // namespace

void OutputFiles::checkFolder (const juce::File& folder, bool overwrite, const juce::Array<juce::File>& inputs)
{
    const auto where = "output folder " + folder.getFullPathName();
    if (folder.existsAsFile())
        throw HostError (where + " is a file");
    for (auto& name : kOwnEntries)
    {
        const auto entry = folder.getChildFile (name);
        // An input equal to an own entry or inside it would be deleted or replaced by the swap, so
        // this check runs even with overwrite.
        for (auto& input : inputs)
            if (input == entry || input.isAChildOf (entry))
                throw HostError (where + " holds an input of this run where the render writes (" + input.getFullPathName()
                                 + "); choose another one");
        // The message adds "with files" only for "tracks" and "states": folders whose names hold
        // no dot.
        if (! overwrite && entry.exists() && ! holdsOnlyOwnFiles (entry))
            throw HostError (where + " holds " + name + (entry.isDirectory() && ! name.containsChar ('.') ? " with files" : juce::String())
                             + " this host did not write; use another folder or --overwrite to replace it");
    }
}

bool OutputFiles::isRenderEntry (const juce::File& folder, const juce::File& file)
{
    // With folder "out", both "out/mix.wav" and "out/tracks/a.wav" match, while "out/cover.png"
    // does not.
    for (auto& name : kOwnEntries)
        if (file == folder.getChildFile (name) || file.isAChildOf (folder.getChildFile (name)))
            return true;
    return false;
}

OutputFiles::OutputFiles (juce::File folderToWrite) : folder (std::move (folderToWrite))
{
    // A folder reached through a link is replaced where it lies; the link stays.
    if (folder.isSymbolicLink())
        if (auto* real = realpath (folder.getFullPathName().toRawUTF8(), nullptr))
        {
            // With the real path, the staging sibling and the exchange land beside the folder
            // itself, not beside the link.
            folder = juce::File (juce::CharPointer_UTF8 (real));
            std::free (real);
        }
    // commitSteps is at least 1 when it is compared, so an unset variable or a non-number (atoi
    // gives 0) never stops the run.
    if (auto* step = std::getenv ("QUILLET_HOST_KILL_AT_COMMIT_STEP"))
        killAtStep = std::atoi (step);

    // These are collected innermost first, up to the first one that exists; createDirectory below
    // makes them.
    for (auto parent = folder.getParentDirectory(); ! parent.exists(); parent = parent.getParentDirectory())
        createdParents.add (parent);
    // This runs before this run's own staging folder exists, so it cannot remove it.
    removeLeftovers();

    staging = folder.getSiblingFile ("." + folder.getFileName() + "." + juce::String ((int) getpid()) + ".partial");
    // A leftover folder from an earlier process with the same id passes as alive in
    // removeLeftovers, so it is cleared here instead.
    staging.deleteRecursively();
    if (! staging.createDirectory())
        throw HostError ("cannot create " + staging.getFullPathName());
    stagingLock = open (staging.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // This lock is what isLockedByARun sees from other runs; it is held until the destructor
    // closes the descriptor.
    if (stagingLock >= 0)
        flock (stagingLock, LOCK_EX);
}

OutputFiles::~OutputFiles()
{
    staging.deleteRecursively();   // after a commit, the previous outputs
    if (stagingLock >= 0)
        close (stagingLock);
    // After a commit the parents hold the published folder, so they stay.
    if (committed)
        return;
    // Going innermost first lets an outer parent become empty once its inner one is deleted.
    for (auto& parent : createdParents)   // innermost first
        if (parent.isDirectory() && parent.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            parent.deleteFile();
}

void OutputFiles::removeLeftovers() const
{
    const auto parent = folder.getParentDirectory();
    if (! parent.isDirectory())
        return;
    for (auto& entry : parent.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
        const auto run = runOfStagingName (entry.getFileName(), folder.getFileName());
        // A folder is removed only when its run is both gone and unlocked, and a link named like a
        // staging folder is never followed.
        if (run && entry.isDirectory() && ! entry.isSymbolicLink() && ! processIsAlive (*run) && ! isLockedByARun (entry))
            entry.deleteRecursively();
    }
}

void OutputFiles::nextCommitStep()
{
    // With killAtStep 3 and one foreign entry, the carry is step 1, the exchange step 2, and the
    // process dies at step 3, just after the swap.
    if (++commitSteps == killAtStep)
        kill (getpid(), SIGKILL);
}

juce::File OutputFiles::fileFor (const juce::String& relativePath)
{
    auto file = staging.getChildFile (relativePath);
    // A path such as "tracks/a.wav" gets its "tracks" folder inside staging made on demand.
    if (! file.getParentDirectory().createDirectory())
        throw HostError ("cannot create " + file.getParentDirectory().getFullPathName());
    return file;
}

void OutputFiles::writeWav (const juce::String& relativePath, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    auto file = fileFor (relativePath);
    juce::FileOutputStream stream (file);
    // The status check catches write errors that writeFloatWav's result alone does not show.
    if (! stream.openedOk() || ! writeFloatWav (stream, audio, sampleRate) || stream.getStatus().failed())
        throw HostError ("cannot write " + file.getFullPathName());
}

void OutputFiles::writeData (const juce::String& relativePath, const juce::MemoryBlock& data)
{
    auto file = fileFor (relativePath);
    if (! file.replaceWithData (data.getData(), data.getSize()))
        throw HostError ("cannot write " + file.getFullPathName());
}

void OutputFiles::writeText (const juce::String& relativePath, const juce::String& text)
{
    auto file = fileFor (relativePath);
    if (! file.replaceWithText (text))
        throw HostError ("cannot write " + file.getFullPathName());
}

void OutputFiles::writePng (const juce::String& relativePath, const juce::Image& image)
{
    auto file = fileFor (relativePath);
    juce::PNGImageFormat png;
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        throw HostError ("cannot write " + file.getFullPathName());
    // Buffered bytes are written out only on flush, so the status is read afterwards.
    stream.flush();
    if (stream.getStatus().failed())
        throw HostError ("cannot write " + file.getFullPathName());
}

void OutputFiles::commit()
{
    const auto source = staging.getFullPathName(), target = folder.getFullPathName();
    if (! folder.isDirectory())
    {
        nextCommitStep();
        // RENAME_NOREPLACE keeps a folder that appeared since the check from being overwritten.
        // EINVAL means the file system lacks the flag, and a plain rename is used then.
        if (renameat2 (AT_FDCWD, source.toRawUTF8(), AT_FDCWD, target.toRawUTF8(), RENAME_NOREPLACE) != 0
            && ! (errno == EINVAL && rename (source.toRawUTF8(), target.toRawUTF8()) == 0))
            throw HostError ("cannot move the new outputs into " + target + "; nothing was changed");
        // Once moved, the staging path is empty, so the destructor's delete finds nothing.
        committed = true;
        return;
    }

    // The new folder gets everything of the old one that is not the
    // render's own, then the two swap places in one step: a run stopped at
    // any moment leaves the whole old folder or the whole new one.
    for (auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
        // Own entries are skipped so the new ones stand alone; a stale "mix.wav" is not carried
        // over.
        if (kOwnEntries.contains (entry.getFileName()))
            continue;
        nextCommitStep();
        // Hard links share the files' data, so deleting the old folder after the swap leaves the
        // carried files intact.
        if (! carryOver (entry, staging.getChildFile (entry.getFileName())))
            throw HostError ("cannot carry " + entry.getFullPathName() + " over into the new outputs; nothing was changed");
    }
    struct stat info {};
    // Giving the new folder the old one's permission bits keeps the swap from changing who may
    // read it.
    if (stat (target.toRawUTF8(), &info) == 0)
        chmod (source.toRawUTF8(), info.st_mode & 07777);

    nextCommitStep();
    // After the exchange, the staging path holds the previous folder, which the destructor
    // deletes.
    if (renameat2 (AT_FDCWD, source.toRawUTF8(), AT_FDCWD, target.toRawUTF8(), RENAME_EXCHANGE) != 0)
        throw HostError ("cannot swap the new outputs into " + target + " (" + juce::String (std::strerror (errno))
                         + "; the folder's file system must support an atomic exchange); nothing was changed");
    committed = true;
    // A step after the swap lets a kill be proven to leave the new folder whole.
    nextCommitStep();
}
} // namespace host
