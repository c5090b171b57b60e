#pragma once

#include <algorithm>
#include <array>
#include <complex>
#include <cstddef>
#include <utility>

#include "dsp/StereoVector.h"
#include "dsp/ValueSmoother.h"

/** Second-order filter with smoothed frequency, Q and gain, computed in double precision,
    with separate state for two channels (transposed direct form II).

    Construction computes no coefficients: the filter passes its input unchanged until
    prepare(), reset() or setType() runs. Owners that need a value to jump write the public
    members directly (value and ramp target), as with the other records of the kit. */
struct Biquad
{
    enum Type
    {
        lowPass = 0,
        highPass = 1,
        bandPass = 2,
        notch = 3,
        peak = 4,
        lowShelf = 5,
        highShelf = 6
    };

    int32_t type = lowPass;

    double b0[2] { 1.0, 1.0 };
    double b1[2] {};
    double b2[2] {};
    double a1[2] {};
    double a2[2] {};

    double normFrequency = 0.4999;
    double q = 0.707;
    double gainDb = 0.0;

    double z1[2] {};
    double z2[2] {};

    double frequency = 20000.0;
    double qTarget = 0.707;
    double gainTarget = 0.0;

    ValueSmootherDouble frequencyRamp = makeRampAt (0.4999);
    ValueSmootherDouble qRamp = makeRampAt (0.707);
    ValueSmootherDouble gainRamp = makeRampAt (0.0);

    double maxFrequency = 22000.0;
    double sampleRate = 44100.0;

    /** Makes every requested value current at once. The ramp time is single precision on
        purpose: 0.01f gives 440-sample ramps at 44.1 kHz. */
    void prepare (double newSampleRate, float rampSeconds) noexcept;

    /** Clears both channels' state and recomputes the coefficients. */
    void reset() noexcept;

    void setType (int newType) noexcept;

    /** Held within [1, maxFrequency]; reached through the frequency ramp. */
    void setFrequency (double hz) noexcept;

    void setQ (double newQ) noexcept
    {
        qTarget = newQ;
        qRamp.setTarget (newQ);
    }

    void setGain (double decibels) noexcept
    {
        gainTarget = decibels;
        gainRamp.setTarget (decibels);
    }

    void updateCoefficients() noexcept;

    /** Channel 0 advances the ramps, so process the left channel of a frame first. */
    float processSample (float x, int channel) noexcept
    {
        if (channel == 0)
            advanceRamps();

        return filter (x, channel);
    }

    /** Both channels of a frame with the ramps advanced once, as processSample on the left
        channel and then on the right. */
    void processFrame (float& left, float& right) noexcept
    {
        advanceRamps();
#if ONDREL_STEREO_VECTORS
        const auto output = filterFrame (makeStereoFloat (left, right));
        left = output[0];
        right = output[1];
#else
        left = filter (left, 0);
        right = filter (right, 1);
#endif
    }

#if ONDREL_STEREO_VECTORS
    StereoFloat processFrame (StereoFloat x) noexcept
    {
        advanceRamps();
        return filterFrame (x);
    }

    /** Filters a frame without moving the ramps, for owners that run a steady filter over a
        block together with others. */
    StereoFloat processFrameFixed (StereoFloat x) noexcept { return filterFrame (x); }
#endif

    void processBlock (float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            processFrame (left[i], right[i]);
    }

#if ONDREL_STEREO_VECTORS
    struct Steady;
#endif

    /** The same as processBlock on each filter in turn, but frame by frame through all of them:
        each filter's feedback waits on its own previous frame only, so the filters' work
        overlaps instead of running one long chain after another. */
    template <size_t numFilters>
    static void processInSeries (std::array<Biquad, numFilters>& filters, float* left, float* right, int numSamples) noexcept;

    /** The gain and phase the present coefficients give a steady tone of this frequency. */
    std::complex<double> responseAt (double hz) const noexcept;

    /** Whether a frame would move the frequency, Q or gain. */
    bool isRamping() const noexcept { return frequencyRamp.isSmoothing() || qRamp.isSmoothing() || gainRamp.isSmoothing(); }

private:
    static ValueSmootherDouble makeRampAt (double value) noexcept
    {
        ValueSmootherDouble ramp;
        ramp.current = ramp.target = value;
        return ramp;
    }

