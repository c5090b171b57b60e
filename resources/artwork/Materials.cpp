/*
 * Pixel-level helpers for painting artwork. An integer hash gives repeatable white noise, which is
 * smoothly interpolated into value noise and summed into fractal noise. shadeDisc and shadeInside
 * compute a colour per pixel from a shader and blend it into the image through compositeOver.
 * Their coverage comes from subsamples or from a rendered mask. softShadow, lit, spunMetal and
 * blurred work through Graphics and Colour instead. spunMetal reads the shared lightDirection()
 * and uses the same clockwise-from-up angle as shadeDisc.
 */
#include "Materials.h"

#include <cmath>

namespace artwork
{
namespace
{
// Alternating xor-shifts and multiplications by odd constants spread every input bit over the
// word. The products wrap modulo 2^32, as unsigned arithmetic does.
std::uint32_t hash (std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Smoothstep 3t² − 2t³ maps 0 → 0, 0.5 → 0.5 and 1 → 1, with zero slope at both ends, so value
// noise shows no creases along lattice lines.
float smooth (float t) { return t * t * (3.0f - 2.0f * t); }

// Source-over of a straight colour into a premultiplied ARGB pixel: each channel becomes s·a +
// d·(1 − a) and alpha becomes 255a + dA·(1 − a). With coverage 0.5, an opaque red of 200 over a
// transparent pixel gives red 100 and alpha 128. Coverage is clamped to [0, 1], and a zero alpha
// leaves the pixel untouched.
void compositeOver (juce::PixelARGB& dst, juce::Colour colour, float coverage)
{
    const float a = colour.getFloatAlpha() * juce::jlimit (0.0f, 1.0f, coverage);
    if (a <= 0.0f)
        return;
    const float inv = 1.0f - a;
    auto channel = [&] (std::uint8_t d, std::uint8_t s) { return std::uint8_t (juce::jlimit (0, 255, juce::roundToInt (s * a + d * inv))); };
    const auto r = channel (dst.getRed(), colour.getRed());
    const auto g = channel (dst.getGreen(), colour.getGreen());
    const auto b = channel (dst.getBlue(), colour.getBlue());
    const auto alpha = std::uint8_t (juce::jlimit (0, 255, juce::roundToInt (255.0f * a + dst.getAlpha() * inv)));
    dst.setARGB (alpha, r, g, b);
}
} // namespace

float hashNoise (int x, int y, std::uint32_t seed)
{
    // x and y go through separate multipliers and nested hashes with the seed, so swapping them
    // gives a different value. The low 24 bits map onto about [-1, 1]: 0 gives -1 and 0x7fffff
    // gives 0.
    const auto h = hash (std::uint32_t (x) * 0x9e3779b1U ^ hash (std::uint32_t (y) * 0x85ebca77U ^ seed));
    return float (h & 0xffffff) / float (0x7fffff) - 1.0f;
}

float valueNoise (float x, float y, std::uint32_t seed)
{
    // floor, not truncation, keeps negative coordinates in the right cell: x = -0.25 uses lattice
    // -1 with tx = smooth(0.75).
    const float fx = std::floor (x), fy = std::floor (y);
    const int ix = int (fx), iy = int (fy);
    const float tx = smooth (x - fx), ty = smooth (y - fy);
    const float a = hashNoise (ix, iy, seed), b = hashNoise (ix + 1, iy, seed);
    const float c = hashNoise (ix, iy + 1, seed), d = hashNoise (ix + 1, iy + 1, seed);
    // Bilinear blend of the four corners in expanded form: tx = ty = 0 gives a, tx = 1 with ty = 0
    // gives b, and both at 1 give d.
    return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}

float fractalNoise (float x, float y, std::uint32_t seed, int octaves)
{
    float sum = 0.0f, amplitude = 0.5f, frequency = 1.0f;
    for (int i = 0; i < octaves; ++i)
    {
        // Octave i has amplitude 0.5^(i+1) and frequency 2^i. Its seed shifts by 101 per octave so
        // the layers differ.
        sum += amplitude * valueNoise (x * frequency, y * frequency, seed + std::uint32_t (i) * 101U);
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    // The amplitudes sum to less than 1 (0.875 for three octaves), and 1.6 widens the range. The
    // bound is 1.6 times that sum, 1.4 for three octaves.
    return sum * 1.6f;
}

void shadeDisc (juce::Image& image, juce::Point<float> centre, float outerRadius, const RadialShader& shader, float innerRadius)
{
    // Casting rows to PixelARGB needs the image to be in ARGB format. The scan box is the disc's
    // bounds plus one pixel, clipped to the image.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const int x0 = juce::jmax (0, int (std::floor (centre.x - outerRadius - 1)));
    const int x1 = juce::jmin (image.getWidth() - 1, int (std::ceil (centre.x + outerRadius + 1)));
    const int y0 = juce::jmax (0, int (std::floor (centre.y - outerRadius - 1)));
    const int y1 = juce::jmin (image.getHeight() - 1, int (std::ceil (centre.y + outerRadius + 1)));
    for (int y = y0; y <= y1; ++y)
    {
        auto* row = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
        for (int x = x0; x <= x1; ++x)
        {
            // Coverage from 4x4 subsamples keeps the rims smooth at any radius.
            float covered = 0.0f;
            // Each pixel tests 16 points on a 4 × 4 grid inside it, so a pixel half inside the rim
            // gets about 8/16 coverage. Points inside innerRadius don't count, which leaves a
            // hole.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                {
                    const float dx = float (x) + (float (sx) + 0.5f) / 4.0f - centre.x;
                    const float dy = float (y) + (float (sy) + 0.5f) / 4.0f - centre.y;
                    const float r = std::sqrt (dx * dx + dy * dy);
                    covered += (r <= outerRadius && r >= innerRadius) ? 1.0f : 0.0f;
                }
            if (covered <= 0.0f)
                continue;
            // The shader is called once per pixel, at its centre, so subsamples affect only
            // coverage. atan2(dx, -dy) gives 0 straight up and pi/2 to the right.
            const float dx = float (x) + 0.5f - centre.x, dy = float (y) + 0.5f - centre.y;
            const float r = std::sqrt (dx * dx + dy * dy);
            const float angle = std::atan2 (dx, -dy);
            compositeOver (row[x], shader (r, angle), covered / 16.0f);
        }
    }
}

void shadeInside (juce::Image& image, const juce::Path& area, const std::function<juce::Colour (float x, float y)>& shader)
{
    // Bounds are the path's pixel box plus one pixel of margin, clipped to the image; a path
    // wholly outside the image returns at once.
    const auto bounds = area.getBounds().getSmallestIntegerContainer().expanded (1).getIntersection (image.getBounds());
    if (bounds.isEmpty())
        return;
    // The path's anti-aliased coverage comes from JUCE's renderer as an alpha mask.
    juce::Image mask (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        g.fillPath (area);
    }
    // The mask has the image's full size, so the same x and y index both bitmaps.
    const juce::Image::BitmapData maskPixels (mask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
    {
        auto* row = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
        const auto* maskRow = maskPixels.getLinePointer (y);
        // Pixels with zero mask value are skipped. The rest pass mask / 255 as coverage, and the
        // shader receives pixel-centre coordinates.
        for (int x = bounds.getX(); x < bounds.getRight(); ++x)
            if (maskRow[x] != 0)
                compositeOver (row[x], shader (float (x) + 0.5f, float (y) + 0.5f), float (maskRow[x]) / 255.0f);
    }
}

// Draws eight copies of the shape, largest first. Each is scaled about its bounds centre to grow
// spread·t on every side and shifted by offset. Per-pass alpha is opacity·0.2·(1 − 0.5t): with
// opacity 0.8 the outermost pass adds 0.08 and the innermost 0.15, and the overlaps darken toward
// the shape. The copies are filled solid, so the shape itself must be drawn afterwards. jmax(1, …)
// avoids dividing by zero for a flat shape.
void softShadow (juce::Graphics& g, const juce::Path& shape, juce::Point<float> offset, float spread, float opacity)
{
    constexpr int passes = 8;
    for (int i = passes; i >= 1; --i)
    {
        const float t = float (i) / float (passes);
        juce::Path grown (shape);
        const auto b = shape.getBounds();
        const float grow = spread * t;
        grown.applyTransform (juce::AffineTransform::translation (-b.getCentreX(), -b.getCentreY())
                                  .scaled ((b.getWidth() + 2 * grow) / juce::jmax (1.0f, b.getWidth()),
                                           (b.getHeight() + 2 * grow) / juce::jmax (1.0f, b.getHeight()))
                                  .translated (b.getCentreX() + offset.x, b.getCentreY() + offset.y));
        g.setColour (juce::Colours::black.withAlpha (opacity / float (passes) * 1.6f * (1.0f - 0.5f * t)));
        g.fillPath (grown);
    }
}

juce::Colour spunMetal (juce::Colour base, float radius, float angle, float sheen, std::uint32_t seed, float ringGrain)
{
    // Lathe marks reflect the light in two opposite sectors, on the line toward the light.
    const float lightAngle = std::atan2 (lightDirection().x, -lightDirection().y);
    // cos(2Δ) is 1 both toward the light and directly away from it, and -1 at right angles. Cubing
    // 0.5 + 0.5·cos narrows those bright sectors, and the -0.35 offset darkens the rest.
    const float sector = std::cos (2.0f * (angle - lightAngle));
    const float sectorHighlight = std::pow (0.5f + 0.5f * sector, 3.0f);
    // The rings depend only on radius, so they form circles: a hash step every third of a pixel
    // plus slower noise along the radius.
    const float rings = 0.5f * hashNoise (int (radius * 3.0f), 0, seed) + 0.5f * valueNoise (radius * 0.7f, 0.5f, seed + 7);
    const float amount = sheen * (sectorHighlight - 0.35f) + ringGrain * rings;
    return lit (base, amount);
}

juce::Colour lit (juce::Colour c, float amount)
{
    // amount is capped at 1 either way, so -2 gives black. The blend target keeps c's alpha, so
    // lighting never changes transparency.
    return amount >= 0.0f ? c.interpolatedWith (juce::Colours::white.withAlpha (c.getFloatAlpha()), juce::jmin (1.0f, amount))
                          : c.interpolatedWith (juce::Colours::black.withAlpha (c.getFloatAlpha()), juce::jmin (1.0f, -amount));
}

juce::Image blurred (const juce::Image& source, float radius)
{
    juce::Image result = source.createCopy();
    // The kernel size is odd and at least 3: radius 5 gives 11 and radius 1 gives 3, since | 1
    // sets the low bit.
    juce::ImageConvolutionKernel kernel (juce::jmax (3, int (radius * 2.0f) | 1));
    kernel.createGaussianBlur (radius);
    kernel.applyToImage (result, source, result.getBounds());
    return result;
}

juce::Font openSans (float height, bool bold)
{
    // The statics load each file once, on the first call, and keep both faces for every later
    // call. The folder comes from the ONDREL_ARTWORK_FONT_FOLDER macro, and jassert checks for an
    // empty file only in debug builds.
    static auto load = [] (const char* fileName)
    {
        juce::MemoryBlock data;
        juce::File (ONDREL_ARTWORK_FONT_FOLDER).getChildFile (fileName).loadFileAsData (data);
        jassert (data.getSize() > 0);
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    };
    static const juce::Typeface::Ptr regular = load ("OpenSans-Regular.ttf");
    static const juce::Typeface::Ptr boldFace = load ("OpenSans-Bold.ttf");
    return juce::Font (bold ? boldFace : regular).withHeight (height);
}
} // namespace artwork
