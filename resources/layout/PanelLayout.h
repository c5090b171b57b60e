#pragma once

#include <juce_graphics/juce_graphics.h>

/** The control panel's layout in the 950 x 669 design space, read by the editor, which places
    its controls and captions from it, and by the artwork generator, which paints the background
    round the same places (wells under the reels, scales round the knobs, rules by the titles).
    Geometry only, so both may include it.

    A control's size is the size of its image on screen (half its pixel size, as the panel images
    are stored at twice the design resolution); the editor takes the size from the image, and the
    tests hold the images to the sizes written here. Where the design ties a control to another
    one, the tie is written out. */
namespace panelLayout
{
/** The drop shadow under a control, from the control's bounds. */
enum class Shadow
{
    none,
    knob,
    smallKnob,
    standard,
    lamp,
    toggle
};

struct Place
{
    int x, y, width, height;
    Shadow shadow;

    juce::Rectangle<int> bounds() const { return { x, y, width, height }; }
    juce::Point<float> centre() const { return { (float) x + (float) width * 0.5f, (float) y + (float) height * 0.5f }; }
};

inline juce::Rectangle<int> shadowBounds (Shadow kind, juce::Rectangle<int> c)
{
    switch (kind)
    {
        case Shadow::knob: return { c.getX() - 1, c.getY() - 1, c.getWidth() + 2, c.getHeight() + 2 };
        case Shadow::smallKnob: return { c.getX() - 2, c.getY(), c.getWidth() + 4, c.getHeight() + 4 };
        case Shadow::standard: return { c.getX(), c.getY() + 4, c.getWidth(), c.getHeight() };
        case Shadow::lamp: return { c.getX(), c.getY() + 2, c.getWidth(), c.getHeight() };
        case Shadow::toggle: return { c.getX() + 3, c.getY() + 6, c.getWidth() - 4, c.getHeight() - 6 };
        case Shadow::none: break;
    }
    return {};
}

//==============================================================================
// The film-strip displays without a parameter.
constexpr Place leftReel { 255, 108, 170, 170, Shadow::none };
constexpr Place rightReel { 527, 110, 162, 162, Shadow::none };
constexpr Place meter { 366, 324, 218, 59, Shadow::none };

// Knobs, 81 x 81 but for the small Output Trim.
constexpr int knobSize = 81, smallKnobSize = 38;
constexpr Place hiss { 28, 445, knobSize, knobSize, Shadow::knob };
constexpr Place motor { hiss.x + 102, hiss.y, knobSize, knobSize, Shadow::knob };
constexpr Place wowFlutter { 260, 392, knobSize, knobSize, Shadow::knob };
constexpr Place drops { wowFlutter.x + 117, 392, knobSize, knobSize, Shadow::knob };
constexpr Place clicks { drops.x + 117, 392, knobSize, knobSize, Shadow::knob };
constexpr Place tiltEq { clicks.x + 117, 392, knobSize, knobSize, Shadow::knob };
constexpr Place echoTime { 328, 558, knobSize, knobSize, Shadow::knob };
constexpr Place echoFeedback { echoTime.x + 108, echoTime.y - 25, knobSize, knobSize, Shadow::knob };
constexpr Place echoLevel { echoFeedback.x + 108, echoTime.y, knobSize, knobSize, Shadow::knob };
constexpr Place input { 732, 105, knobSize, knobSize, Shadow::knob };
constexpr Place output { input.x + 102, input.y, knobSize, knobSize, Shadow::knob };
constexpr Place mix { input.x, input.y + 115, knobSize, knobSize, Shadow::knob };

// Switches (67 x 67 levers, 45 x 45 toggles), lamps and the envelope button.
constexpr int leverSize = 67, toggleSize = 45;
constexpr Place mic { 48, 120, leverSize, leverSize, Shadow::standard };
constexpr Place speaker { 150, mic.y, leverSize, leverSize, Shadow::standard };
constexpr Place noiseEnv { 86, hiss.y + 122, leverSize, leverSize, Shadow::standard };
constexpr Place envelopeButton { noiseEnv.x - 40, noiseEnv.y + 35, 32, 32, Shadow::none };
constexpr Place runLamp { 314, 316, 42, 42, Shadow::standard };
constexpr Place funkLamp { 593, runLamp.y, 45, 45, Shadow::lamp };
constexpr Place echoBypass { 252, 560, leverSize, leverSize, Shadow::standard };
constexpr Place echoSync { 326, 522, 37, 25, Shadow::none };
constexpr Place echoWetOnly { echoLevel.x + 86, echoBypass.y, leverSize, leverSize, Shadow::standard };
constexpr Place softClip { output.x + 6, mix.y + 6, leverSize, leverSize, Shadow::standard };
constexpr Place routing { 750, 346, toggleSize, toggleSize, Shadow::toggle };
constexpr Place mono { routing.x + 100, routing.y, toggleSize, toggleSize, Shadow::toggle };
constexpr Place recStop { 742, 561, leverSize, leverSize, Shadow::standard };

// Knobs placed after the switches they sit by.
constexpr Place outputTrim { routing.x + 53, routing.y + 68, smallKnobSize, smallKnobSize, Shadow::smallKnob };
constexpr Place recStopSpeed { output.x, recStop.y - 5, knobSize, knobSize, Shadow::knob };

/** The knobs bound to parameters, in panel order. */
constexpr Place knobs[] = { hiss, motor, wowFlutter, drops, clicks, tiltEq, echoTime, echoFeedback, echoLevel,
                            input, output, mix, outputTrim, recStopSpeed };

//==============================================================================
const juce::Rectangle<int> sticker { 50, 360, 145, 41 };
const juce::Rectangle<int> envelopePopup { 50, 556, 134, 100 };

/** The connector lines hang off a control: the envelope link under the envelope button, the
    echo link under the sync lamp. */
inline juce::Rectangle<int> envelopeLinkFor (juce::Rectangle<int> button) { return { button.getX() + 13, button.getY() + 28, 26, 18 }; }
inline juce::Rectangle<int> echoLinkFor (juce::Rectangle<int> syncLamp) { return { 349, syncLamp.getY() + 23, 23, 14 }; }

//==============================================================================
/** The controls a caption can follow. GCC takes each enumerator for a second declaration of
    the place of the same name, though it is only ever reached as Anchor::name. */
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
enum class Anchor
{
    none,
    wowFlutter, drops, clicks, tiltEq, hiss, motor, echoTime, echoFeedback, echoLevel,
    input, output, mix, outputTrim, recStopSpeed,
    mic, speaker, noiseEnv, echoBypass, echoWetOnly, softClip, routing, mono, recStop
};
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

/** Where the control a caption follows sits by design. */
inline juce::Rectangle<int> placeOf (Anchor anchor)
{
    switch (anchor)
    {
        case Anchor::wowFlutter: return wowFlutter.bounds();
        case Anchor::drops: return drops.bounds();
        case Anchor::clicks: return clicks.bounds();
        case Anchor::tiltEq: return tiltEq.bounds();
        case Anchor::hiss: return hiss.bounds();
        case Anchor::motor: return motor.bounds();
        case Anchor::echoTime: return echoTime.bounds();
        case Anchor::echoFeedback: return echoFeedback.bounds();
        case Anchor::echoLevel: return echoLevel.bounds();
        case Anchor::input: return input.bounds();
        case Anchor::output: return output.bounds();
        case Anchor::mix: return mix.bounds();
        case Anchor::outputTrim: return outputTrim.bounds();
        case Anchor::recStopSpeed: return recStopSpeed.bounds();
        case Anchor::mic: return mic.bounds();
        case Anchor::speaker: return speaker.bounds();
        case Anchor::noiseEnv: return noiseEnv.bounds();
        case Anchor::echoBypass: return echoBypass.bounds();
        case Anchor::echoWetOnly: return echoWetOnly.bounds();
        case Anchor::softClip: return softClip.bounds();
        case Anchor::routing: return routing.bounds();
        case Anchor::mono: return mono.bounds();
        case Anchor::recStop: return recStop.bounds();
        case Anchor::none: break;
    }
    return {};
}

enum class CaptionList
{
    state,
    control,
    section
};

/** A caption's bounds from its control's bounds (X, Y, W, H): each of x, y and w is either
    fixed or the control's own plus an offset, y optionally from the control's bottom. */
struct CaptionGeometry
{
    bool xFollows;
    int x;
    bool yFollows, yFromBottom;
    int y;
    bool widthFollows;
    int width;
    int height;

