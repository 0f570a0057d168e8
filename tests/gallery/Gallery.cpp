/*
 * Renders a three-panel PNG sheet. For each skin case it sets the shared rack skin and builds a
 * fresh GallerySheet, then draws its snapshot one panel height lower. Afterwards it resets the
 * skin and writes the sheet to the first argument, or to gallery.png in the working directory.
 */
#include "GallerySheet.h"
#include "PngFile.h"

#include "processor/PluginProcessor.h"

namespace
{
struct SkinCase
{
    bool enabled, lightPlate;
    int handleStyle;
    bool headerLamp;
};

void applySkin (const SkinCase& c)
{
    auto& skin = ui::rackSkin();
    skin.enabled = c.enabled;
    skin.lightPlate = c.lightPlate;
    skin.handleStyle = c.handleStyle;
    skin.headerLamp = c.headerLamp;
    // Dark inks on a light plate, light inks on a dark one.
    if (c.lightPlate)
    {
        skin.ink = juce::Colour (0xff1e1d1b);
        skin.inkDim = juce::Colour (0xff4a4640);
        skin.nameInk = juce::Colour (0xff1d5f9a);
    }
    else
    {
        skin.ink = juce::Colour (0xffeee2c9);
        skin.inkDim = juce::Colour (0xffa69a87);
        skin.nameInk = juce::Colour (0xff6ec8ff);
    }
}

juce::Image lighterPlate()
{
    // A light plate for the third panel: the wrinkle art brightened.
    auto plate = art::image (VothArt::rack_plate_png, VothArt::rack_plate_pngSize).createCopy();
    juce::Graphics g (plate);
    // A 55% grey tint over the whole copy, so the original art stays untouched.
    g.setColour (juce::Colour (0xffb9bcc2).withAlpha (0.55f));
    g.fillAll();
    return plate;
}
} // namespace

// Writes a PNG sheet of every painter and control: skin off, skin on (dark
// plate with header lamp), skin on (light plate with handles).
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "gallery.png");

    PriorityProcessor processor;
    ui::VelketLook look;
    const SkinCase cases[] { { false, false, 0, false }, { true, false, 2, true }, { true, true, 1, true } };

    // Cleared to transparent and three panels tall, one per case.
    juce::Image sheet (juce::Image::ARGB, GallerySheet::width, GallerySheet::height * 3, true);
    {
        juce::Graphics g (sheet);
        for (int i = 0; i < 3; ++i)
        {
            applySkin (cases[i]);
            // Only the light-plate case gets a plate image; the others get an empty one.
            ui::rackSkin().plate = cases[i].lightPlate ? lighterPlate() : juce::Image();
            GallerySheet panel (processor.apvts, look);
            g.drawImageAt (panel.createComponentSnapshot (panel.getLocalBounds()), 0, GallerySheet::height * i);
        }
    }
    // Back to a default-constructed skin so nothing after sees the last case.
    ui::rackSkin() = {};

    if (! writePng (sheet, out))
        return 1;
    return 0;
}
