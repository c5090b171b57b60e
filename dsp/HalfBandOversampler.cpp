#include "dsp/HalfBandOversampler.h"

#include "dsp/BufferSizing.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define ONDREL_HALF_BAND_SSE 1
#endif

namespace
{
constexpr int numChannels = 2;

/** One direction of a half-band stage. Its filter has 2M + 1 taps with M odd: every other tap
    but the middle one is zero, so an output is the sum over j < (M + 1) / 2 of
    (x[t - M + j] + x[t - j]) * tap[2j], started from 0 and taken in order of j, plus the
    middle tap's term. */
struct HalfBandFilter
{
    explicit HalfBandFilter (const juce::dsp::FIR::Coefficients<float>& coefficients)
    {
        order = static_cast<int> (coefficients.getFilterOrder());
        const auto numTaps = order + 1;
        const auto* taps = coefficients.getRawCoefficients();
        halfLength = numTaps / 2;
        for (int k = 0; k < halfLength; k += 2)
            pairTaps.push_back (taps[k]);
        middleTap = taps[halfLength];
    }

    /** output[t] for t in [0, count): the pair sums over `line`, whose sample t sits at
        line[halfLength + t] with the older samples before it. */
    void sumPairs (const float* line, float* output, int count) const noexcept
    {
        const auto* newest = line + halfLength;
        const auto* oldest = line;
        const auto numPairs = static_cast<int> (pairTaps.size());
        int t = 0;

#if ONDREL_HALF_BAND_SSE
        for (; t + 4 <= count; t += 4)
        {
            auto sum = _mm_setzero_ps();
            for (int j = 0; j < numPairs; ++j)
            {
                const auto pair = _mm_add_ps (_mm_loadu_ps (oldest + t + j), _mm_loadu_ps (newest + t - j));
                sum = _mm_add_ps (sum, _mm_mul_ps (pair, _mm_set1_ps (pairTaps[(size_t) j])));
            }
            _mm_storeu_ps (output + t, sum);
        }
#endif

        for (; t < count; ++t)
        {
            auto sum = 0.0f;
            for (int j = 0; j < numPairs; ++j)
                sum += (oldest[t + j] + newest[t - j]) * pairTaps[(size_t) j];
            output[t] = sum;
        }
    }

    int order = 0;
    int halfLength = 0; // M: the history a line keeps
    float middleTap = 0.0f;
    std::vector<float> pairTaps;
};

/** A channel's input in a straight line behind its history of `history` samples. */
struct Line
{
    void allocate (int history, int maximumBlock)
    {
        samples.assign ((size_t) (history + maximumBlock), 0.0f);
        historyLength = history;
    }

    void clear() noexcept { std::fill (samples.begin(), samples.end(), 0.0f); }

    float* blockStart() noexcept { return samples.data() + historyLength; }
    const float* data() const noexcept { return samples.data(); }

    /** The newest `history` samples become the history of the next block. */
    void keepHistory (int blockLength) noexcept
    {
        std::memmove (samples.data(), samples.data() + blockLength, sizeof (float) * (size_t) historyLength);
    }

    int historyLength = 0;
    std::vector<float> samples;
};
} // namespace

