#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace artwork
{
/** Paints one frame of an image into a cleared ARGB image of the frame's size. */
using FramePainter = std::function<void (juce::Image& frame, int frameIndex)>;

/** One embedded PNG: its file name (without .png), its frame size and count, where the editor
    draws it (for the manifest) and its painter. Frames are stacked top to bottom. */
struct ImageSpec
{
    const char* name;
    int frameWidth, frameHeight, frames;
    const char* use;
    FramePainter paint;
    int colours = 256; // palette size: fewer colours keep the long film strips small
};

/** Every embedded PNG, in the order the manifest lists them. */
std::vector<ImageSpec> allImages();

// Painters, one family per source file.
void paintBlackKnob (juce::Image&, int frame);
void paintLightKnob (juce::Image&, int frame);
void paintNakedKnob (juce::Image&, int frame);
void paintKnobShadow (juce::Image&, int frame);
void paintLeftReel (juce::Image&, int frame);
void paintRightReel (juce::Image&, int frame);
void paintValve (juce::Image&, int frame);
void paintBackground (juce::Image&, int frame);

enum class Direction { left, right, up, down };
void paintBatSwitch (juce::Image&, Direction);
void paintLeverSwitch (juce::Image&, Direction);
void paintMiniToggle (juce::Image&, Direction);

void paintSyncButton (juce::Image&, bool on);
void paintPilotLamp (juce::Image&, juce::Colour glass, bool on);
void paintEnvelopeEdit (juce::Image&, bool on);
void paintSticker (juce::Image&);
void paintPadlock (juce::Image&);

enum class TopBarGlyph { previous, next, save, remove, dice, bell, menu, power };
void paintTopBarGlyph (juce::Image&, TopBarGlyph, juce::Colour);
} // namespace artwork
