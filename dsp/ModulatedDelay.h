#pragma once

#include <vector>

#include "dsp/Lfo.h"
#include "dsp/ValueSmoother.h"

/** Stereo short delay swept by a sine whose own rate wanders at random between 5 and 35 Hz,
    read with 4-point cubic interpolation. The output replaces the input: at depth 0 it is a
    plain 3-sample delay, at depth 1 it sweeps between 3 and 3 + baseDelaySamples. */
struct ModulatedDelay
{
    /** Sample history that keeps a copy of its first three entries past the end, so four
        consecutive entries can always be read without wrapping. */
    struct CubicRing
    {
        std::vector<float> storage;
        int32_t count = 0;
        int32_t size = 0;

        explicit CubicRing (int32_t ringSize)
            : storage (static_cast<size_t> (ringSize + 3), 0.0f), size (ringSize)
        {
        }

        void push (float x) noexcept
        {
            storage[static_cast<size_t> (count)] = x;
            if (count < 3)
                storage[static_cast<size_t> (count + size)] = x;
            if (++count >= size)
                count = 0;
        }

        /** Catmull-Rom read `delaySamples` behind the newest entry, taken before the next push. */
        float read (float delaySamples) const noexcept;
    };

    struct SineOscillator
    {
        float sampleRate = 44100.0f;
        float frequency = 0.0f;
        float phase = 0.0f;
    };

    float baseDelaySeconds = 0.002f;
    float rate = 2.0f;
    SineOscillator oscillator;
    Lfo wander;
    CubicRing leftRing { ringSizeFor (0.002f) };
    CubicRing rightRing { ringSizeFor (0.002f) };
    ValueSmoother rateRamp;
    ValueSmoother depthRamp;
    double sampleRate = 44100.0;
    int32_t baseDelaySamples = 1;
    float depthRequest = 0.5f;
    float currentDelay = 0.0f;

    ModulatedDelay();

    void prepare (double newSampleRate) noexcept;

    /** Sets the sweep depth (0..1); changes ramp over 70 ms. */
    void setMix (float depth) noexcept
    {
        depthRequest = depth;
        depthRamp.setTarget (depth);
    }

    void processBlock (float* left, float* right, int numSamples) noexcept;

private:
    static int32_t ringSizeFor (float seconds) noexcept { return static_cast<int32_t> (seconds * 100000.0f * 2.0f); }

    float nextSweep() noexcept;
};
