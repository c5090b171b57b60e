#pragma once

#include <juce_core/juce_core.h>

#include "dsp/ValueSmoother.h"

/** Wavetable low-frequency oscillator with a smoothed output level and a 100 Hz one-pole on
    its output. Two read paths: a bipolar, linearly interpolated sine, and a unipolar random
    sample-and-hold that draws two new values per cycle.

    The random generator is seeded from the clock; tests pass their own seed. */
struct Lfo
{
    static constexpr int tableSize = 1024;

    explicit Lfo (juce::int64 seed = juce::Time::currentTimeMillis());

    double smoothingA = 0.0;
    double smoothingB = 0.0;
    double smoothed = 0.0;
    float phase = 0.0f;
    float output = 0.0f;
    float rate = 1.0f;
    double sampleRate = 44100.0;
    float increment = 0.0f;
    ValueSmoother level;
    float sineTable[tableSize + 1];
    float randomTable[tableSize + 1];
    juce::Random random;

    /** Keeps the phase and the one-pole state; the level jumps to its target. */
    void setSampleRate (double newSampleRate) noexcept;

    /** At least 0.01 Hz; the phase carries on. */
    void setRate (float hz) noexcept;

    /** Restarts the random sequence from a fixed seed and draws the table again. */
    void setSeed (juce::int64 seed) noexcept;

    /** Sine, within +-level. */
    float getNextValue() noexcept;

    /** Random steps, within [0, level). */
    float getNextRandomValue() noexcept;

private:
    void setSmoothingCutoff (double normalisedCutoff) noexcept;
    void refillRandomTable() noexcept;
    float nextRandomSample() noexcept;
    static float wrapIntoTable (float position) noexcept;
};
