#pragma once

#include <complex>

#include "dsp/StereoVector.h"
#include "dsp/ValueSmoother.h"

/** Two-channel topology-preserving (trapezoidal) state-variable filter in single precision,
    with eight output modes and smoothed cutoff, resonance and gain.

    Nothing in the product moves the resonance ramp off its start value of 0.01, so every
    prepared filter runs with a damping of 0.99. */
struct StateVariableFilter
{
    enum Mode
    {
        lowPass = 0,
        bandPass = 1,
        highPass = 2,
        unitBandPass = 3,
        bandBoost = 4,
        notch = 5,
        allPass = 6,
        peak = 7
    };

    int32_t type = lowPass;
    float cutoff = 1000.0f;
    float q = 1.0f;
    float gain = 0.0f;
    double sampleRate = 44100.0;
    float g = 1.0f;
    float r = 1.0f;
    float gainUsed = 0.0f;
    // Derived from g and r whenever they change, so the per-sample path only multiplies, adds
    // and divides by a ready denominator.
    float twoR = 2.0f;
    float feedbackGain = 3.0f;
    float denominator = 4.0f;
    float s1[2] {};
    float s2[2] {};
    ValueSmoother cutoffRamp;
    ValueSmoother resonanceRamp;
    ValueSmoother gainRamp;
    float maxCutoff = 22000.0f;
    float smoothingSeconds = 0.01f;

    /** Does nothing when the rate is already the stored one. */
    void setSampleRate (double newSampleRate) noexcept;
    void setSmoothingTime (float seconds) noexcept;

    /** Held within [1, maxCutoff]; reached through the cutoff ramp. */
    void setCutoff (float hz) noexcept { cutoffRamp.setTarget (limitCutoff (hz)); }
    void setCutoffImmediate (float hz, bool update) noexcept;
    void setType (int mode) noexcept { type = mode; }

    /** Clears the state and lands every ramp on its target. */
    void reset (bool update) noexcept;
    void updateCoefficients() noexcept;

    /** Channel 0 advances the ramps, so process the left channel of a frame first. */
    float processSample (float x, int channel) noexcept
    {
        if (channel == 0)
            advanceRamps();

        return processSampleFixed (x, channel);
    }

    /** Filters without moving the ramps. */
    float processSampleFixed (float x, int channel) noexcept
    {
        const auto hp = (x - feedbackGain * s1[channel] - s2[channel]) / denominator;
        const auto bp = g * hp + s1[channel];
        s1[channel] = g * hp + bp;
        const auto lp = g * bp + s2[channel];
        s2[channel] = g * bp + lp;

        return selectOutput (x, lp, bp, hp);
    }

    /** Both channels of a frame with the ramps advanced once, as processSample on the left
        channel and then on the right. */
    void processFrame (float& left, float& right) noexcept
    {
        advanceRamps();
        processFrameFixed (left, right);
    }

    /** processSampleFixed on both channels of a frame. */
    void processFrameFixed (float& left, float& right) noexcept
    {
#if ONDREL_STEREO_VECTORS
        const auto output = processFrameFixed (makeStereoFloat (left, right));
        left = output[0];
        right = output[1];
#else
        left = processSampleFixed (left, 0);
        right = processSampleFixed (right, 1);
#endif
    }

#if ONDREL_STEREO_VECTORS
    StereoFloat processFrameFixed (StereoFloat x) noexcept
    {
        const auto state1 = loadStereoFloat (s1);
        const auto state2 = loadStereoFloat (s2);
        const auto hp = (x - feedbackGain * state1 - state2) / denominator;
        const auto bp = g * hp + state1;
        storeStereoFloat (g * hp + bp, s1);
        const auto lp = g * bp + state2;
        storeStereoFloat (g * bp + lp, s2);

        return selectOutput (x, lp, bp, hp);
    }

    StereoFloat processFrame (StereoFloat x) noexcept
    {
        advanceRamps();
        return processFrameFixed (x);
    }
#endif

