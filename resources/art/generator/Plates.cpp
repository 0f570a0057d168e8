#include "Artwork.h"

namespace artgen
{
namespace
{
// Direction pointing into a rounded rectangle from its nearest edge, by finite differences.
void inwardDirection (float x, float y, float left, float top, float right, float bottom, float radius, float& nx, float& ny)
{
    const auto ddx = roundRectDistance (x + 0.5f, y, left, top, right, bottom, radius)
                   - roundRectDistance (x - 0.5f, y, left, top, right, bottom, radius);
    const auto ddy = roundRectDistance (x, y + 0.5f, left, top, right, bottom, radius)
                   - roundRectDistance (x, y - 0.5f, left, top, right, bottom, radius);
    const auto len = std::max (std::hypot (ddx, ddy), 1.0e-6f);
    nx = -ddx / len;
    ny = -ddy / len;
}
} // namespace

// A rack button plate with a 3 px soft shadow margin. Its corners stay inside
// the 22 px nine-slice inset, and nothing varies along the stretched middle
// except the vertical shading.
Canvas drawButton (bool pressed)
{
    constexpr float l = 3, t = 3, r = 197, b = 61, radius = 13;
    Canvas canvas (200, 64, true);
    canvas.shade ([=] (float x, float y)
    {
        const auto d = roundRectDistance (x, y, l, t, r, b, radius);
        const auto shadow = Rgba { 0, 0, 0, 0.55f * (1.0f - smoothstep (-0.5f, 3.0f, d)) * (pressed ? 0.7f : 1.0f) };
        const auto inside = -d;
        const auto v = (y - t) / (b - t);                                   // 0 top .. 1 bottom

        Rgba face = pressed ? hex (0xff272728) : hex (0xff2d2d2f);
        face = lifted (face, pressed ? -0.03f * (1.0f - v) : 0.025f * (0.5f - v));
        if (pressed)
        {
            // Sunk into the panel: an inner shadow along the top, a bright line just below it.
            face = lifted (face, -0.06f * (1.0f - smoothstep (1.0f, 7.0f, inside)) * (1.0f - v));
            face = lifted (face, 0.12f * smoothstep (1.0f, 1.6f, inside) * (1.0f - smoothstep (2.2f, 3.2f, inside)) * (1.0f - smoothstep (0.2f, 0.5f, v)));
        }
        else
        {
            // Raised: a light bevel on top, a darker one at the bottom.
            const auto bevel = 1.0f - smoothstep (1.0f, 3.5f, inside);
            face = lifted (face, bevel * (0.16f * (1.0f - smoothstep (0.2f, 0.6f, v)) - 0.06f * smoothstep (0.5f, 0.9f, v)));
        }
        const auto edge = 1.0f - smoothstep (0.4f, 1.3f, inside);           // dark outline
        face = mix (face, hex (0xff0c0c0d), 0.85f * edge);
        return over (withAlpha (face, coverage (d)), shadow);
    });
    return canvas;
}

// The frame of a recessed well: lit lower lip, shaded slope about 10 px wide,
// and an inner shadow along the top that fades inside the 28 px inset.
Canvas drawRecess()
{
    constexpr float l = 2, t = 2, r = 318, b = 318, radius = 18, slope = 10;
    Canvas canvas (320, 320, true);
    canvas.shade ([=] (float x, float y)
    {
        const auto d = roundRectDistance (x, y, l, t, r, b, radius);
        const auto depth = -d;
        float nx, ny;
        inwardDirection (x, y, l, t, r, b, radius, nx, ny);
        const auto facing = -(0.35f * nx + 0.94f * ny);                    // +1 faces the light above

        Rgba result {};
        if (depth < slope)
        {
            auto wall = lifted (hex (0xff141416), 0.05f * facing);
            const auto lip = 1.0f - smoothstep (0.6f, 1.6f, depth);
            wall = lifted (wall, lip * (facing > 0 ? 0.16f * facing : 0.05f * facing));
            const auto fadeIn = smoothstep (slope, slope - 1.5f, depth);
            result = withAlpha (wall, coverage (d) * fadeIn);
        }
        const auto topShadow = 0.55f * (1.0f - smoothstep (t + slope, 27.0f, y)) * smoothstep (slope - 1.0f, slope + 1.0f, depth);
        const auto sideShadow = 0.25f * (1.0f - smoothstep (l + slope, 24.0f, x)) * smoothstep (slope - 1.0f, slope + 1.0f, depth);
        return over (result, Rgba { 0, 0, 0, std::max (topShadow, sideShadow) });
    });
    return canvas;
}

// A dark grey bevelled frame with a transparent opening.
Canvas drawBezel()
{
    constexpr float l = 4, t = 4, r = 236, b = 176, radius = 26, frame = 24;
    Canvas canvas (240, 180, true);
    canvas.shade ([=] (float x, float y)
    {
        const auto d = roundRectDistance (x, y, l, t, r, b, radius);
        const auto inner = roundRectDistance (x, y, l + frame, t + frame, r - frame, b - frame, radius - 12);
        float nx, ny;
        inwardDirection (x, y, l, t, r, b, radius, nx, ny);
        const auto facing = -(0.35f * nx + 0.94f * ny);
        const auto outerBevel = 1.0f - smoothstep (0.0f, 5.0f, -d);
        const auto innerBevel = 1.0f - smoothstep (0.0f, 4.0f, inner);
        auto metal = lifted (hex (0xff2e2f32), 0.10f * facing * (outerBevel - innerBevel));
        metal = lifted (metal, 0.01f * (random01 ((int) x, (int) y, 41) - 0.5f));
        const auto alpha = coverage (d) * (1.0f - coverage (inner));
        const auto shadow = Rgba { 0, 0, 0, 0.5f * (1.0f - smoothstep (-1.0f, 4.0f, d)) * (1.0f - coverage (inner)) };
        return over (withAlpha (metal, alpha), shadow);
    });
    return canvas;
}

// A faint diagonal sheen for glass covers (alpha at most 76).
Canvas drawGlass()
{
    Canvas canvas (512, 320, true);
    canvas.shade ([] (float x, float y)
    {
        const auto band = x * 0.42f + y;
        const auto sheen = (1.0f - smoothstep (150.0f, 230.0f, band)) * (1.0f - smoothstep (0.0f, 320.0f, y) * 0.5f);
        const auto streak = std::exp (-std::pow ((band - 300.0f) / 18.0f, 2.0f)) * 0.35f;
        return Rgba { 1, 1, 1, (76.0f / 255.0f) * clamp01 (0.85f * sheen + streak) };
    });
    return canvas;
}

// A soft amber glow (alpha at most 140).
Canvas drawMeterGlow()
{
    Canvas canvas (512, 320, true);
    canvas.shade ([] (float x, float y)
    {
        const auto u = (x - 256.0f) / 256.0f, v = (y - 160.0f) / 160.0f;
        const auto glow = std::exp (-3.0f * (u * u + v * v)) * clamp01 (1.0f - std::max (std::abs (u), std::abs (v)));
        return withAlpha (hex (0xffffcc7a), (140.0f / 255.0f) * glow);
    });
    return canvas;
}
} // namespace artgen
