/*
 * Checks how a film strip, with its frames stacked top to bottom in one image, picks a frame for a
 * value and sizes itself for an image scale, and then how a KestrinKnob built on a strip paints,
 * steps and follows its parameter. The test strips fill frame i with grey level 10 i, so
 * paintedFrame can read the drawn frame back from the centre pixel's red channel divided by ten.
 * The knob tests call setup first and only then change range or resolution, and read results from
 * snapshots, getValue or getCurrentFrameIndex.
 */
#include <gtest/gtest.h>

#include "core/KestrinParameters.h"
#include "editor/KestrinKnob.h"

namespace
{
/** A strip whose frame i is filled with the grey level 10 i, so a painted frame names itself. */
juce::Image numberedStrip (int frames, int frameWidth, int frameHeight)
{
    // Frames are stacked vertically, so the image is frameWidth wide and frames x frameHeight
    // tall; the last argument clears it first.
    juce::Image strip (juce::Image::RGB, frameWidth, frames * frameHeight, true);
    juce::Graphics g (strip);
    for (int i = 0; i < frames; ++i)
    {
        // Frame i gets grey 10 i out of 255: frame 9 is 90 and frame 19 is 190.
        g.setColour (juce::Colour::greyLevel ((float) (10 * i) / 255.0f));
        g.fillRect (0, i * frameHeight, frameWidth, frameHeight);
    }
    return strip;
}

int paintedFrame (kestrin::KestrinKnob& knob)
{
    const auto snapshot = knob.createComponentSnapshot (knob.getLocalBounds());
    // Dividing the centre pixel's red by ten and rounding gives the frame back, so red 90 reads as
    // frame 9; the rounding absorbs a few levels of difference.
    return juce::roundToInt (snapshot.getPixelAt (snapshot.getWidth() / 2, snapshot.getHeight() / 2).getRed() / 10.0f);
}
} // namespace

TEST (FilmStrip, FrameIndexFromValue)
{
    kestrin::FilmStrip strip;
    strip.set (numberedStrip (20, 8, 6), 20);

    struct Case
    {
        double value, minimum, rangeLength;
        int frame;
    };
    // The expected frames fit (value − minimum) / rangeLength x (frames − 1), truncated and
    // clamped: 0.5 x 19 = 9.5 gives 9, 0.525 x 19 = 9.975 gives 9, and 128 / 129 x 19 ≈ 18.85
    // gives 18.
    const Case cases[] = {
        { 0.0, 0.0, 1.0, 0 },
        { 1.0, 0.0, 1.0, 19 },
        { 0.5, 0.0, 1.0, 9 },     // 9.5 truncates
        { 0.999, 0.0, 1.0, 18 },
        { 2.1 * 0.25, 0.0, 1.0, 9 },
        { 3.0, 0.0, 1.0, 19 },    // beyond the range: the last frame
        { -1.0, 0.0, 1.0, 0 },
        { 128.0, 0.0, 129.0, 18 }, // the reels' range
    };
    for (const auto& c : cases)
        EXPECT_EQ (strip.frameIndexFor (c.value, c.minimum, c.rangeLength), c.frame) << c.value;

    kestrin::FilmStrip reel;
    reel.set (numberedStrip (129, 4, 4), 129);
    // With 129 frames, 128 / 129 x 128 ≈ 127.01 truncates to 127, and 1 / 129 x 128 ≈ 0.99
    // truncates to 0.
    EXPECT_EQ (reel.frameIndexFor (128.0, 0.0, 129.0), 127) << "the reels never show their last frame";
    EXPECT_EQ (reel.frameIndexFor (1.0, 0.0, 129.0), 0);
}

TEST (FilmStrip, SizeIsTheFrameDividedByTheImageScale)
{
    kestrin::FilmStrip strip;
    // A 162 x 20898 image split into 129 frames gives 162 x 162 frames; at image scale 2 they are
    // drawn at half size, 81 x 81, at the given position.
    strip.set (juce::Image (juce::Image::RGB, 162, 162 * 129, false), 129);
    EXPECT_EQ (strip.frameWidth, 162);
    EXPECT_EQ (strip.frameHeight, 162);
    strip.imageScale = 2;
    EXPECT_EQ (strip.boundsAt (28, 445), juce::Rectangle<int> (28, 445, 81, 81));

    strip.set (juce::Image (juce::Image::RGB, 436, 2360, false), 20);
    // A 436 x 2360 image in 20 frames is 436 x 118 per frame, which halves to 218 x 59.
    EXPECT_EQ (strip.boundsAt (366, 324), juce::Rectangle<int> (366, 324, 218, 59));

    strip.set (juce::Image (juce::Image::RGB, 77, 77 * 3, false), 3);
    EXPECT_EQ (strip.boundsAt (0, 0).getWidth(), 39) << "38.5 rounds up";

    // An empty image leaves no frames, whatever frame count is asked for.
    strip.set ({}, 129);
    EXPECT_EQ (strip.numFrames, 0);
    EXPECT_TRUE (strip.isEmpty());
}

