#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/BufferSizing.h"

namespace DelayLineInterpolationTypes
{
/** Third-order Lagrange interpolation between four neighbouring samples. */
struct Lagrange3rd
{
};
} // namespace DelayLineInterpolationTypes

template <typename SampleType, typename InterpolationType>
class DelayLine;

/** Multi-channel fractional delay on a ring that runs backwards, read with third-order
    Lagrange interpolation. Per sample and channel: pushSample(), setDelay(), popSample(). */
template <typename SampleType>
class DelayLine<SampleType, DelayLineInterpolationTypes::Lagrange3rd>
{
public:
    explicit DelayLine (int maximumDelay)
        : totalSize (std::max (maximumDelay + 1, 4))
    {
    }

    virtual ~DelayLine() = default;

    /** Changes the longest delay the ring must hold; the next prepare() makes the ring. Not
        between prepare() and processing. */
    void setMaximumDelay (int maximumDelay) noexcept { totalSize = std::max (maximumDelay + 1, 4); }

    /** Allocates only when the channel count or the ring length changed. A new ring is
        written through here, so the audio thread never meets a page of it for the first time. */
    virtual void prepare (const juce::dsp::ProcessSpec& spec)
    {
        const auto numChannels = static_cast<int> (spec.numChannels);

        if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != totalSize)
        {
            resizeSilent (buffer, numChannels, totalSize);
            written = false;
        }

        writePos.resize (static_cast<size_t> (numChannels));
        readPos.resize (static_cast<size_t> (numChannels));
        sampleRate = spec.sampleRate;
        reset();
    }

    virtual void reset()
    {
        std::fill (writePos.begin(), writePos.end(), 0);
        std::fill (readPos.begin(), readPos.end(), 0);

        // Only a ring written since its last clear holds anything to clear.
        if (written)
            clearRing();
    }

    void clearRing() noexcept
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), buffer.getNumSamples());
        written = false;
    }

    virtual void pushSample (int channel, SampleType sample)
    {
        auto& position = writePos[static_cast<size_t> (channel)];
        buffer.setSample (channel, position, sample);
        written = true;
        position = (position + totalSize - 1) % totalSize;
    }

    /** Reads at the delay of the last setDelay() and moves the read position on. */
    virtual SampleType popSample (int channel)
    {
        auto whole = delayInt;
        auto fraction = delayFrac;

        // Lagrange is most accurate with the fraction between 1 and 2.
        if (whole > 0)
        {
            --whole;
            fraction += SampleType (1);
        }

        auto& position = readPos[static_cast<size_t> (channel)];
        const auto* samples = buffer.getReadPointer (channel);
        const auto index1 = (position + whole) % totalSize;
        const auto p1 = samples[index1];
        const auto p2 = samples[(index1 + 1) % totalSize];
        const auto p3 = samples[(index1 + 2) % totalSize];
        const auto p4 = samples[(index1 + 3) % totalSize];

        const auto d1 = fraction - SampleType (1);
        const auto d2 = fraction - SampleType (2);
        const auto d3 = fraction - SampleType (3);
        const auto c1 = -d1 * d2 * d3 / SampleType (6);
        const auto c2 = d2 * d3 * SampleType (0.5);
        const auto c3 = -d1 * d3 * SampleType (0.5);
        const auto c4 = d1 * d2 / SampleType (6);

        position = (position + totalSize - 1) % totalSize;
        return p1 * c1 + fraction * (p2 * c2 + p3 * c3 + p4 * c4);
    }

    /** Held within [0, totalSize - 1]; a NaN counts as 0. */
    void setDelay (SampleType samples) noexcept
    {
        const auto upperLimit = static_cast<SampleType> (totalSize - 1);
        delay = samples > SampleType (0) ? std::min (samples, upperLimit) : SampleType (0);
        delayInt = static_cast<int32_t> (std::floor (delay));
        delayFrac = delay - static_cast<SampleType> (delayInt);
    }

    double sampleRate = 44100.0;
    juce::AudioBuffer<SampleType> buffer;
    std::vector<int> writePos;
    std::vector<int> readPos;
    SampleType delay = 0;
    SampleType delayFrac = 0;
    int32_t totalSize;
    int32_t delayInt = 0;
    bool written = false;
};
