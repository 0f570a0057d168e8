#pragma once

// The hardware-rack widget kit: palette, fonts, skin, painters, look and controls.

#include "ui/ArtBlit.h"
#include "ui/Fonts.h"
#include "ui/Knob.h"
#include "ui/LevelMeter.h"
#include "ui/PaintCache.h"
#include "ui/Palette.h"
#include "ui/Panels.h"
#include "ui/RackSkin.h"
#include "ui/Segmented.h"
#include "ui/Surfaces.h"
#include "ui/VelketLook.h"