    void advanceRamps() noexcept
    {
        if (frequencyRamp.isSmoothing())
            normFrequency = frequencyRamp.next();
        else if (! qRamp.isSmoothing() && ! gainRamp.isSmoothing())
            return;
        else
            normFrequency = frequencyRamp.target;

        q = qRamp.next();
        gainDb = gainRamp.next();
        updateCoefficients();
    }

    float filter (float input, int channel) noexcept
    {
        const auto x = static_cast<double> (input);
        const auto y = b0[channel] * x + z1[channel];
        z1[channel] = b1[channel] * x + z2[channel] - a1[channel] * y;
        z2[channel] = b2[channel] * x - a2[channel] * y;
        return static_cast<float> (y);
    }

#if ONDREL_STEREO_VECTORS
    StereoFloat filterFrame (StereoFloat input) noexcept
    {
        const auto x = toStereoDouble (input);
        const auto y = loadStereoDouble (b0) * x + loadStereoDouble (z1);
        storeStereoDouble (loadStereoDouble (b1) * x + loadStereoDouble (z2) - loadStereoDouble (a1) * y, z1);
        storeStereoDouble (loadStereoDouble (b2) * x - loadStereoDouble (a2) * y, z2);
        return toStereoFloat (y);
    }
#endif

    void setCoefficients (double newB0, double newB1, double newB2, double newA1, double newA2) noexcept;
};

#if ONDREL_STEREO_VECTORS
/** A steady filter run over many frames: filterFrame's arithmetic with the coefficients and the
    state held in registers, so a loop of frames carries no store and reload of the state from
    one frame to the next. finish() writes the state back. */
struct Biquad::Steady
{
    explicit Steady (const Biquad& filter) noexcept
        : b0 (loadStereoDouble (filter.b0)),
          b1 (loadStereoDouble (filter.b1)),
          b2 (loadStereoDouble (filter.b2)),
          a1 (loadStereoDouble (filter.a1)),
          a2 (loadStereoDouble (filter.a2)),
          z1 (loadStereoDouble (filter.z1)),
          z2 (loadStereoDouble (filter.z2))
    {
    }

    StereoFloat process (StereoFloat input) noexcept
    {
        const auto x = toStereoDouble (input);
        const auto y = b0 * x + z1;
        z1 = b1 * x + z2 - a1 * y;
        z2 = b2 * x - a2 * y;
        return toStereoFloat (y);
    }

    void finish (Biquad& filter) const noexcept
    {
        storeStereoDouble (z1, filter.z1);
        storeStereoDouble (z2, filter.z2);
    }

private:
    StereoDouble b0, b1, b2, a1, a2, z1, z2;
};
#endif

namespace biquadDetails
{
#if ONDREL_STEREO_VECTORS
template <size_t... index>
void processSteadyInSeries (std::array<Biquad, sizeof...(index)>& filters, float* left, float* right, int numSamples,
                            std::index_sequence<index...>) noexcept
{
    Biquad::Steady steadies[] { Biquad::Steady (filters[index])... };

    for (int i = 0; i < numSamples; ++i)
    {
        auto frame = makeStereoFloat (left[i], right[i]);
        for (auto& steady : steadies)
            frame = steady.process (frame);

        left[i] = frame[0];
        right[i] = frame[1];
    }

    (steadies[index].finish (filters[index]), ...);
}
#endif
} // namespace biquadDetails

template <size_t numFilters>
void Biquad::processInSeries (std::array<Biquad, numFilters>& filters, float* left, float* right, int numSamples) noexcept
{
#if ONDREL_STEREO_VECTORS
    // Settled filters keep their coefficients and state in registers for the whole block.
    if (std::none_of (filters.begin(), filters.end(), [] (const Biquad& filter) { return filter.isRamping(); }))
    {
        biquadDetails::processSteadyInSeries (filters, left, right, numSamples, std::make_index_sequence<numFilters>());
        return;
    }
#endif

    for (int i = 0; i < numSamples; ++i)
        for (auto& filter : filters)
            filter.processFrame (left[i], right[i]);
}
