/*
 * Checks the editor's embedded artwork and fonts against the sizes, frame counts and visual
 * behaviour written down here. Each PNG is found in imageCases by name with imageCase, decoded
 * once into a shared cache by load, and cut into frames by frameOf, because film strips are
 * vertical stacks of equally tall frames. meanDifference, luma and pointerAngleDegrees turn pixels
 * into numbers that the tests bound. The helpers expect ARGB images, which load ensures by
 * converting every decode. SVG icons and TTF fonts are parsed straight from their embedded bytes
 * in their own tests.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "OndrelBinaryData.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
// One embedded PNG: the decoded image must be width pixels wide and frameHeight times frames
// pixels tall.
struct ImageCase
{
    const char* name;
    const char* data;
    int size;
    int width, frameHeight, frames;
};

// Expands to the first three fields, so ONDREL_IMAGE (valve) becomes "valve",
// OndrelBinaryData::valve_png, OndrelBinaryData::valve_pngSize; if an image is missing from the
// binary data, the build fails rather than a test.
#define ONDREL_IMAGE(name) #name, OndrelBinaryData::name##_png, OndrelBinaryData::name##_pngSize

// The editor's images: pixel size of one frame and the number of frames stacked in the strip.
const ImageCase imageCases[] = {
    { ONDREL_IMAGE (leftReel), 340, 340, 129 },
    { ONDREL_IMAGE (rightReel), 324, 324, 129 },
    { ONDREL_IMAGE (blackKnob), 162, 162, 129 },
    { ONDREL_IMAGE (lightKnob), 162, 162, 129 },
    { ONDREL_IMAGE (background), 1900, 1338, 1 },
    { ONDREL_IMAGE (nakedKnob), 76, 76, 129 },
    { ONDREL_IMAGE (valve), 436, 118, 20 },
    { ONDREL_IMAGE (switchLeft), 134, 134, 1 },
    { ONDREL_IMAGE (switchRight), 134, 134, 1 },
    { ONDREL_IMAGE (switchUp), 134, 134, 1 },
    { ONDREL_IMAGE (switchDown), 134, 134, 1 },
    { ONDREL_IMAGE (switchLeft2), 134, 134, 1 },
    { ONDREL_IMAGE (switchRight2), 134, 134, 1 },
    { ONDREL_IMAGE (switchUp2), 134, 134, 1 },
    { ONDREL_IMAGE (switchDown2), 134, 134, 1 },
    { ONDREL_IMAGE (syncOff), 74, 50, 1 },
    { ONDREL_IMAGE (syncOn), 74, 50, 1 },
    { ONDREL_IMAGE (redLedOff), 90, 90, 1 },
    { ONDREL_IMAGE (redLedOn), 90, 90, 1 },
    { ONDREL_IMAGE (greenLedOff), 85, 85, 1 },
    { ONDREL_IMAGE (greenLedOn), 85, 85, 1 },
    { ONDREL_IMAGE (toggleLeft), 90, 90, 1 },
    { ONDREL_IMAGE (toggleRight), 90, 90, 1 },
    { ONDREL_IMAGE (envelopeEditOff), 64, 64, 1 },
    { ONDREL_IMAGE (envelopeEditOn), 64, 64, 1 },
    { ONDREL_IMAGE (sticker), 290, 82, 1 },
    { ONDREL_IMAGE (shadowKnob), 176, 176, 1 },
    { ONDREL_IMAGE (padlockClosed), 64, 64, 1 },
    { ONDREL_IMAGE (presetPreviousDown), 42, 24, 1 },
    { ONDREL_IMAGE (presetPreviousNormal), 42, 24, 1 },
    { ONDREL_IMAGE (presetNextDown), 42, 24, 1 },
    { ONDREL_IMAGE (presetNextNormal), 42, 24, 1 },
    { ONDREL_IMAGE (presetSaveDown), 62, 50, 1 },
    { ONDREL_IMAGE (presetSaveNormal), 62, 50, 1 },
    { ONDREL_IMAGE (presetDeleteDown), 62, 50, 1 },
    { ONDREL_IMAGE (presetDeleteNormal), 62, 50, 1 },
    { ONDREL_IMAGE (randomizerDown), 62, 50, 1 },
    { ONDREL_IMAGE (randomizerNormal), 62, 50, 1 },
    { ONDREL_IMAGE (notificationsDown), 40, 40, 1 },
    { ONDREL_IMAGE (notificationsNormal), 40, 40, 1 },
    { ONDREL_IMAGE (optionsDown), 40, 40, 1 },
    { ONDREL_IMAGE (optionsNormal), 40, 40, 1 },
    { ONDREL_IMAGE (bypassOn), 40, 40, 1 },
    { ONDREL_IMAGE (bypassOff), 40, 40, 1 },
};

// Images that stand for two states of one control: they must line up pixel for pixel.
const std::pair<const char*, const char*> statePairs[] = {
    { "switchLeft", "switchRight" },     { "switchUp", "switchDown" },
    { "switchLeft", "switchUp" },        { "switchLeft2", "switchRight2" },
    { "switchUp2", "switchDown2" },      { "switchLeft", "switchLeft2" },
    { "syncOff", "syncOn" },             { "redLedOff", "redLedOn" },
    { "greenLedOff", "greenLedOn" },     { "toggleLeft", "toggleRight" },
    { "envelopeEditOff", "envelopeEditOn" }, { "presetPreviousNormal", "presetPreviousDown" },
    { "presetNextNormal", "presetNextDown" }, { "presetSaveNormal", "presetSaveDown" },
    { "presetDeleteNormal", "presetDeleteDown" }, { "randomizerNormal", "randomizerDown" },
    { "notificationsNormal", "notificationsDown" }, { "optionsNormal", "optionsDown" },
    { "bypassOff", "bypassOn" },
};

// Linear search by name; an unknown name throws, so a mistyped name in statePairs or a test fails
// the running test with that name in the message.
const ImageCase& imageCase (const juce::String& name)
{
    for (const auto& c : imageCases)
        if (name == c.name)
            return c;
    throw std::runtime_error ("no image " + name.toStdString());
}

/** Decoded once per test program: the reel strips alone hold 28 million pixels. */
juce::Image load (const ImageCase& c)
{
    // The subscript inserts a default, invalid image on first use, so a failed decode stays
    // invalid and is tried again on the next call rather than cached.
    static std::map<juce::String, juce::Image> decoded;
    auto& image = decoded[c.name];
    if (! image.isValid())
        image = juce::ImageFileFormat::loadFrom (c.data, static_cast<size_t> (c.size)).convertedToFormat (juce::Image::ARGB);
    return image;
}

