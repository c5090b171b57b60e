/*
 * Lists every embedded PNG as an ImageSpec, pairing each file name and frame geometry with the
 * manifest text and the painter that draws it. Film strips pass their frame painters directly.
 * Single images go through still, which drops the frame index, and the top-bar glyphs go through
 * glyph, which also fixes the motif and colour. The vector's order is the manifest's order, and
 * within the top bar it is also the numbering that the use texts give.
 */
#include "Artwork.h"

namespace artwork
{
namespace
{
// Adapts a one-image painter to FramePainter by capturing it by value and ignoring the frame
// index; every spec built with it has a frame count of 1.
FramePainter still (std::function<void (juce::Image&)> paint)
{
    return [paint] (juce::Image& image, int) { paint (image); };
}

// Binds a motif and a colour, so the top-bar entries below can share paintTopBarGlyph as a
// single-frame painter.
FramePainter glyph (TopBarGlyph motif, juce::Colour colour)
{
    return still ([motif, colour] (juce::Image& image) { paintTopBarGlyph (image, motif, colour); });
}

// Top-bar glyph colours: the normal image is grey, the pressed (or switched-on) image light.
const juce::Colour glyphWhite { 0xfff2f2f2 };
// Pressed images use white for the arrow, bell and menu glyphs and this slightly darker light for
// save, delete and randomizer; the bypass on image uses it too.
const juce::Colour glyphLight { 0xffd8d8d8 };
// The normal image of every top-bar button; bypass is the only button that takes a different
// colour for its off image.
const juce::Colour glyphGrey { 0xff8c8c8c };
// Used only by the bypass off image, darker than the grey normal images.
const juce::Colour glyphDarkGrey { 0xff555555 };
} // namespace

// Sizes are in pixels of the stored PNG. Panel entries are stored at twice the size their use text
// gives: the valve's 436 x 118 becomes 218 x 59, and the background's 1900 x 1338 becomes 950 x
// 669. The lock badge is not: its 64 x 64 is drawn at 13 x 13.
std::vector<ImageSpec> allImages()
{
    using D = Direction;
    // The 129-frame knob strips follow pointerAngle in Knobs.cpp: frame f points at -135 + 270 f /
    // 128 degrees, so frame 64 gives 0, straight up. Only the two reels set the palette field (32
    // colours); every other entry keeps the default 256. The top-bar entries are numbered 0-15 in
    // the order they appear here, each down image before its normal image, so moving or inserting
    // one shifts the numbers of all that follow.
    return {
        // Panel film strips and images (stored at twice the design size).
        { "leftReel", 340, 340, 129, "left reel animation, 170 x 170 at (255, 108); frames 0-127 loop", paintLeftReel, 32 },
        { "rightReel", 324, 324, 129, "right reel animation, 162 x 162 at (527, 110); frames 0-127 loop", paintRightReel, 32 },
        { "blackKnob", 162, 162, 129, "black knobs, 81 x 81 (Hiss, Motor, Input, Output, Mix, RecStop Speed); frame 64 points up", paintBlackKnob },
        { "lightKnob", 162, 162, 129, "ivory knobs, 81 x 81 (Wow Flutter, Drops, Clicks, TiltEQ, Echo Time/Feedback/Level); frame 64 points up", paintLightKnob },
        { "background", 1900, 1338, 1, "window background, 950 x 669; opaque", paintBackground },
        { "nakedKnob", 76, 76, 129, "small knobs, 38 x 38 (Output Trim, envelope Attack/Release); frame 64 points up", paintNakedKnob },
        { "valve", 436, 118, 20, "valve level meter, 218 x 59 at (366, 324); frame 0 silent, 19 full", paintValve },
        { "switchLeft", 134, 134, 1, "lever switch off (Mic, Speaker, Noise Env, Soft Clip), 67 x 67", still ([] (juce::Image& i) { paintBatSwitch (i, D::left); }) },
        { "switchRight", 134, 134, 1, "lever switch on (Mic, Speaker, Noise Env, Soft Clip), 67 x 67", still ([] (juce::Image& i) { paintBatSwitch (i, D::right); }) },
        { "switchUp", 134, 134, 1, "RecStop on image, 67 x 67", still ([] (juce::Image& i) { paintBatSwitch (i, D::up); }) },
        { "switchDown", 134, 134, 1, "RecStop off image, 67 x 67", still ([] (juce::Image& i) { paintBatSwitch (i, D::down); }) },
        { "switchLeft2", 134, 134, 1, "second switch style, left (not placed on the panel)", still ([] (juce::Image& i) { paintLeverSwitch (i, D::left); }) },
        { "switchRight2", 134, 134, 1, "second switch style, right (not placed on the panel)", still ([] (juce::Image& i) { paintLeverSwitch (i, D::right); }) },
        { "switchUp2", 134, 134, 1, "Echo Bypass and Echo Wet Only off image, 67 x 67", still ([] (juce::Image& i) { paintLeverSwitch (i, D::up); }) },
        { "switchDown2", 134, 134, 1, "Echo Bypass and Echo Wet Only on image, 67 x 67", still ([] (juce::Image& i) { paintLeverSwitch (i, D::down); }) },
        { "syncOff", 74, 50, 1, "Echo Sync off, 37 x 25 at (326, 522)", still ([] (juce::Image& i) { paintSyncButton (i, false); }) },
        { "syncOn", 74, 50, 1, "Echo Sync on", still ([] (juce::Image& i) { paintSyncButton (i, true); }) },
        { "redLedOff", 90, 90, 1, "funk lamp off, 45 x 45 at (593, 316)", still ([] (juce::Image& i) { paintPilotLamp (i, juce::Colour (0xffd8281c), false); }) },
        { "redLedOn", 90, 90, 1, "funk lamp on", still ([] (juce::Image& i) { paintPilotLamp (i, juce::Colour (0xffd8281c), true); }) },
        { "greenLedOff", 85, 85, 1, "run lamp off, 42 x 42 at (314, 316)", still ([] (juce::Image& i) { paintPilotLamp (i, juce::Colour (0xff35c04a), false); }) },
        { "greenLedOn", 85, 85, 1, "run lamp on", still ([] (juce::Image& i) { paintPilotLamp (i, juce::Colour (0xff35c04a), true); }) },
        { "toggleLeft", 90, 90, 1, "metal toggle off (Routing, Mono), 45 x 45", still ([] (juce::Image& i) { paintMiniToggle (i, D::left); }) },
        { "toggleRight", 90, 90, 1, "metal toggle on (Routing, Mono)", still ([] (juce::Image& i) { paintMiniToggle (i, D::right); }) },
        { "envelopeEditOff", 64, 64, 1, "envelope button off, 32 x 32 at (46, 602)", still ([] (juce::Image& i) { paintEnvelopeEdit (i, false); }) },
        { "envelopeEditOn", 64, 64, 1, "envelope button on (popup open)", still ([] (juce::Image& i) { paintEnvelopeEdit (i, true); }) },
        { "sticker", 290, 82, 1, "label sticker, 145 x 41 at (50, 360), alpha 0.82", still (paintSticker) },
        { "shadowKnob", 176, 176, 1, "drop shadow behind knobs and switches, scaled to each control", paintKnobShadow },

        // Lock badge of knobs and switches, drawn at 13 x 13.
        { "padlockClosed", 64, 64, 1, "lock badge, 13 x 13 at a control's top-left corner + (2, 2)", still (paintPadlock) },

        // Top bar, in the window's top-bar image order 0-15; drawn at half size.
        { "presetPreviousDown", 42, 24, 1, "top-bar image 0: previous preset, down image", glyph (TopBarGlyph::previous, glyphWhite) },
        { "presetPreviousNormal", 42, 24, 1, "top-bar image 1: previous preset, normal image", glyph (TopBarGlyph::previous, glyphGrey) },
        { "presetNextDown", 42, 24, 1, "top-bar image 2: next preset, down image", glyph (TopBarGlyph::next, glyphWhite) },
        { "presetNextNormal", 42, 24, 1, "top-bar image 3: next preset, normal image", glyph (TopBarGlyph::next, glyphGrey) },
        { "presetSaveDown", 62, 50, 1, "top-bar image 4: save, down image", glyph (TopBarGlyph::save, glyphLight) },
        { "presetSaveNormal", 62, 50, 1, "top-bar image 5: save, normal image", glyph (TopBarGlyph::save, glyphGrey) },
        { "presetDeleteDown", 62, 50, 1, "top-bar image 6: delete, down image", glyph (TopBarGlyph::remove, glyphLight) },
        { "presetDeleteNormal", 62, 50, 1, "top-bar image 7: delete, normal image", glyph (TopBarGlyph::remove, glyphGrey) },
        { "randomizerDown", 62, 50, 1, "top-bar image 8: randomizer, down image", glyph (TopBarGlyph::dice, glyphLight) },
        { "randomizerNormal", 62, 50, 1, "top-bar image 9: randomizer, normal image", glyph (TopBarGlyph::dice, glyphGrey) },
        { "notificationsDown", 40, 40, 1, "top-bar image 10: notifications, down image", glyph (TopBarGlyph::bell, glyphWhite) },
        { "notificationsNormal", 40, 40, 1, "top-bar image 11: notifications, normal image", glyph (TopBarGlyph::bell, glyphGrey) },
        { "optionsDown", 40, 40, 1, "top-bar image 12: options, down image", glyph (TopBarGlyph::menu, glyphWhite) },
        { "optionsNormal", 40, 40, 1, "top-bar image 13: options, normal image", glyph (TopBarGlyph::menu, glyphGrey) },
        { "bypassOn", 40, 40, 1, "top-bar image 14: Bypass on image", glyph (TopBarGlyph::power, glyphLight) },
        { "bypassOff", 40, 40, 1, "top-bar image 15: Bypass off image", glyph (TopBarGlyph::power, glyphDarkGrey) },
    };
}
} // namespace artwork
