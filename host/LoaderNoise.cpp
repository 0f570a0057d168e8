/*
 * Flushes stderr, then points descriptor 2 at an anonymous temporary file while keeping a
 * duplicate of the original. release restores the original, counts the held lines (a last line
 * without a newline counts too) and closes the file. Repeated calls just return the count.
 */
#include "LoaderNoise.h"

#include <unistd.h>

namespace host
{
LoaderNoise::LoaderNoise()
{
    std::fflush (stderr);
    held = std::tmpfile();
    savedStderr = held != nullptr ? dup (STDERR_FILENO) : -1;
    if (savedStderr >= 0)
        dup2 (fileno (held), STDERR_FILENO);
}

LoaderNoise::~LoaderNoise()
{
    release();
}

int LoaderNoise::release()
{
    if (savedStderr >= 0)
    {
        std::fflush (stderr);
        dup2 (savedStderr, STDERR_FILENO);
        close (savedStderr);
        savedStderr = -1;

        std::rewind (held);
        for (int c = std::fgetc (held), last = '\n'; ; last = c, c = std::fgetc (held))
        {
            if (c == EOF)
            {
                lines += last != '\n' ? 1 : 0;
                break;
            }
            lines += c == '\n' ? 1 : 0;
        }
    }
    if (held != nullptr)
        std::fclose (held);
    held = nullptr;
    return lines;
}
} // namespace host
