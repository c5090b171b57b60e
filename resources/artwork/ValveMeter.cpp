// The level meter: a tuning-eye valve lying in a chrome bezel, seen through a window in the
// panel. Inside the glass a phosphor target glows green; two bright bars grow from its ends
// toward the middle as the level rises, and the glow grows with them. Frame 0 is silence (a
// faint target, the bars short), frame 19 the bars meeting.

#include "Artwork.h"
#include "Materials.h"

#include <cmath>

namespace artwork
{
namespace
{
constexpr int meterFrames = 20;
const juce::Colour phosphor { 0xff5dff9a };

void paintBezel (juce::Graphics& g, juce::Rectangle<float> outer)
{
    softShadow (g, [&] { juce::Path p; p.addRoundedRectangle (outer.reduced (3.0f), 20.0f); return p; }(), { 1.5f, 3.0f }, 3.0f, 0.9f);
    juce::ColourGradient chrome (juce::Colour (0xffeef1f3), 0, outer.getY(), juce::Colour (0xff45484b), 0, outer.getBottom(), false);
    chrome.addColour (0.18, juce::Colour (0xffc3c7cb));
    chrome.addColour (0.5, juce::Colour (0xff8a8e92));
    chrome.addColour (0.82, juce::Colour (0xffb6babe));
    g.setGradientFill (chrome);
    g.fillRoundedRectangle (outer.reduced (3.0f), 20.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (outer.reduced (3.0f), 20.0f, 1.2f);
    // Inner step of the bezel, lit from below as it slopes toward the glass.
    const auto step = outer.reduced (11.0f);
    juce::ColourGradient slope (juce::Colour (0xff3b3e41), 0, step.getY(), juce::Colour (0xffd0d4d8), 0, step.getBottom(), false);
    g.setGradientFill (slope);
    g.fillRoundedRectangle (step, 14.0f);
}
} // namespace

void paintValve (juce::Image& image, int frame)
{
    const float level = float (frame) / float (meterFrames - 1);
    const auto bounds = image.getBounds().toFloat();
    {
        juce::Graphics g (image);
        paintBezel (g, bounds);

        // The dark well behind the glass.
        const auto well = bounds.reduced (16.0f);
        g.setColour (juce::Colour (0xff070807));
        g.fillRoundedRectangle (well, 11.0f);
    }

    // The valve: a glass tube lying across the window, its inside dark green-black.
    const auto tube = bounds.reduced (26.0f, 24.0f);
    const float cy = tube.getCentreY();
    juce::Path tubeOutline;
    tubeOutline.addRoundedRectangle (tube, tube.getHeight() * 0.5f);
    shadeInside (image, tubeOutline, [tube] (float, float y)
                 {
                     const float v = (y - tube.getY()) / tube.getHeight();
                     const float round = 1.0f - std::pow (std::abs (v - 0.5f) * 2.0f, 2.0f);
                     return lit (juce::Colour (0xff0f1712), 0.12f * round - 0.1f);
                 });

    // Phosphor target and its glowing bars, with a halo made by blurring the bars.
    const float targetLeft = tube.getX() + 22.0f, targetRight = tube.getRight() - 22.0f;
    const float halfWidth = (targetRight - targetLeft) * 0.5f;
    const float barLength = halfWidth * (0.12f + 0.88f * level);
    const float barHeight = 22.0f;
    juce::Image glow (juce::Image::ARGB, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics gl (glow);
        gl.setColour (phosphor);
        gl.fillRoundedRectangle (targetLeft, cy - barHeight * 0.5f, barLength, barHeight, 4.0f);
        gl.fillRoundedRectangle (targetRight - barLength, cy - barHeight * 0.5f, barLength, barHeight, 4.0f);
    }
    const auto halo = blurred (glow, 9.0f);
    {
        juce::Graphics g (image);
        g.saveState();
        g.reduceClipRegion (tubeOutline);
        // The unlit target: a dim green band the bars travel along.
        g.setColour (juce::Colour (0xff1b3a27));
        g.fillRoundedRectangle (targetLeft, cy - barHeight * 0.5f, targetRight - targetLeft, barHeight, 4.0f);
        g.setOpacity (0.5f + 0.5f * level);
        g.drawImageAt (halo, 0, 0);
        g.setOpacity (1.0f);
        g.drawImageAt (glow, 0, 0);
        // Hot cores in the bars.
        g.setColour (juce::Colour (0xffd8ffe6).withAlpha (0.75f));
        g.fillRoundedRectangle (targetLeft + 2.0f, cy - 3.0f, juce::jmax (0.0f, barLength - 6.0f), 6.0f, 3.0f);
        g.fillRoundedRectangle (targetRight - barLength + 4.0f, cy - 3.0f, juce::jmax (0.0f, barLength - 6.0f), 6.0f, 3.0f);
        // The shadow shield in the middle, over the target.
        g.setColour (juce::Colour (0xff0b0d0c));
        g.fillRect (tube.getCentreX() - 3.0f, cy - barHeight * 0.5f - 2.0f, 6.0f, barHeight + 4.0f);
        g.restoreState();

        // Glass: a bright reflection along the top, a fainter one below, dark rim.
        juce::ColourGradient top (juce::Colours::white.withAlpha (0.32f), 0, tube.getY() + 3.0f, juce::Colours::white.withAlpha (0.0f), 0,
                                  tube.getY() + tube.getHeight() * 0.35f, false);
        g.setGradientFill (top);
        g.fillRoundedRectangle (tube.getX() + 16.0f, tube.getY() + 3.0f, tube.getWidth() - 32.0f, tube.getHeight() * 0.22f, 6.0f);
        juce::ColourGradient bottom (juce::Colours::white.withAlpha (0.0f), 0, tube.getBottom() - tube.getHeight() * 0.25f,
                                     juce::Colours::white.withAlpha (0.16f), 0, tube.getBottom() - 3.0f, false);
        g.setGradientFill (bottom);
        g.fillRoundedRectangle (tube.getX() + 24.0f, tube.getBottom() - tube.getHeight() * 0.25f, tube.getWidth() - 48.0f,
                                tube.getHeight() * 0.22f, 6.0f);
        g.setColour (juce::Colour (0xff9fb0a6).withAlpha (0.35f));
        g.strokePath (tubeOutline, juce::PathStrokeType (1.5f));

        // Green light spills onto the bezel's inner step.
        g.setColour (phosphor.withAlpha (0.06f + 0.1f * level));
        g.drawRoundedRectangle (bounds.reduced (16.5f), 11.0f, 2.0f);
    }
}
} // namespace artwork
