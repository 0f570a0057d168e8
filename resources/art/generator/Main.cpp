/*
 * Pairs each output PNG name with the function that draws it, and main draws, encodes and writes
 * every listed image into the directory named by the first argument. Any further arguments filter
 * by file name; without them every image is written.
 */
#include "Artwork.h"
#include "PngWriter.h"

#include <iostream>

namespace artgen
{
std::vector<Artwork> allArtwork()
{
    return {
        { "bezel.png", drawBezel },
        { "button_down.png", [] { return drawButton (true); } },
        { "button_up.png", [] { return drawButton (false); } },
        { "glass.png", drawGlass },
        { "knob3d.png", drawBronzeKnob },
        { "lamp_glow.png", drawLampGlow },
        { "lamp_off.png", drawLampOff },
        { "meterglow.png", drawMeterGlow },
        { "powder.png", drawPowder },
        { "rack_knob.png", drawRackKnob },
        { "rack_plate.png", drawRackPlate },
        { "recess2.png", drawRecess },
        { "screw.png", drawScrew },
        { "wood2.png", drawWood },
    };
}
} // namespace artgen

// Draws the embedded art into a directory (normally resources/art). Optional
// further arguments pick single files by name.
int main (int argc, char** argv)
{
    // Exit code 2 means bad usage, 1 a failed write and 0 success.
    if (argc < 2)
    {
        std::cerr << "usage: quillet_artgen <output-dir> [file.png ...]\n";
        return 2;
    }

    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dir.createDirectory();
    juce::StringArray only;
    for (int i = 2; i < argc; ++i)
        only.add (argv[i]);

    for (const auto& artwork : artgen::allArtwork())
    {
        // Names must match exactly; a name on the command line that matches no entry is skipped
        // without a message.
        if (! only.isEmpty() && ! only.contains (artwork.fileName))
            continue;
        const auto png = artgen::encodePng (artwork.draw());
        const auto file = dir.getChildFile (artwork.fileName);
        // The first failed write ends the run, and files written before it stay on disk.
        if (! file.replaceWithData (png.getData(), png.getSize()))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << artwork.fileName << " " << png.getSize() << " bytes\n";
    }
    return 0;
}
