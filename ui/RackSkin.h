#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// The one process-wide skin. Every editor writes the same values into it when
// it opens; the painters read it when they paint.
struct RackSkin
{
    bool enabled = false;                            // plate inks, rails, rack knob art
    bool lightPlate = false;                         // white emboss, lighter shading and rims
    juce::Colour ink { 0xffeee2c9 };
    juce::Colour inkDim { 0xffa69a87 };
    juce::Colour nameInk { 0xff6ec8ff };
    juce::Colour ledColour { 0xffff4a2a };
    juce::Colour pointerColour { 0xfff2ebdc };
    juce::Image plate;                               // null: the rack_plate art
    int handleStyle = 0;                             // <= 0 none, 1 light metal, other dark metal
    bool headerLamp = false;
    juce::Colour headerLampColour { 0xffff3b2a };
};

RackSkin& rackSkin();

// Text ink on plates: the skin's inks while it is on, else the palette's.
juce::Colour plateInk();
juce::Colour plateInkDim();
} // namespace ui
