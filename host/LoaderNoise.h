#pragma once

#include <cstdio>

namespace host
{
// While alive, whatever the process writes to stderr goes to a scratch file
// instead: plug-in loaders warn there about every other bundle they find
// (lilv prints hundreds of lines when other LV2 plug-ins are installed).
// The host's own messages are printed after it is gone.
class LoaderNoise
{
public:
    LoaderNoise();
    ~LoaderNoise();

    // Puts stderr back and counts the lines that were held back.
    int release();

private:
    std::FILE* held = nullptr;
    int savedStderr = -1;
    int lines = 0;
};
} // namespace host
