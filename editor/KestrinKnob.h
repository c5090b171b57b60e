#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/FilmStrip.h"

namespace kestrin
{
/** The framework's rotary control: a slider that paints itself from a film strip and is bound
    to one host parameter. It never talks to the host: the window listens to it and turns its
    drags into gestures, and reads the parameter back into it on its refresh tick.

    Display-only knobs (the reel images and the level meter) have no parameter; the window
    moves their value itself. */
class KestrinKnob : public juce::Slider,
                    public juce::ActionBroadcaster
{
public:
    enum BubbleStyle
    {
        ValueBubble,
        DisplayOnly
    };

    KestrinKnob();
    ~KestrinKnob() override;

    /** Binds the parameter (may be null), sets the range, the value and the double-click
        default from it, takes the film strip and places the knob at (x, y). */
    void setup (juce::AudioProcessorParameter* parameterToUse, const juce::Image& strip, int frames, int x, int y);

    void setFilmStrip (const juce::Image& strip, int frames);

    /** Bounds (x, y) with the frame size divided by the image scale. */
    void placeAt (int x, int y);

    /** For strips stored at twice the design resolution: halves the knob in place. */
    void setDoubleResolution();

    void setKnobRange (double minimum, double maximum, double interval);

    /** Takes the parameter's value unless the knob is pressed; no notification. */
    void refreshFromParameter();

    /** One frame back, wrapping from the first to the last; no notification. */
    void stepFrameBackward();

    int getCurrentFrameIndex() const noexcept;

    void paint (juce::Graphics&) override;
    juce::String getTextFromValue (double value) override;

    juce::AudioProcessorParameter* parameter = nullptr;
    BubbleStyle bubbleStyle = ValueBubble;
    bool swapMouseButtons = false;
    FilmStrip filmStrip;
    double rangeLength = 1.0;
    bool mouseIsDown = false;

    bool editValueEnabled = false;
    bool lockEnabled = false;
    bool locked = false;
    bool randomLockEnabled = false;
    bool randomLocked = false;

    juce::Component* bubbleParent = nullptr;
    float bubbleMaxAlpha = 0.95f;
    float bubbleOffsetX = 0.0f;
    float bubbleOffsetY = 0.0f;
    int editBubbleWidth = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrinKnob)
};
} // namespace kestrin