    /** processFrame over a block. A settled low- or high-pass keeps its state in registers for
        the block, with the same arithmetic. */
    void processBlock (float* left, float* right, int numSamples) noexcept
    {
#if ONDREL_STEREO_VECTORS
        if (isSettled() && type == lowPass)
        {
            processSteadily<lowPass> (left, right, numSamples);
            return;
        }

        if (isSettled() && type == highPass)
        {
            processSteadily<highPass> (left, right, numSamples);
            return;
        }
#endif

        for (int i = 0; i < numSamples; ++i)
            processFrame (left[i], right[i]);
    }

    /** Whether a frame would move the cutoff, resonance or gain. */
    bool isSettled() const noexcept { return ! cutoffRamp.isSmoothing() && ! resonanceRamp.isSmoothing() && ! gainRamp.isSmoothing(); }

    /** The gain and phase the present coefficients give a steady tone of this frequency. */
    std::complex<double> responseAt (double hz) const noexcept;

    /** A copy set up for another rate, every ramp landed on its target and the state cleared:
        the filter the owner would have there, to ask its response. */
    StateVariableFilter preparedCopyAt (double rate) const noexcept;

#if ONDREL_STEREO_VECTORS
    template <int mode>
    struct Steady;

    template <int mode>
    void processSteadily (float* left, float* right, int numSamples) noexcept;

    template <int firstMode, int secondMode>
    struct SteadyPair;
#endif

private:
    /** The mode's output from the filter's three taps; one sample or a stereo frame. */
    template <typename Sample>
    Sample selectOutput (Sample x, Sample lp, Sample bp, Sample hp) const noexcept
    {
        switch (type)
        {
            case lowPass:      return lp;
            case bandPass:     return bp;
            case highPass:     return hp;
            case unitBandPass: return twoR * bp;
            case bandBoost:    return x + gainUsed * twoR * bp;
            case notch:        return x - twoR * bp;
            case allPass:      return x - 2.0f * twoR * bp;
            case peak:         return lp - hp;
            default:           return Sample {};
        }
    }

#if ONDREL_STEREO_VECTORS
    /** selectOutput for a mode fixed at compile time, with the coefficients in registers. */
    template <int mode>
    static StereoFloat outputFor (StereoFloat x, StereoFloat lp, StereoFloat bp, StereoFloat hp,
                                  StereoFloat twoR, StereoFloat gainUsed) noexcept
    {
        if constexpr (mode == lowPass)      return lp;
        if constexpr (mode == bandPass)     return bp;
        if constexpr (mode == highPass)     return hp;
        if constexpr (mode == unitBandPass) return twoR * bp;
        if constexpr (mode == bandBoost)    return x + gainUsed * twoR * bp;
        if constexpr (mode == notch)        return x - twoR * bp;
        if constexpr (mode == allPass)      return x - 2.0f * twoR * bp;
        if constexpr (mode == peak)         return lp - hp;
        return StereoFloat {};
    }
#endif

    float limitCutoff (float hz) const noexcept
    {
        // Written so that a NaN request lands on the 1 Hz floor instead of in the filter.
        return hz >= 1.0f ? (hz < maxCutoff ? hz : maxCutoff) : 1.0f;
    }

    void advanceRamps() noexcept
    {
        if (cutoffRamp.isSmoothing())
            cutoff = cutoffRamp.next();
        else if (! resonanceRamp.isSmoothing() && ! gainRamp.isSmoothing())
            return;
        else
            cutoff = cutoffRamp.target;

        q = qFromResonance (resonanceRamp.next());
        gain = gainRamp.next();
        updateCoefficients();
    }

    void updateDerivedCoefficients() noexcept
    {
        twoR = 2.0f * r;
        feedbackGain = twoR + g;
        denominator = 1.0f + twoR * g + g * g;
    }

    static float qFromResonance (float resonance) noexcept { return 1.0f / ((1.0f - resonance) * 2.0f); }

    void resetRamps() noexcept;
};

#if ONDREL_STEREO_VECTORS
/** A steady filter run over many frames, fixed to one mode: processFrameFixed's arithmetic with
    the coefficients and the state held in registers. A loop of frames then carries no store and
    reload of the state and no switch on the mode in the chain from one frame to the next.
    finish() writes the state back. */
