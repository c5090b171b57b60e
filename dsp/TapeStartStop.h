#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

#include "dsp/DelayLine.h"

/** The recorder's transport. A stop slows the signal to a standstill (a varispeed delay loses
    speed, so the pitch falls) while it fades to silence, and then stays silent; a start fades
    in while the speed rises from standstill, then crossfades back to the undelayed signal.
    Both movements take the duration set from "RecStop Speed".

    The editor reads the state and the slowdown on the message thread; the audio thread writes
    them. While running steadily the block is not touched. */
class TapeStartStop
{
public:
    enum State : int32_t
    {
        running = 0,
        stopped = 1,
        starting = 2,
        stopping = 3
    };

    explicit TapeStartStop (float maximumMilliseconds);

    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Lands on the requested state without a movement and empties the delay. */
    void reset();

    void requestStop() noexcept;
    void requestStart() noexcept;

    /** Held within [0, the maximum given at construction]. */
    void setDurationMs (float milliseconds) noexcept;

    int getState() const noexcept { return state.load (std::memory_order_relaxed); }

    /** Lost speed at the end of the last block: 0 at normal speed, 1 at standstill. */
    float getSlowdown() const noexcept { return currentSlowdown.load (std::memory_order_relaxed); }

    /** Any block length; channels beyond those given to prepare() are left alone. */
    void processBlock (juce::dsp::AudioBlock<float> block, int numSamples) noexcept;

    /** The "Tape Start" and "Tape Stop" options: without a movement the state jumps. */
    std::atomic<bool> startEnabled { true };
    std::atomic<bool> stopEnabled { true };

    /** The longest delay memory the unit makes, in frames per channel: 32 MiB for two
        channels, which holds a movement of 10 s at every rate up to 798 kHz. */
    static constexpr int largestDelayFrames = 1 << 22;

    /** The delay memory that a movement of the longest duration needs at a rate, in samples,
        within largestDelayFrames. */
    static int maximumDelayFor (float maximumMilliseconds, double sampleRate) noexcept;

    /** Frames per channel of the delay memory made by the last prepare(). */
    int getDelayMemoryFrames() const noexcept { return delayLine.buffer.getNumSamples(); }

private:
    void beginStop (int movementSamples) noexcept;
    void beginStart (int movementSamples) noexcept;
    void runMovement (juce::dsp::AudioBlock<float>& block, int numChannels, int numSamples, bool blendToDry) noexcept;
    float nextLag() noexcept;

    DelayLine<float, DelayLineInterpolationTypes::Lagrange3rd> delayLine;
    double sampleRate = 44100.0;
    juce::dsp::LogRampedValue<float> fade { 0.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> slowdown { 0.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> blend { 0.0f };
    float maximumMs;
    float lag = 0.0f;
    int preparedChannels = 0;
    std::atomic<int32_t> requested { 0 };
    std::atomic<float> durationMs;
    std::atomic<int32_t> state { running };
    std::atomic<bool> noBlockYet { true };
    std::atomic<float> currentSlowdown { 0.0f };
};