    juce::Rectangle<int> boundsFor (juce::Rectangle<int> c) const
    {
        return { (xFollows ? c.getX() : 0) + x,
                 (yFollows ? (yFromBottom ? c.getBottom() : c.getY()) : 0) + y,
                 (widthFollows ? c.getWidth() : 0) + width,
                 height };
    }
};

/** X + dx, Y + H + dy, W + dw. */
constexpr CaptionGeometry under (int dx, int dy, int dw, int height) { return { true, dx, true, true, dy, true, dw, height }; }
/** X + dx, Y + dy, W + dw. */
constexpr CaptionGeometry over (int dx, int dy, int dw, int height) { return { true, dx, true, false, dy, true, dw, height }; }
/** X + dx, Y + dy, a fixed width. */
constexpr CaptionGeometry beside (int dx, int dy, int width, int height) { return { true, dx, true, false, dy, false, width, height }; }
/** A fixed x and width at Y + dy. */
constexpr CaptionGeometry titleOver (int x, int dy, int width, int height) { return { false, x, true, false, dy, false, width, height }; }
constexpr CaptionGeometry fixed (int x, int y, int width, int height) { return { false, x, false, false, y, false, width, height }; }

struct Caption
{
    const char* text;
    CaptionList list;
    Anchor control;
    CaptionGeometry geometry;
    /** The switch state this caption names (0 or 1), or -1. A state-list caption sets its
        switch to this state when clicked; every such caption lights while the state holds. */
    int state;