template <int mode>
struct StateVariableFilter::Steady
{
    explicit Steady (const StateVariableFilter& filter) noexcept
        : g (broadcast (filter.g)),
          feedbackGain (broadcast (filter.feedbackGain)),
          denominator (broadcast (filter.denominator)),
          twoR (broadcast (filter.twoR)),
          gainUsed (broadcast (filter.gainUsed)),
          s1 (loadStereoFloat (filter.s1)),
          s2 (loadStereoFloat (filter.s2))
    {
    }

    StereoFloat process (StereoFloat x) noexcept
    {
        const auto hp = (x - feedbackGain * s1 - s2) / denominator;
        const auto bp = g * hp + s1;
        s1 = g * hp + bp;
        const auto lp = g * bp + s2;
        s2 = g * bp + lp;

        return outputFor<mode> (x, lp, bp, hp, twoR, gainUsed);
    }

    void finish (StateVariableFilter& filter) const noexcept
    {
        storeStereoFloat (s1, filter.s1);
        storeStereoFloat (s2, filter.s2);
    }

private:
    static StereoFloat broadcast (float value) noexcept { return StereoFloat {} + value; }

    StereoFloat g, feedbackGain, denominator, twoR, gainUsed, s1, s2;
};

template <int mode>
void StateVariableFilter::processSteadily (float* left, float* right, int numSamples) noexcept
{
    Steady<mode> steady (*this);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto output = steady.process (makeStereoFloat (left[i], right[i]));
        left[i] = output[0];
        right[i] = output[1];
    }

    steady.finish (*this);
}

/** Two steady filters in one register, the first one's stereo frame in lanes 0 and 1 and the
    second one's in lanes 2 and 3, every lane with the arithmetic of Steady: one instruction
    stream serves both. Filters that follow one another run as a pipeline, the second a frame
    or more behind the first. At the ends of a run, where one of the two has no frame, a step
    with a mask leaves that filter's state as it was. */
template <int firstMode, int secondMode>
struct StateVariableFilter::SteadyPair
{
    SteadyPair (const StateVariableFilter& first, const StateVariableFilter& second) noexcept
        : g (lanesOf (first.g, second.g)),
          feedbackGain (lanesOf (first.feedbackGain, second.feedbackGain)),
          denominator (lanesOf (first.denominator, second.denominator)),
          twoR (lanesOf (first.twoR, second.twoR)),
          gainUsed (lanesOf (first.gainUsed, second.gainUsed)),
          s1 (joinFrames (loadStereoFloat (first.s1), loadStereoFloat (second.s1))),
          s2 (joinFrames (loadStereoFloat (first.s2), loadStereoFloat (second.s2)))
    {
    }

    /** The first filter's frame in lanes 0 and 1 of x and of the result, the second's in 2 and 3. */
    StereoFloat process (StereoFloat x) noexcept
    {
        const auto hp = (x - feedbackGain * s1 - s2) / denominator;
        const auto bp = g * hp + s1;
        s1 = g * hp + bp;
        const auto lp = g * bp + s2;
        s2 = g * bp + lp;

        firstOutput = outputFor<firstMode> (x, lp, bp, hp, twoR, gainUsed);
        return joinFirstAndSecond (firstOutput, outputFor<secondMode> (x, lp, bp, hp, twoR, gainUsed));
    }

    /** process() for the filters whose lanes are set in `active`; the others keep their state
        and their output is meaningless. */
    StereoFloat process (StereoFloat x, LaneMask active) noexcept
    {
        const auto before1 = s1;
        const auto before2 = s2;
        const auto output = process (x);
        s1 = active ? s1 : before1;
        s2 = active ? s2 : before2;
        return output;
    }

    /** The first filter's output of the last step in lanes 0 and 1, as soon as it is ready:
        with a high-pass first it comes well before the second filter's. */
    StereoFloat firstOutput {};

    void finish (StateVariableFilter& first, StateVariableFilter& second) const noexcept
    {
        storeStereoFloat (s1, first.s1);
        storeStereoFloat (s2, first.s2);
        storeStereoFloat (secondFrame (s1), second.s1);
        storeStereoFloat (secondFrame (s2), second.s2);
    }

private:
    static StereoFloat lanesOf (float first, float second) noexcept { return StereoFloat { first, first, second, second }; }


    StereoFloat g, feedbackGain, denominator, twoR, gainUsed, s1, s2;
};
#endif