juce::Image frameOf (const juce::Image& strip, const ImageCase& c, int frame)
{
    // Frame k starts k * frameHeight rows down: valve frame 3 is the 436 x 118 area from y = 354,
    // so frame must lie in 0..frames-1.
    return strip.getClippedImage ({ 0, frame * c.frameHeight, c.width, c.frameHeight });
}

/** Mean absolute difference of all channels of two equally sized images, in 0..255. */
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    // b is read with a's width and height, so both images must be the same size; callers check
    // bounds or compare frames of one strip.
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            sum += std::abs (ca.getRed() - cb.getRed()) + std::abs (ca.getGreen() - cb.getGreen())
                   + std::abs (ca.getBlue() - cb.getBlue()) + std::abs (ca.getAlpha() - cb.getAlpha());
        }
    // Divides by four channels per pixel: a 2 x 1 pair that differs only by 255 in one channel of
    // one pixel gives 255 / 8 = 31.9.
    return sum / (4.0 * a.getWidth() * a.getHeight());
}

// BT.601 luma weights, which sum to 1, so the result stays in 0..255.
float luma (juce::Colour c) { return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue(); }

/** Direction (degrees, 0 = up, clockwise) of the centroid of the pointer paint on a knob face. */
double pointerAngleDegrees (const juce::Image& frame, bool lightPaint)
{
    const float centre = frame.getWidth() * 0.5f;
    double sx = 0.0, sy = 0.0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
        {
            // Offsets are measured from pixel centres, and y grows downward, so paint above the
            // centre has negative dy; the width is used for both axes, which suits square knob
            // frames.
            const float dx = x + 0.5f - centre, dy = y + 0.5f - centre;
            const float r = std::sqrt (dx * dx + dy * dy) / frame.getWidth();
            // Only a ring between 8 % and 25 % of the width is scanned: for a 162-pixel knob that
            // is radii from about 13 to 40.5 pixels.
            if (r < 0.08f || r > 0.25f)
                continue;
            const auto c = frame.getPixelAt (x, y);
            // Only fully opaque pixels count, and of those only bright ones for a light pointer or
            // dark ones for a dark pointer.
            const bool paint = c.getAlpha() == 255 && (lightPaint ? luma (c) > 170.0f : luma (c) < 70.0f);
            if (paint)
            {
                sx += dx;
                sy += dy;
            }
        }
    // atan2 of (x, -y) measures clockwise from up: paint straight above gives atan2 (0, positive)
    // = 0, paint to the right gives 90, and paint equally left and below gives atan2 (-s, -s) =
    // -135.
    return juce::radiansToDegrees (std::atan2 (sx, -sy));
}
} // namespace