    /** Where the caption sits when its control sits where the design puts it. */
    juce::Rectangle<int> designBounds() const { return geometry.boundsFor (placeOf (control)); }
};

/** All 43 captions, in the order they are created. */
inline const Caption captions[] = {
    { "WOW / FLUTTER", CaptionList::control, Anchor::wowFlutter, under (-10, -1, 20, 22), -1 },
    { "DROPS", CaptionList::control, Anchor::drops, under (-10, -1, 20, 22), -1 },
    { "CLICKS", CaptionList::control, Anchor::clicks, under (-10, -1, 20, 22), -1 },
    { "TILT EQ", CaptionList::control, Anchor::tiltEq, under (-10, -1, 20, 22), -1 },
    { "DEVICES", CaptionList::section, Anchor::input, titleOver (18, -22, 232, 22), -1 },
    { "SPEAKER", CaptionList::control, Anchor::speaker, under (-15, -1, 30, 22), -1 },
    { "OFF", CaptionList::state, Anchor::speaker, beside (-6, -12, 40, 22), 0 },
    { "ON", CaptionList::state, Anchor::speaker, beside (34, -12, 40, 22), 1 },
    { "MIC", CaptionList::control, Anchor::mic, under (-10, -1, 20, 22), -1 },
    { "OFF", CaptionList::state, Anchor::mic, beside (-6, -12, 40, 22), 0 },
    { "ON", CaptionList::state, Anchor::mic, beside (34, -12, 40, 22), 1 },
    { "NOISE", CaptionList::section, Anchor::hiss, titleOver (3, -22, 232, 22), -1 },
    { "HISS / HUM", CaptionList::control, Anchor::hiss, under (-10, -1, 20, 22), -1 },
    { "MOTOR", CaptionList::control, Anchor::motor, under (-10, -1, 20, 22), -1 },
    { "ENVELOPE", CaptionList::control, Anchor::noiseEnv, under (-15, -1, 30, 22), -1 },
    { "OFF", CaptionList::state, Anchor::noiseEnv, beside (-6, -12, 40, 22), 0 },
    { "ON", CaptionList::state, Anchor::noiseEnv, beside (34, -12, 40, 22), 1 },
    { "ECHO", CaptionList::section, Anchor::none, fixed (243, 512, 466, 22), -1 },
    { "OFF", CaptionList::control, Anchor::echoBypass, over (0, -15, 0, 22), 0 },
    { "ON", CaptionList::control, Anchor::echoBypass, under (0, -1, 0, 22), 1 },
    { "TIME", CaptionList::control, Anchor::echoTime, under (-10, -1, 20, 22), -1 },
    { "FEEDBACK", CaptionList::control, Anchor::echoFeedback, under (-10, -1, 20, 22), -1 },
    { "LEVEL", CaptionList::control, Anchor::echoLevel, under (-10, -1, 20, 22), -1 },
    { "MIX", CaptionList::control, Anchor::echoWetOnly, over (0, -15, 0, 22), 0 },
    { "WET", CaptionList::control, Anchor::echoWetOnly, under (0, -1, 0, 22), 1 },
    { "MASTER", CaptionList::section, Anchor::input, titleOver (707, -22, 232, 22), -1 },
    { "INPUT", CaptionList::control, Anchor::input, under (-10, -1, 20, 22), -1 },
    { "OUTPUT", CaptionList::control, Anchor::output, under (-10, -1, 20, 22), -1 },
    { "MIX", CaptionList::control, Anchor::mix, under (-10, -1, 20, 22), -1 },
    { "SOFT CLIP", CaptionList::control, Anchor::softClip, under (-15, -1, 30, 22), -1 },
    { "OFF", CaptionList::state, Anchor::softClip, beside (-6, -12, 40, 22), 0 },
    { "ON", CaptionList::state, Anchor::softClip, beside (34, -12, 40, 22), 1 },
    { "PLAYBACK", CaptionList::section, Anchor::recStopSpeed, titleOver (707, -35, 232, 22), -1 },
    { "STOP", CaptionList::control, Anchor::recStop, over (0, -15, 0, 22), 1 },
    { "START", CaptionList::control, Anchor::recStop, under (0, -1, 0, 22), 0 },
    { "SPEED", CaptionList::control, Anchor::recStopSpeed, under (-10, -1, 20, 22), -1 },
    { "OUT TRIM", CaptionList::control, Anchor::outputTrim, under (-12, -3, 24, 24), -1 },
    { "MONO", CaptionList::control, Anchor::mono, under (-15, -7, 30, 24), -1 },
    { "OFF", CaptionList::state, Anchor::mono, beside (-16, -13, 40, 22), 0 },
    { "ON", CaptionList::state, Anchor::mono, beside (23, -13, 40, 22), 1 },
    { "ROUTING", CaptionList::control, Anchor::routing, under (-25, -7, 50, 24), -1 },
    { "CLEAN", CaptionList::state, Anchor::routing, beside (-23, -13, 45, 22), 0 },
    { "DIRTY", CaptionList::state, Anchor::routing, beside (26, -13, 45, 22), 1 },
};

struct CaptionStyle
{
    float fontHeight;
    bool bold;
    bool takesClicks;
};

constexpr CaptionStyle stateCaptionStyle { 12.25f, false, true };
constexpr CaptionStyle controlCaptionStyle { 13.5f, false, false };
constexpr CaptionStyle sectionTitleStyle { 15.5f, true, false };

inline CaptionStyle styleOf (CaptionList list)
{
    return list == CaptionList::state ? stateCaptionStyle : list == CaptionList::control ? controlCaptionStyle : sectionTitleStyle;
}
} // namespace panelLayout
