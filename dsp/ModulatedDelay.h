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

        /** A new size empties the history (and may allocate); the same size keeps it. */
        void setSize (int32_t ringSize)
        {
            if (ringSize == size)
                return;

            storage.assign (static_cast<size_t> (ringSize + 3), 0.0f);
            size = ringSize;
            count = 0;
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

        /** The block through a delay of exactly 3 samples: per sample the same read and push
            as read (3) then push, in place. */
        void processFixedDelay (float* samples, int numSamples) noexcept;

        /** The 4-point Catmull-Rom cubic between y1 and y2 at t. */
        static float interpolate (float y0, float y1, float y2, float y3, float t) noexcept
        {
            const auto c0 = y1;
            const auto c1 = 0.5f * (y2 - y0);
            const auto c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
            const auto c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
            return ((c3 * t + c2) * t + c1) * t + c0;
        }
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
    CubicRing leftRing { ringSizeFor (1) };
    CubicRing rightRing { ringSizeFor (1) };
    ValueSmoother rateRamp;
    ValueSmoother depthRamp;
    double sampleRate = 44100.0;
    int32_t baseDelaySamples = 1;
    float depthRequest = 0.5f;
    float currentDelay = 0.0f;

    ModulatedDelay();

    /** Sizes the history for the rate's longest sweep, which may allocate. */
    void prepare (double newSampleRate);

    /** Sets the sweep depth (0..1); changes ramp over 70 ms. */
    void setMix (float depth) noexcept
    {
        depthRequest = depth;
        depthRamp.setTarget (depth);
    }

    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** Whether blocks run through the plain 3-sample delay: the depth has settled at 0. */
    bool isUnswept() const noexcept { return ! depthRamp.isSmoothing() && depthRamp.target == 0.0f; }

    /** processBlock for an unswept delay that hands each delayed frame on to the next unit's
        step, so that unit's work overlaps the oscillator's, which runs on beside it. */
    template <typename FrameStep>
    void processUnsweptBlock (float* left, float* right, int numSamples, FrameStep&& nextUnit) noexcept
    {
        delayUnswept (left, right, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            nextSweep (false);
            nextUnit (left[i], right[i]);
        }
    }

private:
    /** The longest sweep, its fixed 3 samples and the interpolation's neighbours, at any rate. */
    static int32_t ringSizeFor (int32_t sweepSamples) noexcept { return sweepSamples + 8; }

    /** The sweep in [0, 1]; 0 without its sine when it is not heard. */
    float nextSweep (bool heard) noexcept;
    void processUnsweptBlock (float* left, float* right, int numSamples) noexcept;
    void delayUnswept (float* left, float* right, int numSamples) noexcept;
};