TEST (EditorArtwork, EveryImageIsAPalettePngOfItsSizeAndFrameCount)
{
    for (const auto& c : imageCases)
    {
        SCOPED_TRACE (c.name);
        // The 8-byte PNG signature, IHDR length and type (8 bytes), width and height (8) and bit
        // depth (1) put the colour type at byte 25, so at least 26 bytes must exist before it is
        // read.
        ASSERT_GT (c.size, 26);
        const auto* bytes = reinterpret_cast<const std::uint8_t*> (c.data);
        EXPECT_EQ (bytes[25], 3) << "colour type of the IHDR chunk: 3 is an indexed (palette) image";

        const auto image = load (c);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        // Strips stack frames vertically: the valve must be 118 * 20 = 2360 pixels tall.
        EXPECT_EQ (image.getHeight(), c.frameHeight * c.frames);
    }
}

TEST (EditorArtwork, ImagesOfOneControlShareTheirSizeAndDifferInTheirPixels)
{
    for (const auto& [first, second] : statePairs)
    {
        SCOPED_TRACE (juce::String (first) + " / " + second);
        const auto a = load (imageCase (first)), b = load (imageCase (second));
        // meanDifference indexes both images with a's size, so unequal bounds must end the case
        // before it is called.
        ASSERT_EQ (a.getBounds(), b.getBounds());
        // The threshold of 0.2 is on the 0..255 scale, so two images of one control must differ by
        // more than a trace; identical images give 0 and fail.
        EXPECT_GT (meanDifference (a, b), 0.2);
    }
}

TEST (EditorArtwork, BackgroundIsOpaque)
{
    const auto background = load (imageCase ("background"));
    const juce::Image::BitmapData pixels (background, juce::Image::BitmapData::readOnly);
    int transparentPixels = 0;
    for (int y = 0; y < background.getHeight(); ++y)
        for (int x = 0; x < background.getWidth(); ++x)
            transparentPixels += pixels.getPixelColour (x, y).getAlpha() < 255 ? 1 : 0;
    EXPECT_EQ (transparentPixels, 0);
}

TEST (EditorArtwork, EveryFilmStripFrameDiffersFromTheNext)
{
    for (const auto& c : imageCases)
    {
        // Single-frame images have no neighbour to compare.
        if (c.frames == 1)
            continue;
        SCOPED_TRACE (c.name);
        const auto strip = load (c);
        // For a 129-frame strip this compares pairs 0-1 up to 127-128, 128 in all, and each must
        // exceed 0.05, so no frame repeats the one before it.
        for (int frame = 0; frame + 1 < c.frames; ++frame)
            EXPECT_GT (meanDifference (frameOf (strip, c, frame), frameOf (strip, c, frame + 1)), 0.05) << "frame " << frame;
    }
}

