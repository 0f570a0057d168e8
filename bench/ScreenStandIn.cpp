/*
 * Paints a window's pending areas into one image sized to their bounds, clipped to those areas,
 * and returns their pixel count.
 */
#include "bench/ScreenStandIn.h"

namespace bench
{
ScreenStandIn::ScreenStandIn (juce::Component& content) : window (content)
{
    refresh();
}

int ScreenStandIn::refresh()
{
    auto dirty = window.takeDirty();
    const auto total = dirty.getBounds();
    if (total.isEmpty())
        return 0;

    // The image only grows, so smaller bounds reuse its top-left part.
    if (image.getWidth() < total.getWidth() || image.getHeight() < total.getHeight())
        image = juce::Image (juce::Image::ARGB, total.getWidth(), total.getHeight(), false);

    auto pixels = 0;
    for (const auto& r : dirty)
    {
        image.clear (r - total.getPosition());
        pixels += r.getWidth() * r.getHeight();
    }

    // This shifts the areas into image coordinates, so bounds at (100, 40) paint at (0, 0).
    dirty.offsetAll (-total.getX(), -total.getY());
    juce::LowLevelGraphicsSoftwareRenderer context (image, -total.getPosition(), dirty);
    window.paintInto (context);
    return pixels;
}
} // namespace bench
