#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** Oversampling of a stereo signal by 2, 4, 8 or 16 through cascaded half-band FIR stages.

    It gives what juce::dsp::Oversampling<float> gives with its equiripple half-band filters
    (normal quality, fractional latency): the same filters, the same latency and the same
    samples, bit for bit. Where that filter shifts its whole history by two samples for every
    sample and sums one output at a time, this one keeps each stage's history in a straight line
    and sums four neighbouring outputs at once, one per vector lane, each lane adding its terms
    in the very order of the one-at-a-time filter.

    initProcessing() allocates, so it belongs to preparation; the process calls do not. */
class HalfBandOversampler
{
public:
    /** numStages 1 to 4: factor 2 to 16. */
    explicit HalfBandOversampler (int numStages);
    ~HalfBandOversampler();

    HalfBandOversampler (const HalfBandOversampler&) = delete;
    HalfBandOversampler& operator= (const HalfBandOversampler&) = delete;

    /** The delay at the base rate that the way up and down adds; fractional. */
    float getLatencyInSamples() const noexcept { return latency; }
    int getOversamplingFactor() const noexcept { return 1 << static_cast<int> (stages.size()); }

    /** Sizes every buffer for blocks of up to this many base-rate samples, then resets. A size
        whose last stage, at the oversampled rate, would hold more than an int counts throws
        std::length_error before anything changes. */
    void initProcessing (size_t maximumBlockSize);
    /** Clears the filters' memories. */
    void reset() noexcept;

    /** Up to the oversampled rate; the block returned lives in this object until the next call. */
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept;
    /** Back down from the block the last processSamplesUp returned, into output. */
    void processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept;

private:
    struct Stage;
    std::vector<std::unique_ptr<Stage>> stages;
    float latency = 0.0f;
};