TEST (KestrinKnob, PaintsTheFrameOfItsValue)
{
    kestrin::KestrinKnob knob;
    knob.bubbleStyle = kestrin::KestrinKnob::DisplayOnly;
    // A 20 x 12 frame placed at (3, 4) becomes 10 x 6 once setDoubleResolution halves it.
    knob.setup (nullptr, numberedStrip (20, 20, 12), 20, 3, 4);
    knob.setDoubleResolution();
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (3, 4, 10, 6));

    // 0.2 x 19 = 3.8 truncates to frame 3, the same rule as in FrameIndexFromValue.
    const std::pair<double, int> cases[] = { { 0.0, 0 }, { 0.5, 9 }, { 1.0, 19 }, { 0.2, 3 } };
    for (const auto& [value, frame] : cases)
    {
        knob.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (paintedFrame (knob), frame) << value;
    }

    // The meter: a level of 1 / 2.1 or more shows the last frame.
    knob.setValue (0.48 * 2.1, juce::dontSendNotification);
    EXPECT_EQ (knob.getCurrentFrameIndex(), 19);
}

TEST (KestrinKnob, WithoutAStripPaintsNothing)
{
    kestrin::KestrinKnob knob;
    knob.setup (nullptr, {}, 129, 0, 0);
    knob.setSize (20, 20);
    juce::Image canvas (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (canvas);
    // Without an image the knob draws nothing, so the centre of the cleared ARGB canvas keeps an
    // alpha of 0.
    knob.paintEntireComponent (g, false);
    EXPECT_EQ (canvas.getPixelAt (10, 10).getAlpha(), 0);
}

TEST (KestrinKnob, ReelStepsBackwardAndWraps)
{
    kestrin::KestrinKnob reel;
    reel.bubbleStyle = kestrin::KestrinKnob::DisplayOnly;
    reel.setup (nullptr, numberedStrip (129, 4, 4), 129, 0, 0);
    // The range runs from 0 to 129 in steps of 1; with 129 frames the last frame is 128.
    reel.setKnobRange (0.0, 129.0, 1.0);

    reel.setValue (2.0, juce::dontSendNotification);
    reel.stepFrameBackward();
    EXPECT_EQ (reel.getValue(), 1.0);
    reel.stepFrameBackward();
    reel.stepFrameBackward();
    // Two steps back from 1 go to 0 and then wrap to 128, not to the range's top value of 129.
    EXPECT_EQ (reel.getValue(), 128.0) << "wraps to the last frame";
}

TEST (KestrinKnob, FollowsItsParameterUnlessPressed)
{
    kestrin::KestrinParameterFloat parameter ({ "Hiss", 1 }, 0.5f, nullptr, kestrin::percent, { 0.0f, 1.0f });
    kestrin::KestrinKnob knob;
    knob.setup (&parameter, numberedStrip (129, 4, 4), 129, 0, 0);

    // The float parameters' step is 1 / 2147483647: values snap to within a few 1e-10.
    EXPECT_NEAR (knob.getValue(), 0.5, 1.0e-9);
    // The double-click value is the parameter's default of 0.5, and a knob with a parameter gets
    // locking, value editing and random locking.
    EXPECT_EQ (knob.getDoubleClickReturnValue(), 0.5);
    EXPECT_TRUE (knob.lockEnabled && knob.editValueEnabled && knob.randomLockEnabled);
    EXPECT_EQ (knob.getTitle(), "Hiss");

    parameter.setValue (0.8f);
    // While mouseIsDown is set, a refresh leaves the value alone, so the parameter does not move a
    // knob that is being pressed; clearing the flag lets the next refresh take 0.8.
    knob.mouseIsDown = true;
    knob.refreshFromParameter();
    EXPECT_NEAR (knob.getValue(), 0.5, 1.0e-9) << "a pressed knob is left alone";

    knob.mouseIsDown = false;
    knob.refreshFromParameter();
    // 0.8f widened to a double is about 0.80000001, which is inside the 1e-6 tolerance.
    EXPECT_NEAR (knob.getValue(), 0.8, 1.0e-6);
    EXPECT_EQ (knob.getTextFromValue (0.8), parameter.getText (0.8f, 4));

    kestrin::KestrinKnob display;
    display.bubbleStyle = kestrin::KestrinKnob::DisplayOnly;
    // With no parameter and no strip, the knob shows "na" as its text and offers neither locking
    // nor value editing.
    display.setup (nullptr, {}, 0, 0, 0);
    EXPECT_EQ (display.getTextFromValue (0.3), "na");
    EXPECT_FALSE (display.lockEnabled || display.editValueEnabled);
}
