/*
 * Holds the window's fixed geometry as compile-time tables. Each Place is a named rectangle in
 * design units, with helpers for its centre, and each Caption is a text with a style and the
 * rectangle it is set in. Single controls are separate constants. The 81-unit knobs, the 67-unit
 * levers and the 45-unit toggles sit in arrays whose entries are named by their label.
 * captionFontHeight turns a caption's style into its font height, and the top-bar constants give
 * the strip height and the two boxes inside it.
 */
#pragma once

// Where the window places its controls and captions, in the 950 x 669 design space. The
// background is painted around these places (wells under the reels, scales round the knobs,
// room for the captions), and the preview composes the whole window from them.

namespace artwork::layout
{
// x, y is the top-left corner and w, h the size, all in design units; name points at a string
// literal, which lets every table below stay constexpr.
struct Place
{
    const char* name;
    float x, y, w, h;
    // Centre is corner plus half the size: leftReel gives 255 + 170 * 0.5 = 340 across and 108 +
    // 85 = 193 down.
    float centreX() const { return x + w * 0.5f; }
    float centreY() const { return y + h * 0.5f; }
};

constexpr Place leftReel { "leftReel", 255, 108, 170, 170 };
// Eight units smaller than the left reel; its centre works out at 608, 191, two units above the
// left one's 193.
constexpr Place rightReel { "rightReel", 527, 110, 162, 162 };
constexpr Place meter { "meter", 366, 324, 218, 59 };
// The lamps flank the meter: this one ends at 356, ten short of the meter's left edge at 366, and
// funkLamp starts at 593, nine past the meter's right edge at 584.
constexpr Place runLamp { "runLamp", 314, 316, 42, 42 };
constexpr Place funkLamp { "funkLamp", 593, 316, 45, 45 };
constexpr Place sticker { "sticker", 50, 360, 145, 41 };
constexpr Place envelopeButton { "envelopeButton", 46, 602, 32, 32 };
constexpr Place echoSync { "echoSync", 326, 522, 37, 25 };

// The 81 x 81 knobs.
constexpr Place bigKnobs[] = {
    { "Hiss", 28, 445, 81, 81 },        { "Motor", 130, 445, 81, 81 },     { "Wow Flutter", 260, 392, 81, 81 },
    { "Drops", 377, 392, 81, 81 },      { "Clicks", 494, 392, 81, 81 },    { "TiltEQ", 611, 392, 81, 81 },
    { "Echo Time", 328, 558, 81, 81 },  { "Echo Feedback", 436, 533, 81, 81 }, { "Echo Level", 544, 558, 81, 81 },
    { "Input", 732, 105, 81, 81 },      { "Output", 834, 105, 81, 81 },    { "Mix", 732, 220, 81, 81 },
    { "RecStop Speed", 834, 556, 81, 81 },
};
// Kept apart from bigKnobs because it is only 38 across.
constexpr Place outputTrim { "Output Trim", 803, 414, 38, 38 };

// The 67 x 67 lever switches and the 45 x 45 metal toggles.
constexpr Place leverSwitches[] = {
    { "Mic", 48, 120, 67, 67 },         { "Speaker", 150, 120, 67, 67 },   { "Noise Env", 86, 567, 67, 67 },
    { "Echo Bypass", 252, 560, 67, 67 }, { "Echo Wet Only", 630, 560, 67, 67 }, { "Soft Clip", 840, 226, 67, 67 },
    { "RecStop", 742, 561, 67, 67 },
};
// Side by side, 100 apart on the same row.
constexpr Place toggles[] = { { "Routing", 750, 346, 45, 45 }, { "Mono", 850, 346, 45, 45 } };

enum class CaptionStyle { state, control, title };

struct Caption
{
    const char* text;
    CaptionStyle style;
    float x, y, w, h;
};

// Texts repeat (several OFF and ON pairs, two MIX), so a caption is told apart by its place, not
// its text; each state pair sits just above the switch it labels.
constexpr Caption captions[] = {
    { "WOW / FLUTTER", CaptionStyle::control, 250, 472, 101, 22 }, { "DROPS", CaptionStyle::control, 367, 472, 101, 22 },
    { "CLICKS", CaptionStyle::control, 484, 472, 101, 22 },        { "TILT EQ", CaptionStyle::control, 601, 472, 101, 22 },
    { "DEVICES", CaptionStyle::title, 18, 83, 232, 22 },           { "SPEAKER", CaptionStyle::control, 135, 186, 97, 22 },
    { "OFF", CaptionStyle::state, 144, 108, 40, 22 },              { "ON", CaptionStyle::state, 184, 108, 40, 22 },
    { "MIC", CaptionStyle::control, 38, 186, 87, 22 },             { "OFF", CaptionStyle::state, 42, 108, 40, 22 },
    { "ON", CaptionStyle::state, 82, 108, 40, 22 },                { "NOISE", CaptionStyle::title, 3, 423, 232, 22 },
    { "HISS / HUM", CaptionStyle::control, 18, 525, 101, 22 },     { "MOTOR", CaptionStyle::control, 120, 525, 101, 22 },
    { "ENVELOPE", CaptionStyle::control, 71, 633, 97, 22 },        { "OFF", CaptionStyle::state, 80, 555, 40, 22 },
    { "ON", CaptionStyle::state, 120, 555, 40, 22 },               { "ECHO", CaptionStyle::title, 243, 512, 466, 22 },
    { "OFF", CaptionStyle::control, 252, 545, 67, 22 },            { "ON", CaptionStyle::control, 252, 626, 67, 22 },
    { "TIME", CaptionStyle::control, 318, 638, 101, 22 },          { "FEEDBACK", CaptionStyle::control, 426, 613, 101, 22 },
    { "LEVEL", CaptionStyle::control, 534, 638, 101, 22 },         { "MIX", CaptionStyle::control, 630, 545, 67, 22 },
    { "WET", CaptionStyle::control, 630, 626, 67, 22 },            { "MASTER", CaptionStyle::title, 707, 83, 232, 22 },
    { "INPUT", CaptionStyle::control, 722, 185, 101, 22 },         { "OUTPUT", CaptionStyle::control, 824, 185, 101, 22 },
    { "MIX", CaptionStyle::control, 722, 300, 101, 22 },           { "SOFT CLIP", CaptionStyle::control, 825, 292, 97, 22 },
    { "OFF", CaptionStyle::state, 834, 214, 40, 22 },              { "ON", CaptionStyle::state, 874, 214, 40, 22 },
    { "PLAYBACK", CaptionStyle::title, 707, 521, 232, 22 },        { "STOP", CaptionStyle::control, 742, 546, 67, 22 },
    { "START", CaptionStyle::control, 742, 627, 67, 22 },          { "SPEED", CaptionStyle::control, 824, 636, 101, 22 },
    { "OUT TRIM", CaptionStyle::control, 791, 449, 62, 24 },       { "MONO", CaptionStyle::control, 835, 384, 75, 24 },
    { "OFF", CaptionStyle::state, 834, 333, 40, 22 },              { "ON", CaptionStyle::state, 873, 333, 40, 22 },
    { "ROUTING", CaptionStyle::control, 725, 384, 95, 24 },        { "CLEAN", CaptionStyle::state, 727, 333, 45, 22 },
    { "DIRTY", CaptionStyle::state, 776, 333, 45, 22 },
};

// State captions get 12.25, control captions 13.5, and every other style, which is only title,
// 15.5.
inline float captionFontHeight (CaptionStyle style)
{
    return style == CaptionStyle::state ? 12.25f : style == CaptionStyle::control ? 13.5f : 15.5f;
}

// The top bar: 46 high; two dark boxes hold the preset row and the utility buttons.
constexpr float topBarHeight = 46;
// Both boxes run from y 10 to 39, inside the 46-high bar; the utility box ends at 942, eight short
// of the 950 width.
constexpr Place presetTopBox { "presetTopBox", 315, 10, 322, 29 };
constexpr Place utilityTopBox { "utilityTopBox", 850, 10, 92, 29 };
} // namespace artwork::layout
