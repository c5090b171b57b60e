#pragma once

#include <atomic>

#include "dsp/OnePole.h"
#include "dsp/StateVariableFilter.h"
#include "dsp/StereoRing.h"
#include "dsp/ValueSmoother.h"
#include "dsp/WireClicksGenerator.h"
#include "dsp/WireDropsEmulation.h"
#include "dsp/WireEngine.h"

/** The echo: a stereo delay whose input is pre-shaped and saturated and whose feedback is
    low-passed and soft-limited. With dirty routing the feedback also runs
    through its own drops, clicks and wire engine, so every repeat gathers more of the wire.

    The delay time glides towards the loop time, so a new echo time sweeps the repeats' pitch.
    The memory is sized in prepare() for the rate the echo runs at, so every echo time comes
    back on time at every sample rate and oversampling factor, up to 10 seconds and at most
    2^24 frames (128 MiB for the two channels); only times beyond that are held at the bound.
    A non-finite output becomes silence and empties the echo; outputs are bounded to +-10. */
struct WireEcho
{
    /** The longest division, 8 beats, down to 48 bpm. */
    static constexpr double longestDelaySeconds = 10.0;
    /** The memory bound: 16x oversampling at 176.4 or 192 kHz reaches it before 10 s. */
    static constexpr int largestRingLength = 1 << 24;

    /** The frames the echo keeps at a rate: the longest delay and the frame being written. */
    static int ringLengthFor (double rate) noexcept;

    /** The free-running loop time of the "Echo Time" knob: 1 ms to 1 s. */
    static float freeLoopTimeFor (float timeParameter) noexcept { return timeParameter * 0.999f + 0.001f; }

    WireEcho() = default;

    /** A repeated rate only re-arms the echo; a new rate sizes the memory for it (which
        allocates), sets everything up and clears it. */
    void prepare (double rate);

    /** The longest delay the memory holds at the prepared rate, in seconds. */
    double longestDelayInSeconds() const noexcept { return longestDelaySamples / sampleRate; }

    /** Empties the delay memory, the feedback filter and the feedback samples. */
    void clear();

    /** The loop time from the present sync flag, division, echo time and tempo. */
    void updateLoopTime() noexcept;

    /** Switches the echo on or off through its 10 ms ramp. Without doppler a switch makes the
        delay jump to its new time instead of growing from zero, so the first repeat comes at
        the full loop time. */
    void setEnabled (bool on) noexcept;

    /** Faded in and out by the echo switch; switched off and settled, the echo waits. */
    void processBlock (float* left, float* right, int numSamples, ValueSmoother& switchSmoother) noexcept;
    void processSample (float& left, float& right) noexcept;

    /** Tests fix the random drops and wire wander in the feedback path. */
    void setRandomSeed (juce::int64 seed) noexcept;

    WireDropsEmulation drops;
    WireClicksGenerator clicks;
    WireEngine engine;
    /** Not a real rate: the rate until a preparation has completed, so the next one sets up. */
    static constexpr double unpreparedRate = 44100.42;
    double sampleRate = unpreparedRate;
    bool snapDelayTime = true;
    bool ready = false;
    StereoRing delayBuffer { 4 };
    double longestDelaySamples = 3.0;
    double readPosition = 0.0;
    float loopTimeSeconds = 0.0f;
    float timeParameter = 0.0f;
    float delayTime = 0.0f;
    ValueSmoother level;
    ValueSmoother enable;
    ValueSmoother dryGain;
    ValueSmoother feedback;
    float feedbackLeft = 0.0f;
    float feedbackRight = 0.0f;
    bool syncToTempo = false;
    int32_t divisionIndex = 0;
    // Written by the message thread (options menu, state load), read per sample here.
    std::atomic<bool> doppler { true };
    std::atomic<bool> levelPost { true };
    bool routingDirty = false;
    double tempoBpm = 120.0;
    static constexpr double noteLengths[15] { 8.0, 4.0, 3.0, 2.6666, 2.0, 1.5, 1.3332, 1.0,
                                              0.75, 0.6668, 0.5, 0.375, 0.3332, 0.25, 0.1666 };
    OnePole delayGlide;
    StateVariableFilter filter;
    double k1 = 1.128409090909091;
    double k2 = 0.10113636363636364;

private:
    /** What a frame does that does not depend on the signal: the smoothers' steps and the
        position it reads at. */
    struct FrameControls
    {
        double readPosition = 0.0;
        float feedbackAmount = 0.0f;
        float levelBeforeTap = 1.0f;
        float echoOn = 0.0f;
        float wetLevel = 1.0f;
        float dryLevel = 1.0f;
        bool levelAfterTap = true;
    };

    static constexpr int stageLength = StereoRing::maxStagedFrames;

    void processFrame (float& left, float& right) noexcept;
    void nextControls (FrameControls& controls, bool levelAfterTap, int framesAhead) noexcept;
    void processFrameWith (float& left, float& right, const FrameControls& controls) noexcept;
    static void mixOutput (float dryLeft, float dryRight, float tapLeft, float tapRight, const FrameControls& controls,
                           float& left, float& right) noexcept;
    float writeSample (float dry, float feedbackSample, float amount) const noexcept;
    void writeFrame (float dryLeft, float dryRight, float feedbackSampleLeft, float feedbackSampleRight, float amount,
                     float& left, float& right) const noexcept;
    void runFeedbackPath() noexcept;
    void advanceDelayTime (int framesAhead) noexcept;

    // The staged path: runs of frames whose reads all reach back before the run.
    void processRun (float* left, float* right, int numSamples) noexcept;
    void nextRunControls (int frames, bool levelAfterTap) noexcept;
    bool controlsSettled() const noexcept;
    bool readsPrecedeRun (const FrameControls* controls, int numFrames) const noexcept;
    int processStages (float* left, float* right, const FrameControls* controls, int numFrames) noexcept;
    void readTaps (const FrameControls* controls, int numFrames) noexcept;
    int mixOutputs (const float* left, const float* right, const FrameControls* controls, int numFrames) noexcept;
    void feedbackStage (const FrameControls* controls, int numFrames) noexcept;
    void writeStage (const float* left, const float* right, const FrameControls* controls, int numFrames) noexcept;

    FrameControls runControls[stageLength];
    float tapsLeft[stageLength] {};
    float tapsRight[stageLength] {};
    float outputsLeft[stageLength] {};
    float outputsRight[stageLength] {};
    float feedbacksLeft[stageLength] {};
    float feedbacksRight[stageLength] {};
};
