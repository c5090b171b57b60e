#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

namespace artwork
{
/** Smooth value noise in [-1, 1] from a fixed seed; the same arguments always give the same value. */
float valueNoise (float x, float y, std::uint32_t seed);

/** Sum of octaves of value noise, roughly in [-1, 1]. */
float fractalNoise (float x, float y, std::uint32_t seed, int octaves);

/** White noise in [-1, 1] for one lattice point. */
float hashNoise (int x, int y, std::uint32_t seed);

/** The light comes from the upper left everywhere: this is its direction in screen space. */
inline juce::Point<float> lightDirection() { return { -0.6f, -0.8f }; }

/** Colour of a surface point given as polar coordinates around a centre. */
using RadialShader = std::function<juce::Colour (float radius, float angle)>;

/** Paints a disc pixel by pixel: each pixel takes the shader's colour at its own radius and
    angle (0 = up, clockwise), with an anti-aliased rim, composited over what is there. Screen
    fixed lighting (spun metal highlights, glass reflections) comes out right for any rotation. */
void shadeDisc (juce::Image& image, juce::Point<float> centre, float outerRadius, const RadialShader& shader,
                float innerRadius = 0.0f);

/** Composites a per-pixel shaded layer only where a path covers (anti-aliased). */
void shadeInside (juce::Image& image, const juce::Path& area, const std::function<juce::Colour (float x, float y)>& shader);

/** A soft shadow of a path: drawn in passes spreading outward, darkest at the shape. */
void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Point<float> offset, float spread, float opacity);

/** Spun (lathe-turned) metal: bright and dark sectors that stay with the light, plus fine rings. */
juce::Colour spunMetal (juce::Colour base, float radius, float angle, float sheen, std::uint32_t seed, float ringGrain = 0.06f);

/** A Gaussian blur of an image (a glow's halo), the kernel wide enough for the radius. */
juce::Image blurred (const juce::Image& source, float radius);

/** Linear interpolation between two colours including alpha. */
inline juce::Colour mix (juce::Colour a, juce::Colour b, float t) { return a.interpolatedWith (b, juce::jlimit (0.0f, 1.0f, t)); }

/** Brighter for amount > 0, darker for amount < 0, as a blend toward white or black. */
juce::Colour lit (juce::Colour c, float amount);

/** Open Sans from the committed font files, for lettering baked into images. */
juce::Font openSans (float height, bool bold);
} // namespace artwork
