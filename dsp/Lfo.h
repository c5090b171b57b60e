#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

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

    /** At least 0.01 Hz; the phase carries on. Owners call it per sample, mostly with the
        rate it already has, so that case costs one comparison. */
    void setRate (float hz) noexcept
    {
        if (hz != rate)
            changeRate (hz);
    }

    /** Restarts the random sequence from a fixed seed and draws the table again. */
    void setSeed (juce::int64 seed) noexcept;

    /** Sine, within +-level. */
    float getNextValue() noexcept
    {
        const auto position = wrapIntoTable (phase);
        const auto index = static_cast<int> (position);
        const auto fraction = position - static_cast<float> (index);
        phase = position + increment;

        const auto value = (1.0f - fraction) * sineTable[index] + fraction * sineTable[index + 1];
        smoothed = smoothingB * smoothed + smoothingA * value;
        output = static_cast<float> (smoothed);
        return output * level.next();
    }

    /** getNextValue for each of numValues frames in turn, with the phase, the one-pole and the
        level in registers, so a run costs no store and reload of them from frame to frame. */
    void getNextValues (float* values, int numValues) noexcept
    {
        auto runPhase = phase;
        auto runSmoothed = smoothed;
        auto runLevel = level;
        auto runOutput = output;
        const auto a = smoothingA;
        const auto b = smoothingB;
        const auto step = increment;

        for (int i = 0; i < numValues; ++i)
        {
            const auto position = wrapIntoTable (runPhase);
            const auto index = static_cast<int> (position);
            const auto fraction = position - static_cast<float> (index);
            runPhase = position + step;

            const auto value = (1.0f - fraction) * sineTable[index] + fraction * sineTable[index + 1];
            runSmoothed = b * runSmoothed + a * value;
            runOutput = static_cast<float> (runSmoothed);
            values[i] = runOutput * runLevel.next();
        }

        phase = runPhase;
        smoothed = runSmoothed;
        level = runLevel;
        output = runOutput;
    }

    /** Random steps, within [0, level). */
    float getNextRandomValue() noexcept
    {
        if (! (phase < static_cast<float> (tableSize)))
            refillRandomTable();

        const auto position = wrapIntoTable (phase);
        const auto index = static_cast<int> (position);
        phase = position + increment;

        smoothed = smoothingB * smoothed + smoothingA * randomTable[index];
        output = (static_cast<float> (smoothed) + 1.0f) * 0.5f * level.next();
        return output;
    }

    /** getNextRandomValue for each of numValues frames in turn. Between the rare refills of the
        table the phase, the one-pole and the level stay in registers, so a run costs no store
        and reload of them from frame to frame. */
    void getNextRandomValues (float* values, int numValues) noexcept
    {
        for (int i = 0; i < numValues;)
        {
            if (! (phase < static_cast<float> (tableSize)))
                refillRandomTable();

            auto runPhase = phase;
            auto runSmoothed = smoothed;
            auto runLevel = level;
            const auto a = smoothingA;
            const auto b = smoothingB;
            const auto step = increment;
            float value;

            do
            {
                const auto position = wrapIntoTable (runPhase);
                const auto index = static_cast<int> (position);
                runPhase = position + step;

                runSmoothed = b * runSmoothed + a * randomTable[index];
                value = (static_cast<float> (runSmoothed) + 1.0f) * 0.5f * runLevel.next();
                values[i++] = value;
            } while (i < numValues && runPhase < static_cast<float> (tableSize));

            phase = runPhase;
            smoothed = runSmoothed;
            level = runLevel;
            output = value;
        }
    }

private:
    void changeRate (float hz) noexcept;
    void setSmoothingCutoff (double normalisedCutoff) noexcept;
    void refillRandomTable() noexcept;
    float nextRandomSample() noexcept;

    static float wrapIntoTable (float position) noexcept
    {
        // Wraps any position, however far a high rate has carried it; a non-finite phase
        // restarts the cycle rather than indexing outside the table.
        if (position >= static_cast<float> (tableSize))
            position = std::fmod (position, static_cast<float> (tableSize));

        return position >= 0.0f && position < static_cast<float> (tableSize) ? position : 0.0f;
    }
};

