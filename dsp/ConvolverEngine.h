#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "dsp/Convolver.h"
#include "dsp/ValueSmoother.h"

namespace kestrin
{

/** Gives a stereo signal the colour of a recorded impulse response.

    loadImpulseResponse() reads a short audio file from memory, normalises it to unit energy,
    resamples it to the host rate, scales it by a fixed level and builds one Convolver per
    channel; it allocates and blocks, so it belongs to prepareToPlay. process() then blends
    the signal towards its convolution by the smoothed value of an on/off switch, without
    allocating and without latency.

    Never call the two at the same time: a load replaces what process() works on. */
class ConvolverEngine
{
public:
    ConvolverEngine();
    ~ConvolverEngine();

    ConvolverEngine (const ConvolverEngine&) = delete;
    ConvolverEngine& operator= (const ConvolverEngine&) = delete;

    /** data must stay valid while the engine lives (the reader keeps reading from it; the
        product passes its embedded resources). A file that cannot be read or has no frames
        leaves the engine passing its input through. */
    void loadImpulseResponse (const void* data, size_t dataSize, double sampleRate, double blockSize, float level);

    /** Channels 0 and 1 of buffer (only 0 when it has one) become
        x + (convolved - x) * w, with w the next value of the switch's 10 ms smoother per
        sample frame. Before a usable response is loaded the buffer is left alone and the
        smoother is not advanced. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, ValueSmoother& wetAmount);

    bool isResponseReady() const noexcept { return responseReady; }
    const juce::AudioBuffer<float>& getRenderedResponse() const noexcept { return renderedResponse; }
    int getHeadSize() const noexcept { return headSize; }
    int getTailSize() const noexcept { return tailSize; }
    int getWetBufferSize() const noexcept { return wetBuffer.getNumSamples(); }
    const Convolver* getLeftConvolver() const noexcept { return left.get(); }
    const Convolver* getRightConvolver() const noexcept { return right.get(); }

private:
    void render();

    juce::AudioFormatManager formatManager;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> sourceBuffer;
    juce::AudioBuffer<float> storedResponse;
    juce::AudioBuffer<float> renderedResponse;
    juce::AudioBuffer<float> wetBuffer { 2, 4096 };
    juce::LagrangeInterpolator resamplers[2];

    double sampleRate = 44100.0;
    double fileSampleRate = 44100.0;
    int32_t numChannels = 0;
    int32_t irLength = 0;
    int32_t headSize = 128;
    int32_t tailSize = 8192;
    int32_t minimumTailSize = 8192;
    float level = 1.0f;

    std::unique_ptr<Convolver> left;
    std::unique_ptr<Convolver> right;
    bool responseReady = false;
};
} // namespace kestrin
