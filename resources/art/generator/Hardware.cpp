#include "Artwork.h"

namespace artgen
{
namespace
{
// Light from the upper left, slightly in front (x right, y down, z towards the viewer).
constexpr float kLx = -0.45f, kLy = -0.6f, kLz = 0.66f;
const float kLightAngle = std::atan2 (kLx, -kLy);      // clockwise from twelve o'clock

float lambert (float nx, float ny, float nz)
{
    const auto len = std::sqrt (nx * nx + ny * ny + nz * nz);
    return std::max ((nx * kLx + ny * kLy + nz * kLz) / len, 0.0f);
}

float specular (float nx, float ny, float nz, float power)
{
    const auto hx = kLx, hy = kLy, hz = kLz + 1.0f;
    const auto hl = std::sqrt (hx * hx + hy * hy + hz * hz), nl = std::sqrt (nx * nx + ny * ny + nz * nz);
    return std::pow (std::max ((nx * hx + ny * hy + nz * hz) / (hl * nl), 0.0f), power);
}

Rgba softShadow (float distance, float spread, float strength)
{
    return { 0, 0, 0, strength * (1.0f - smoothstep (-1.0f, spread, distance)) };
}

// One ridge of a knurled skirt: +1 where its flank faces the light, -1 where it faces away.
float knurlFacing (float angle, int ridges)
{
    const auto phase = angle * (float) ridges / (2.0f * kPi);
    const auto flank = (phase - std::floor (phase)) < 0.5f ? 1.0f : -1.0f;
    const auto tangentX = std::cos (angle), tangentY = std::sin (angle);
    return flank * (tangentX * kLx + tangentY * kLy) * 1.4f;
}
} // namespace

// A black rack knob seen from above: brushed grey cap, knurled skirt and a flange,
// opaque over 258 px. The cap's radius (100 px) is the knob's "r" when drawn.
Canvas drawRackKnob()
{
    constexpr float c = 160, cap = 100, skirt = 122, flange = 129;
    Canvas canvas (320, 320, true);
    canvas.shade ([=] (float x, float y)
    {
        const auto dx = x - c, dy = y - c, rho = std::hypot (dx, dy);
        const auto angle = std::atan2 (dx, -dy);
        const auto ux = dx / std::max (rho, 1.0e-3f), uy = dy / std::max (rho, 1.0e-3f);
        Rgba colour;

        if (rho < cap)
        {
            const auto lathe = random01 ((int) (rho * 3.0f), 0, 61) - 0.5f;
            const auto fine = random01 ((int) (rho * 9.0f), (int) (angle * 40.0f), 62) - 0.5f;
            const auto sheen = std::pow (std::abs (std::cos (angle - kLightAngle)), 8.0f);
            auto v = 0.30f + 0.025f * lathe + 0.012f * fine + 0.16f * sheen - 0.05f * (rho / cap);
            const auto chamfer = smoothstep (cap - 5.0f, cap - 1.0f, rho);
            v += chamfer * 0.22f * (-(ux * kLx + uy * kLy));
            v *= 1.0f - 0.7f * smoothstep (cap - 1.2f, cap, rho);            // dark seam to the skirt
            colour = grey (v);
        }
        else if (rho < skirt)
        {
            const auto slope = (rho - cap) / (skirt - cap);
            auto v = 0.06f + 0.05f * knurlFacing (angle, 60) + 0.04f * (ux * kLx + uy * kLy) * (1.0f - slope);
            v += 0.06f * (1.0f - smoothstep (0.0f, 0.12f, slope)) * (ux * kLx + uy * kLy);
            colour = grey (std::max (v, 0.015f));
        }
        else
        {
            const auto t = (rho - skirt) / (flange - skirt);                 // 0..1 across the flange
            const auto nx = ux * (t - 0.35f) * 1.6f, ny = uy * (t - 0.35f) * 1.6f;
            auto v = 0.05f + 0.16f * lambert (nx, ny, 1.0f) + 0.25f * specular (nx, ny, 1.0f, 24.0f);
            colour = grey (v);
        }

        const auto body = withAlpha (colour, coverage (rho - flange));
        return over (body, softShadow (circleDistance (x, y, c + 2.0f, c + 5.0f, flange), 14.0f, 0.6f));
    });
    return canvas;
}

// A bronze knob with conical brushing, a copper rim and a dark knurled skirt,
// seen slightly from above: its face centre sits 10.22 px above the image centre
// and is 2.56 % shorter than wide, which the pointer drawing relies on.
Canvas drawBronzeKnob()
{
    constexpr float cx = 200, faceY = 189.78f, squash = 0.9744f;
    constexpr float face = 112, rim = 121, skirtY = 214, skirt = 130;
    Canvas canvas (400, 400, true);
    canvas.shade ([=] (float x, float y)
    {
        const auto fx = (x - cx) / face, fy = (y - faceY) / (face * squash);
        const auto faceRho = std::hypot (fx, fy);
        const auto faceAngle = std::atan2 (fx, -fy);
        const auto rimDistance = (std::hypot ((x - cx) / rim, (y - faceY) / (rim * squash)) - 1.0f) * rim;
        const auto skirtDistance = (std::hypot ((x - cx) / skirt, (y - skirtY) / (skirt * squash)) - 1.0f) * skirt;
        const auto bodyDistance = std::min (rimDistance, skirtDistance);
        Rgba colour;

        if (faceRho < 1.0f)
        {
            const auto streak = valueNoise (faceAngle * 180.0f / kPi * 3.0f, faceRho * 4.0f, 1080, 1000, 71) - 0.5f;
            const auto hair = random01 ((int) ((faceAngle + kPi) * 600.0f), (int) (faceRho * 6.0f), 72) - 0.5f;
            const auto sheen = std::pow (std::abs (std::cos (faceAngle - kLightAngle - 0.25f)), 10.0f);
            const auto k = 0.78f + 0.14f * streak + 0.06f * hair + 0.45f * sheen - 0.12f * faceRho
                         - 0.25f * (1.0f - smoothstep (0.03f, 0.07f, faceRho)) * smoothstep (0.0f, 0.03f, faceRho);
            colour = scaled (hex (0xff9a7048), k);
        }
        else if (rimDistance < 0.0f)
        {
            const auto t = clamp01 ((faceRho - 1.0f) / (rim / face - 1.0f));
            const auto ux = fx / faceRho, uy = fy / faceRho;
            const auto nx = ux * (t - 0.3f) * 1.8f, ny = uy * (t - 0.3f) * 1.8f;
            const auto k = 0.45f + 0.55f * lambert (nx, ny, 1.0f);
            colour = lifted (scaled (hex (0xffc8925e), k), 0.35f * specular (nx, ny, 1.0f, 30.0f));
            colour = scaled (colour, 1.0f - 0.5f * (1.0f - smoothstep (0.0f, 0.08f, t)));   // seam at the face
        }
        else
        {
            // The skirt's side wall, below the rim.
            const auto angle = std::atan2 (x - cx, -(y - skirtY));
            const auto side = std::sin (angle);                                  // -1 left .. 1 right
            const auto drop = clamp01 ((y - faceY) / 60.0f);
            auto v = 0.07f + 0.05f * (-side) + 0.035f * knurlFacing (angle, 48) - 0.04f * (1.0f - drop);
            v += 0.05f * (1.0f - smoothstep (0.0f, 3.0f, -skirtDistance)) * (1.0f - std::abs (side));
            colour = grey (std::max (v, 0.02f));
            colour.r *= 1.06f;
        }

        const auto body = withAlpha (colour, coverage (bodyDistance));
        const auto shadowDistance = (std::hypot ((x - cx - 3.0f) / skirt, (y - skirtY - 10.0f) / (skirt * squash)) - 1.0f) * skirt;
        return over (body, softShadow (shadowDistance, 22.0f, 0.55f));
    });
    return canvas;
}

// A silver slotted screw head, domed and lathe-turned, opaque over 38 px, with a diagonal slot.
Canvas drawScrew()
{
    constexpr float c = 28, head = 19, slotHalfWidth = 2.1f, slotHalfLength = 17.5f;
    Canvas canvas (56, 56, true);
    canvas.shade ([=] (float x, float y)
    {
        const auto dx = x - c, dy = y - c, rho = std::hypot (dx, dy);
        const auto nx = dx / head * 0.6f, ny = dy / head * 0.6f;
        const auto nz = std::sqrt (std::max (1.0f - nx * nx - ny * ny, 0.0f));
        auto v = 0.28f + 0.5f * lambert (nx, ny, nz) + 0.45f * specular (nx, ny, nz, 28.0f);
        v += 0.04f * (random01 ((int) (rho * 2.5f), 0, 81) - 0.5f);
        v *= 1.0f - 0.45f * smoothstep (head - 2.0f, head - 0.3f, rho);

        const auto across = (dx + dy) * 0.70710678f, along = (dx - dy) * 0.70710678f;
        const auto slotDistance = std::max (std::abs (across) - slotHalfWidth, std::abs (along) - slotHalfLength);
        const auto slot = 0.06f + 0.32f * smoothstep (0.4f, slotHalfWidth, across);
        const auto metal = mix (grey (v), grey (slot), coverage (slotDistance));

        const auto body = withAlpha (Rgba { metal.r, metal.g, metal.b * 1.02f, 1 }, coverage (rho - head));
        return over (body, softShadow (circleDistance (x, y, c + 0.8f, c + 1.6f, head), 4.5f, 0.55f));
    });
    return canvas;
}

// A dark lamp lens in a light metal ring, opaque over 30 px. The lens (radius
// 11.2 px) fills the square of the lamp's size when drawn.
Canvas drawLampOff()
{
    constexpr float c = 24, lens = 11.2f, ring = 15.0f;
    Canvas canvas (48, 48, true);
    canvas.shade ([=] (float x, float y)
    {
        const auto dx = x - c, dy = y - c, rho = std::hypot (dx, dy);
        const auto ux = dx / std::max (rho, 1.0e-3f), uy = dy / std::max (rho, 1.0e-3f);
        Rgba colour;
        if (rho < lens)
        {
            const auto k = rho / lens;
            auto v = 0.17f - 0.05f * k * k + 0.02f * (-(ux * kLx + uy * kLy)) * k;
            const auto glint = std::exp (-(std::pow (dx + 3.8f, 2.0f) + std::pow (dy + 4.2f, 2.0f)) / 5.0f);
            colour = lifted (grey (v), 0.35f * glint);
            colour = scaled (colour, 1.0f - 0.6f * smoothstep (lens - 1.4f, lens, rho));
        }
        else
        {
            const auto t = (rho - lens) / (ring - lens);
            const auto nx = ux * (t - 0.45f) * 1.5f, ny = uy * (t - 0.45f) * 1.5f;
            const auto angle = std::atan2 (dx, -dy);
            auto v = 0.42f + 0.38f * lambert (nx, ny, 1.0f) + 0.3f * specular (nx, ny, 1.0f, 20.0f)
                   + 0.06f * std::cos (2.0f * (angle - kLightAngle));
            colour = grey (v);
        }
        const auto body = withAlpha (colour, coverage (rho - ring));
        return over (body, softShadow (circleDistance (x, y, c + 0.5f, c + 1.2f, ring), 4.0f, 0.5f));
    });
    return canvas;
}

// A white disc used as an alpha mask: 246 at the centre, falling to 0 at the edge.
Canvas drawLampGlow()
{
    Canvas canvas (48, 48, true);
    canvas.shade ([] (float x, float y)
    {
        const auto k = clamp01 (std::hypot (x - 24.0f, y - 24.0f) / 24.0f);
        const auto falloff = std::pow (1.0f - k, 1.6f) * (0.55f + 0.45f * std::exp (-6.0f * k * k));
        return Rgba { 1, 1, 1, (246.0f / 255.0f) * falloff };
    });
    return canvas;
}
} // namespace artgen