TEST (EditorArtwork, KnobsPointUpAtFrame64AndSweepFromLowerLeftToLowerRight)
{
    struct KnobCase
    {
        const char* name;
        bool lightPaint;
    };
    // blackKnob's pointer is light paint and the others' is dark, which picks the luma test in
    // pointerAngleDegrees.
    for (const auto& knob : { KnobCase { "blackKnob", true }, KnobCase { "lightKnob", false }, KnobCase { "nakedKnob", false } })
    {
        SCOPED_TRACE (knob.name);
        const auto& c = imageCase (knob.name);
        const auto strip = load (c);
        // A few degrees of slack: the centroid of an anti-aliased line of paint.
        EXPECT_NEAR (pointerAngleDegrees (frameOf (strip, c, 0), knob.lightPaint), -135.0, 6.0);
        // Frames run 0..128, so frame 64 is the midpoint of a 270-degree sweep from -135 to 135.
        EXPECT_NEAR (pointerAngleDegrees (frameOf (strip, c, 64), knob.lightPaint), 0.0, 6.0);
        EXPECT_NEAR (pointerAngleDegrees (frameOf (strip, c, 128), knob.lightPaint), 135.0, 6.0);
    }
}

TEST (EditorArtwork, ReelsStepFromTheLastShownFrameToTheFirstLikeAnyOtherStep)
{
    // The window steps the reel value 128 .. 0 over a range of 129, which shows frames 0-127.
    constexpr int shownFrames = 128;
    for (const char* name : { "leftReel", "rightReel" })
    {
        SCOPED_TRACE (name);
        const auto& c = imageCase (name);
        const auto strip = load (c);
        std::vector<double> steps;
        // Samples every ninth step, frames 0, 9, ..., 126: 15 steps from 0-1 to 126-127, which set
        // how large an ordinary step may be.
        for (int frame = 0; frame + 1 < shownFrames; frame += 9)
            steps.push_back (meanDifference (frameOf (strip, c, frame), frameOf (strip, c, frame + 1)));
        const double largestStep = *std::max_element (steps.begin(), steps.end());
        const double seam = meanDifference (frameOf (strip, c, shownFrames - 1), frameOf (strip, c, 0));
        // The wrap from frame 127 back to 0 must look like one more step: under 1.25 times the
        // largest sampled step, yet not zero, as a repeated frame would give.
        EXPECT_LT (seam, largestStep * 1.25);
        EXPECT_GT (seam, 0.0);
    }
}

TEST (EditorArtwork, ValveGlowsBrighterFrameByFrame)
{
    const auto& c = imageCase ("valve");
    const auto strip = load (c);
    // Glow is never negative, so starting at -1 lets frame 0 pass with any value, zero included.
    double previousGlow = -1.0;
    for (int frame = 0; frame < c.frames; ++frame)
    {
        const auto image = frameOf (strip, c, frame);
        double glow = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Adds how far green exceeds the stronger of red and blue, weighted by alpha; grey
                // or red pixels add nothing, while (40, 200, 60) at full alpha adds 140.
                glow += std::max (0, p.getGreen() - std::max (p.getRed(), p.getBlue())) * p.getFloatAlpha();
            }
        // Strictly rising: two equally bright frames in a row fail.
        EXPECT_GT (glow, previousGlow) << "frame " << frame;
        previousGlow = glow;
    }
}

