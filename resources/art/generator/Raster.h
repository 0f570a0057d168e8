#pragma once

// A small floating-point canvas with the noise and shape helpers the art
// drawings need. Everything is hash-based, so every run draws the same pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace artgen
{
inline constexpr float kPi = 3.14159265358979f;

struct Rgba
{
    float r = 0, g = 0, b = 0, a = 0;
};

inline float clamp01 (float v) { return std::clamp (v, 0.0f, 1.0f); }

inline float smoothstep (float edge0, float edge1, float x)
{
    const auto t = clamp01 ((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

inline Rgba hex (uint32_t argb)
{
    return { (float) ((argb >> 16) & 0xff) / 255.0f, (float) ((argb >> 8) & 0xff) / 255.0f,
             (float) (argb & 0xff) / 255.0f, (float) (argb >> 24) / 255.0f };
}

inline Rgba grey (float v, float alpha = 1.0f) { return { v, v, v, alpha }; }

inline Rgba scaled (Rgba c, float k) { return { c.r * k, c.g * k, c.b * k, c.a }; }

inline Rgba lifted (Rgba c, float delta) { return { c.r + delta, c.g + delta, c.b + delta, c.a }; }

inline Rgba withAlpha (Rgba c, float alpha) { return { c.r, c.g, c.b, alpha }; }

inline Rgba mix (Rgba x, Rgba y, float t)
{
    return { x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t };
}

// Straight-alpha "top over under".
inline Rgba over (Rgba top, Rgba under)
{
    const auto a = top.a + under.a * (1.0f - top.a);
    if (a <= 0.0f)
        return {};
    const auto k = under.a * (1.0f - top.a);
    return { (top.r * top.a + under.r * k) / a, (top.g * top.a + under.g * k) / a,
             (top.b * top.a + under.b * k) / a, a };
}

// Anti-aliased coverage of a shape from its signed distance in pixels (negative inside).
inline float coverage (float distance) { return clamp01 (0.5f - distance); }

inline float circleDistance (float x, float y, float cx, float cy, float radius)
{
    return std::hypot (x - cx, y - cy) - radius;
}

inline float roundRectDistance (float x, float y, float left, float top, float right, float bottom, float radius)
{
    const auto qx = std::abs (x - (left + right) * 0.5f) - ((right - left) * 0.5f - radius);
    const auto qy = std::abs (y - (top + bottom) * 0.5f) - ((bottom - top) * 0.5f - radius);
    return std::hypot (std::max (qx, 0.0f), std::max (qy, 0.0f)) + std::min (std::max (qx, qy), 0.0f) - radius;
}

inline uint32_t hash (int x, int y, uint32_t seed)
{
    auto h = (uint32_t) x * 0x8da6b343u ^ (uint32_t) y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

inline float random01 (int x, int y, uint32_t seed) { return (float) (hash (x, y, seed) >> 8) / 16777216.0f; }

inline int wrap (int v, int period) { return ((v % period) + period) % period; }

// Value noise on a lattice that repeats every periodX × periodY cells, so tiles join.
inline float valueNoise (float x, float y, int periodX, int periodY, uint32_t seed)
{
    const auto fx = std::floor (x), fy = std::floor (y);
    const auto ix = (int) fx, iy = (int) fy;
    auto fade = [] (float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); };
    const auto tx = fade (x - fx), ty = fade (y - fy);
    auto at = [&] (int i, int j) { return random01 (wrap (i, periodX), wrap (j, periodY), seed); };
    const auto top = at (ix, iy) + (at (ix + 1, iy) - at (ix, iy)) * tx;
    const auto bottom = at (ix, iy + 1) + (at (ix + 1, iy + 1) - at (ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Fractal noise in 0..1 over an image of width × height pixels that tiles seamlessly;
// cellX and cellY are the first octave's cell size and must divide the image size.
inline float tiledFbm (float x, float y, int width, int height, int cellX, int cellY, int octaves, uint32_t seed)
{
    float sum = 0, norm = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o)
    {
        const auto cx = std::max (cellX >> o, 1), cy = std::max (cellY >> o, 1);
        sum += amplitude * valueNoise (x / (float) cx, y / (float) cy, width / cx, height / cy, seed + (uint32_t) o * 101u);
        norm += amplitude;
        amplitude *= 0.5f;
    }
    return sum / norm;
}

struct Canvas
{
    Canvas (int w, int h, bool hasAlpha) : width (w), height (h), alpha (hasAlpha), pixels ((size_t) (w * h)) {}

    // Sets every pixel from f(x, y) evaluated at the pixel's centre.
    template <typename Shader>
    void shade (Shader&& f)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[(size_t) (y * width + x)] = f ((float) x + 0.5f, (float) y + 0.5f);
    }

    // Shifts the colour so its mean hits the wanted value (for textures with a named mean).
    void matchMean (Rgba wanted)
    {
        double r = 0, g = 0, b = 0;
        for (auto& p : pixels) { r += p.r; g += p.g; b += p.b; }
        const auto n = (double) pixels.size();
        const auto dr = wanted.r - (float) (r / n), dg = wanted.g - (float) (g / n), db = wanted.b - (float) (b / n);
        for (auto& p : pixels) { p.r += dr; p.g += dg; p.b += db; }
    }

    int width, height;
    bool alpha;
    std::vector<Rgba> pixels;
};
} // namespace artgen
