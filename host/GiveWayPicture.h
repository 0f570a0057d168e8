#pragma once

#include "Report.h"

#include <juce_graphics/juce_graphics.h>

namespace host
{
// One lane per track (by rank): where it sounds, and how deep it gives way
// over time, drawn downward like the dip it is.
juce::Image drawGiveWay (const RenderReport& report);
} // namespace host
