#pragma once

#include "Raster.h"

#include <functional>
#include <vector>

namespace artgen
{
struct Artwork
{
    const char* fileName;
    std::function<Canvas()> draw;
};

// The 14 images in file-name order.
std::vector<Artwork> allArtwork();

// Textures (tiled or stretched surfaces).
Canvas drawPowder();
Canvas drawRackPlate();
Canvas drawWood();

// Plates and overlays (nine-slice frames, sheens).
Canvas drawButton (bool pressed);
Canvas drawRecess();
Canvas drawBezel();
Canvas drawGlass();
Canvas drawMeterGlow();

// Hardware (knobs, screws, lamps).
Canvas drawBronzeKnob();
Canvas drawRackKnob();
Canvas drawScrew();
Canvas drawLampOff();
Canvas drawLampGlow();
} // namespace artgen
