/*
 * Holds the single process-wide skin as a function-local static and picks plate inks from it or
 * the palette.
 */
#include "ui/RackSkin.h"

#include "ui/Palette.h"

namespace ui
{
RackSkin& rackSkin()
{
    static RackSkin skin;
    return skin;
}

juce::Colour plateInk() { return rackSkin().enabled ? rackSkin().ink : colours::text; }

juce::Colour plateInkDim() { return rackSkin().enabled ? rackSkin().inkDim : colours::dim; }
} // namespace ui
