#include "dsp/ConvolverEngine.h"

#include "dsp/BufferSizing.h"

#include <algorithm>
#include <cmath>

namespace kestrin
{
namespace
{
// Blocks above this are processed in several convolver calls; it keeps the partitions and the
// wet buffer within reason for hosts that announce absurd block sizes.
constexpr int maximumBlockSize = 65536;

// No response of this product comes near these; they only keep a damaged file from asking
// for gigabytes.
constexpr int64_t maximumFileFrames = 1 << 22;
constexpr double maximumRenderedFrames = double (1 << 23);

// The last input sample the interpolator may reach lies just past the file; zeros there keep
// its reads inside the work copy whatever the rounding of its position.
constexpr int interpolatorPadding = 8;

constexpr float minimumNormalisationGain = 0.005f;
constexpr float maximumNormalisationGain = 2.0f;

int headSizeForBlock (int block) noexcept
{
    if (block < 0)
        return 128;

    return block <= 1 ? 1 : juce::nextPowerOfTwo (block);
}
} // namespace

ConvolverEngine::ConvolverEngine()
    : left (std::make_unique<Convolver>()),
      right (std::make_unique<Convolver>())
{
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
    formatManager.registerFormat (new juce::FlacAudioFormat(), false);
    formatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);
    wetBuffer.clear();
}

ConvolverEngine::~ConvolverEngine() = default;

void ConvolverEngine::loadImpulseResponse (const void* data, size_t dataSize, double newSampleRate,
                                           double blockSize, float newLevel)
{
    responseReady = false;

    // Reading
    reader.reset();
    if (data != nullptr && dataSize > 0)
        reader.reset (formatManager.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, dataSize, false)));

    numChannels = 0;
    irLength = 0;

    if (reader != nullptr && reader->lengthInSamples > 0 && reader->lengthInSamples <= maximumFileFrames)
    {
        numChannels = static_cast<int32_t> (reader->numChannels);
        irLength = static_cast<int32_t> (reader->lengthInSamples);
        fileSampleRate = reader->sampleRate;
    }

    resizeSilent (sourceBuffer, numChannels, irLength);
    if (numChannels > 0 && irLength > 0)
        reader->read (&sourceBuffer, 0, irLength, 0, true, true);

    // Sizes
    const double boundedBlockSize = std::isnan (blockSize) ? -1.0 : std::clamp (blockSize, -1.0, double (maximumBlockSize));
    const int block = static_cast<int> (boundedBlockSize);
    headSize = headSizeForBlock (block);
    tailSize = std::max (2 * headSize, minimumTailSize);

    if (block > wetBuffer.getNumSamples())
        resizeSilent (wetBuffer, 2, block + 1);

    // Normalised copy at the file's own rate
    sampleRate = newSampleRate;
    const int usedChannels = std::min (numChannels, 2);
    resizeSilent (storedResponse, numChannels, irLength);

    for (int channel = 0; channel < usedChannels; ++channel)
    {
        const float* source = sourceBuffer.getReadPointer (channel);
        float* stored = storedResponse.getWritePointer (channel);

        // A float file may carry NaN or infinity; such samples become silence.
        for (int i = 0; i < irLength; ++i)
            stored[i] = std::isfinite (source[i]) ? source[i] : 0.0f;
    }

    double energy = 0.0;
    for (int channel = 0; channel < usedChannels; ++channel)
    {
        const float* stored = storedResponse.getReadPointer (channel);
        for (int i = 0; i < irLength; ++i)
            energy += static_cast<double> (stored[i] * stored[i]);
    }

    // Unit energy, within limits: a silent file gets the upper one.
    const auto gain = static_cast<float> (std::clamp (1.0 / std::sqrt (energy),
                                                      double (minimumNormalisationGain),
                                                      double (maximumNormalisationGain)));
    storedResponse.applyGain (gain);

    level = newLevel;
    render();
}

void ConvolverEngine::render()
{
    const int frames = irLength;
    if (frames == 0 || numChannels == 0)
        return;

    if (! (sampleRate > 0.0) || ! (fileSampleRate > 0.0) || ! std::isfinite (sampleRate) || ! std::isfinite (fileSampleRate))
        return;

    const int usedChannels = std::min (numChannels, 2);
    juce::AudioBuffer<float> work (usedChannels, frames + interpolatorPadding);
    work.clear();
    for (int channel = 0; channel < usedChannels; ++channel)
        work.copyFrom (channel, 0, storedResponse, channel, 0, frames);

    const double ratio = fileSampleRate / sampleRate;
    const double renderedFrames = std::ceil (frames / ratio);
    if (! (renderedFrames >= 1.0 && renderedFrames <= maximumRenderedFrames))
        return;

    const int length = static_cast<int> (renderedFrames);
    resizeSilent (renderedResponse, numChannels, length);

    for (int channel = 0; channel < usedChannels; ++channel)
    {
        resamplers[channel].reset();
        resamplers[channel].process (ratio, work.getReadPointer (channel), renderedResponse.getWritePointer (channel), length);
    }

    // Fewer taps per second than the file must not make the response quieter, nor more louder.
    renderedResponse.applyGain (static_cast<float> (ratio));

    if (level != 1.0f)
        renderedResponse.applyGain (level);

    left = std::make_unique<Convolver>();
    right = std::make_unique<Convolver>();

    left->init (headSize, tailSize, renderedResponse.getReadPointer (0), length);
    right->init (headSize, tailSize, renderedResponse.getReadPointer (numChannels >= 2 ? 1 : 0), length);

    responseReady = true;
}

void ConvolverEngine::process (juce::AudioBuffer<float>& buffer, int numSamples, ValueSmoother& wetAmount)
{
    if (! responseReady || left == nullptr || right == nullptr
        || ! left->isInitialised() || ! right->isInitialised())
        return;

    const int channels = buffer.getNumChannels();
    numSamples = std::min (numSamples, buffer.getNumSamples());
    if (channels < 1 || numSamples <= 0)
        return;

    float* first = buffer.getWritePointer (0);
    float* second = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    float* wetFirst = wetBuffer.getWritePointer (0);
    float* wetSecond = wetBuffer.getWritePointer (1);
    const int chunk = wetBuffer.getNumSamples();

    // Blocks longer than the wet buffer, which the host contract rules out, go through in parts.
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int count = std::min (chunk, numSamples - start);
        float* x0 = first + start;
        left->process (x0, wetFirst, count);

        if (second != nullptr)
        {
            float* x1 = second + start;
            right->process (x1, wetSecond, count);

            for (int k = 0; k < count; ++k)
            {
                const float w = wetAmount.next();
                x0[k] = x0[k] + (wetFirst[k] - x0[k]) * w;
                x1[k] = x1[k] + (wetSecond[k] - x1[k]) * wetAmount.current;
            }
        }
        else
        {
            for (int k = 0; k < count; ++k)
                x0[k] = x0[k] + (wetFirst[k] - x0[k]) * wetAmount.next();
        }
    }
}
} // namespace kestrin