TEST (EditorArtwork, EverySvgIconParsesAsBlackShapesInItsViewBox)
{
    struct IconCase
    {
        const char* name;
        const char* data;
        int size;
        const char* viewBox;
    };
// Same expansion as ONDREL_IMAGE, for the embedded SVG symbols; it is undefined right after the
// table.
#define ONDREL_ICON(name) #name, OndrelBinaryData::name##_svg, OndrelBinaryData::name##_svgSize
    const IconCase icons[] = {
        { ONDREL_ICON (logo), "0 0 512 512" },
        { ONDREL_ICON (cornerIcon), "0 0 512 512" },
        { ONDREL_ICON (padlockClosedIcon), "0 0 448 512" },
        { ONDREL_ICON (padlockOpenIcon), "0 0 448 512" },
        { ONDREL_ICON (gears), "0 0 640 512" },
        { ONDREL_ICON (discordIcon), "0 0 640 512" },
        { ONDREL_ICON (instagramIcon), "0 0 448 512" },
        { ONDREL_ICON (blueskyIcon), "0 0 512 512" },
        { ONDREL_ICON (facebookIcon), "0 0 512 512" },
        { ONDREL_ICON (youtubeIcon), "0 0 576 512" },
        { ONDREL_ICON (newsDownload), "0 0 512 512" },
        { ONDREL_ICON (newsFace), "0 0 496 512" },
        { ONDREL_ICON (newsPaper), "0 0 576 512" },
    };
#undef ONDREL_ICON
    for (const auto& icon : icons)
    {
        SCOPED_TRACE (icon.name);
        // Passing the size reads exactly the embedded bytes, with no terminator needed.
        const auto xml = juce::parseXML (juce::String::fromUTF8 (icon.data, icon.size));
        ASSERT_NE (xml, nullptr);
        // Compared as a string, so the spacing inside viewBox must match exactly.
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), icon.viewBox);

        auto drawable = juce::Drawable::createFromImageData (icon.data, static_cast<size_t> (icon.size));
        ASSERT_NE (drawable, nullptr);
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());
        // The window recolours its icons by replacing black; nothing else may be drawn.
        EXPECT_TRUE (drawable->replaceColour (juce::Colours::black, juce::Colours::red));
        // The first call must find black to replace; the second, finding none, shows that every
        // black was recoloured.
        EXPECT_FALSE (drawable->replaceColour (juce::Colours::black, juce::Colours::red));
    }
}

TEST (EditorArtwork, FontsLoadAsOpenSansRegularAndBold)
{
    struct FontCase
    {
        const char* data;
        int size;
        const char* style;
        const char* fullName;
    };
    // Filled in loop order, regular then bold, so widths[1] against widths[0] is bold against
    // regular.
    float widths[2] {};
    int index = 0;
    for (const auto& font : { FontCase { OndrelBinaryData::OpenSansRegular_ttf, OndrelBinaryData::OpenSansRegular_ttfSize, "Regular", "Open Sans" },
                              FontCase { OndrelBinaryData::OpenSansBold_ttf, OndrelBinaryData::OpenSansBold_ttfSize, "Bold", "Open Sans Bold" } })
    {
        SCOPED_TRACE (font.style);
        const auto typeface = juce::Typeface::createSystemTypefaceFor (font.data, static_cast<size_t> (font.size));
        ASSERT_NE (typeface, nullptr);
#if JUCE_WINDOWS
        // JUCE's Windows typefaces from memory take the font's full name ("Open Sans Bold"),
        // by which GDI finds the face, and no style.
        EXPECT_EQ (typeface->getName(), font.fullName);
#else
        EXPECT_EQ (typeface->getName(), "Open Sans");
        EXPECT_EQ (typeface->getStyle(), font.style);
#endif
        widths[index++] = juce::Font (typeface).withHeight (16.0f).getStringWidthFloat ("ONDREL");
        // Over 20 pixels for six capitals at height 16 rules out a face whose glyphs measure as
        // empty.
        EXPECT_GT (widths[index - 1], 20.0f);
    }
    // Bold must be more than 3 % wider than regular for the same text and height.
    EXPECT_GT (widths[1], widths[0] * 1.03f) << "the bold face draws bold";
}