struct HalfBandOversampler::Stage
{
    Stage (float transitionUp, float stopbandUpDb, float transitionDown, float stopbandDownDb)
        : up (*juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionUp, stopbandUpDb)),
          down (*juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionDown, stopbandDownDb))
    {
        // The odd phase of the way down waits in a ring of M / 2 + 1 samples.
        oddDelay = down.halfLength / 2 + 1;
    }

    float latency() const noexcept { return static_cast<float> (up.order + down.order) * 0.5f; }

    void initProcessing (int maximumInput)
    {
        if (output.getNumSamples() != 2 * maximumInput)
            resizeSilent (output, numChannels, 2 * maximumInput);
        sums.assign ((size_t) maximumInput, 0.0f);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            upLines[channel].allocate (up.halfLength, maximumInput);
            evenLines[channel].allocate (down.halfLength, maximumInput);
            oddLines[channel].allocate (oddDelay, maximumInput);
        }
    }

    void reset() noexcept
    {
        output.clear();
        for (int channel = 0; channel < numChannels; ++channel)
        {
            upLines[channel].clear();
            evenLines[channel].clear();
            oddLines[channel].clear();
        }
    }

    /** `count` samples of a channel into 2 * count samples of this stage's output. */
    void processUp (int channel, const float* input, int count) noexcept
    {
        auto& line = upLines[channel];
        auto* newest = line.blockStart();
        for (int t = 0; t < count; ++t)
            newest[t] = 2.0f * input[t];

        up.sumPairs (line.data(), sums.data(), count);

        // The odd outputs are the middle tap on the sample (M - 1) / 2 back.
        const auto* middle = newest - (up.halfLength - 1) / 2;
        auto* upsampled = output.getWritePointer (channel);
        for (int t = 0; t < count; ++t)
        {
            upsampled[2 * t] = sums[(size_t) t];
            upsampled[2 * t + 1] = middle[t] * up.middleTap;
        }

        line.keepHistory (count);
    }

    /** 2 * count samples of this stage's output of a channel back into `count` samples. */
    void processDown (int channel, float* destination, int count) noexcept
    {
        auto& evenLine = evenLines[channel];
        auto& oddLine = oddLines[channel];
        const auto* upsampled = output.getReadPointer (channel);
        auto* even = evenLine.blockStart();
        auto* odd = oddLine.blockStart();
        for (int t = 0; t < count; ++t)
        {
            even[t] = upsampled[2 * t];
            odd[t] = upsampled[2 * t + 1];
        }

        down.sumPairs (evenLine.data(), sums.data(), count);

        const auto* delayedOdd = oddLine.data(); // oddDelay samples back
        for (int t = 0; t < count; ++t)
            destination[t] = sums[(size_t) t] + delayedOdd[t] * down.middleTap;

        evenLine.keepHistory (count);
        oddLine.keepHistory (count);
    }

    HalfBandFilter up, down;
    int oddDelay = 1;
    juce::AudioBuffer<float> output;
    std::vector<float> sums;
    Line upLines[numChannels], evenLines[numChannels], oddLines[numChannels];
};

HalfBandOversampler::HalfBandOversampler (int numStages)
{
    // The filters of juce::dsp::Oversampling at normal quality: the first stage, which meets
    // the signal's whole band, is the steepest; later stages may be gentler but reject more.
    int order = 1;
    for (int n = 0; n < numStages; ++n)
    {
        const auto transitionUp = 0.12f * (n == 0 ? 0.5f : 1.0f);
        const auto transitionDown = 0.15f * (n == 0 ? 0.5f : 1.0f);
        stages.push_back (std::make_unique<Stage> (transitionUp, -70.0f + 8.0f * (float) n,
                                                   transitionDown, -60.0f + 8.0f * (float) n));

        order *= 2;
        latency += stages.back()->latency() / static_cast<float> (order);
    }
}

HalfBandOversampler::~HalfBandOversampler() = default;

void HalfBandOversampler::initProcessing (size_t maximumBlockSize)
{
    // The last stage holds the block times the factor, and the buffers count in int.
    if (maximumBlockSize > static_cast<size_t> (std::numeric_limits<int>::max() / getOversamplingFactor()))
        throw std::length_error ("HalfBandOversampler: a block this long does not fit its buffers");

    auto input = static_cast<int> (maximumBlockSize);
    for (auto& stage : stages)
    {
        stage->initProcessing (input);
        input *= 2;
    }

    reset();
}

void HalfBandOversampler::reset() noexcept
{
    for (auto& stage : stages)
        stage->reset();
}

juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    auto count = static_cast<int> (input.getNumSamples());
    const auto channels = std::min (static_cast<int> (input.getNumChannels()), numChannels);

    for (int channel = 0; channel < channels; ++channel)
        stages.front()->processUp (channel, input.getChannelPointer ((size_t) channel), count);

    for (size_t s = 1; s < stages.size(); ++s)
    {
        for (int channel = 0; channel < channels; ++channel)
            stages[s]->processUp (channel, stages[s - 1]->output.getReadPointer (channel), 2 * count);
        count *= 2;
    }

    return juce::dsp::AudioBlock<float> (stages.back()->output).getSubBlock (0, (size_t) (2 * count));
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto baseCount = static_cast<int> (output.getNumSamples());
    const auto channels = std::min (static_cast<int> (output.getNumChannels()), numChannels);
    auto count = baseCount << (stages.size() - 1);

    for (auto s = stages.size() - 1; s > 0; --s)
    {
        for (int channel = 0; channel < channels; ++channel)
            stages[s]->processDown (channel, stages[s - 1]->output.getWritePointer (channel), count);
        count /= 2;
    }

    for (int channel = 0; channel < channels; ++channel)
        stages.front()->processDown (channel, output.getChannelPointer ((size_t) channel), baseCount);
}
