#pragma once

#include "Raster.h"

#include <juce_core/juce_core.h>

namespace artgen
{
// A minimal PNG: 8-bit RGB or RGBA, not interlaced, and only the IHDR, IDAT
// and IEND chunks (no gamma, sBIT or text chunks that JUCE's writer adds).
juce::MemoryBlock encodePng (const Canvas& canvas);
} // namespace artgen
