/*
 * Builds three opaque textures from hashed noise: a square powder-coat tile, a wrinkle-finish tile
 * and a tall wood strip. In both tiles the noise periods divide the image size, so opposite edges
 * meet. Each tile is shaded first and then shifted so its mean equals a named colour.
 */
#include "Artwork.h"

namespace artgen
{
// Near-black powder coat: fine grain, a few brighter flecks, slight mottling and
// faint horizontal brushing. Tiles seamlessly.
Canvas drawPowder()
{
    constexpr int size = 1024;
    Canvas canvas (size, size, false);
    canvas.shade ([] (float x, float y)
    {
        const auto ix = (int) x, iy = (int) y;
        const auto grain = random01 (ix, iy, 11) + random01 (ix, iy, 12) - 1.0f;            // triangular, -1..1
        const auto clump = valueNoise (x / 2.0f, y / 2.0f, size / 2, size / 2, 13) - 0.5f;
        // The 128 px cell divides 1024, so each octave's lattice repeats a whole number of times
        // per tile.
        const auto mottle = tiledFbm (x, y, size, size, 128, 128, 4, 14) - 0.5f;
        const auto brush = valueNoise (x / 64.0f, y, size / 64, size, 15) - 0.5f;
        // About 0.35% of pixels pass this threshold.
        const auto fleck = random01 (ix, iy, 16) > 0.9965f ? 0.035f : 0.0f;
        const auto v = 0.012f * grain + 0.016f * clump + 0.03f * mottle + 0.01f * brush + fleck;
        return Rgba { 0.106f + v, 0.102f + v, 0.098f + v * 0.95f, 1.0f };
    });
    // Runs after shading, because the noise terms move the mean; this shift puts the mean back
    // without changing the contrast.
    canvas.matchMean (hex (0xff1b1a19));
    return canvas;
}

// Wrinkle finish: a warped ridge pattern lit from the upper left. Tiles seamlessly.
Canvas drawRackPlate()
{
    constexpr int w = 512, h = 256;
    auto height = [] (float x, float y)
    {
        const auto wx = x + 10.0f * (tiledFbm (x, y, w, h, 64, 64, 3, 21) - 0.5f);
        const auto wy = y + 10.0f * (tiledFbm (x, y, w, h, 64, 64, 3, 22) - 0.5f);
        // 1 - |2n - 1| peaks where the noise crosses 0.5, which gives thin ridges; cubing them
        // below narrows the ridges further.
        const auto ridge = 1.0f - std::abs (2.0f * tiledFbm (wx, wy, w, h, 16, 16, 3, 23) - 1.0f);
        const auto fine = 1.0f - std::abs (2.0f * valueNoise (wx / 4.0f, wy / 4.0f, w / 4, h / 4, 24) - 1.0f);
        return ridge * ridge * ridge + 0.25f * fine * fine;
    };

    Canvas canvas (w, h, false);
    canvas.shade ([&] (float x, float y)
    {
        // Central differences 1.5 px apart give the slope, so height is evaluated five times per
        // pixel.
        const auto dx = height (x + 0.75f, y) - height (x - 0.75f, y);
        const auto dy = height (x, y + 0.75f) - height (x, y - 0.75f);
        // Slopes that rise toward the upper left turn bright: dx = dy = -0.1 gives 2.2 × 0.14 =
        // 0.308.
        const auto light = std::clamp (-(dx * 0.6f + dy * 0.8f) * 2.2f, -1.0f, 1.0f);
        const auto grain = random01 ((int) x, (int) y, 25) - 0.5f;
        const auto v = 0.07f * light + 0.012f * grain + 0.02f * (height (x, y) - 0.3f);
        return Rgba { 0.172f + v, 0.176f + v, 0.188f + v, 1.0f };
    });
    canvas.matchMean (hex (0xff2c2d30));
    return canvas;
}

// A vertical strip of reddish-brown wood: wavy growth rings, fine fibres and
// pores, oiled and darker along both long edges.
Canvas drawWood()
{
    constexpr int w = 96, h = 1600;
    Canvas canvas (w, h, false);
    canvas.shade ([] (float x, float y)
    {
        const auto warp = 7.0f * valueNoise (x / 48.0f, y / 220.0f, 1000, 1000, 31)
                        + 2.0f * valueNoise (x / 16.0f, y / 60.0f, 1000, 1000, 32);
        // Before warping, the rings repeat every 9.5 px across the strip.
        const auto phase = (x + warp * 4.0f) / 9.5f + 0.6f * valueNoise (0.0f, y / 400.0f, 1000, 1000, 33);
        const auto ring = phase - std::floor (phase);
        const auto late = smoothstep (0.55f, 0.9f, ring) * (1.0f - smoothstep (0.93f, 1.0f, ring));
        const auto fibre = valueNoise (x * 1.3f, y / 24.0f, 100000, 100000, 34) - 0.5f;
        // Indexing by y / 5 stretches each pore over five rows of one column.
        const auto pore = random01 ((int) x, (int) (y / 5.0f), 35) > 0.985f ? 1.0f : 0.0f;
        // This is the distance to the nearer long edge; the shade factor rises from 0.62 at the
        // edge to 1 at 22 px in.
        const auto edge = std::min (x, (float) w - x);
        const auto shade = (0.62f + 0.38f * smoothstep (0.0f, 22.0f, edge))
                         * (1.0f - 0.32f * late - 0.25f * pore) * (1.0f + 0.12f * fibre);
        const auto wood = Rgba { 0.47f, 0.225f, 0.13f, 1.0f };
        const auto figure = 0.04f * (valueNoise (x / 30.0f, y / 90.0f, 1000, 1000, 36) - 0.5f);
        return Rgba { wood.r * shade + figure, wood.g * shade + figure * 0.6f, wood.b * shade + figure * 0.4f, 1.0f };
    });
    return canvas;
}
} // namespace artgen
