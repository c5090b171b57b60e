// The per-block signal path: one call per stage, in the order the signal meets them.

#include "core/OndrelProcessor.h"

#include <algorithm>

#include "dsp/Saturation.h"

void OndrelProcessor::processChain (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // Flush-to-zero and denormals-are-zero, so decaying tails never cost time; restored on return.
    const juce::ScopedNoDenormals noDenormals;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    // One reading for the whole block: the menu may move the tape while the block runs, and a
    // block that saw both places would run the tape twice, or not at all.
    const bool tapeOnOutput = startStopOnOutput.load();

    if (crossfade.settled)
    {
        passBypassedInput (buffer, numSamples);
        return;
    }

    buffer.setNotClear();
    dryBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);
    dryBuffer.copyFrom (1, 0, buffer, 1, 0, numSamples);

    params.input->applySmoothedGain (left, right, numSamples);
    micResponse.process (buffer, numSamples, params.mic->smoothedValue);
    micDrive.processBlockWithMix (left, right, numSamples, params.mic->smoothedValue);
    compressor.process (left, right, numSamples);
    drops.processBlock (left, right, numSamples);
    clicks.processBlock (left, right, numSamples);
    applyAmplitudeModulation (left, right, numSamples);

    if (params.funk->isOn())
        musicPlayer.addToBlock (left, right, numSamples);

    processOversampledWirePath (buffer, numSamples);

    Biquad::processInSeries (tiltFilters, left, right, numSamples);

    speakerResponse.process (buffer, numSamples, params.speaker->smoothedValue);
    addMotorNoise (left, right, numSamples);

    if (! tapeOnOutput)
        processTapeStartStop (buffer, numSamples);

    meter.processBlock (numSamples, buffer.getArrayOfReadPointers());

    if (params.mono->isOn())
        sumToMono (left, right, numSamples);

    params.output->applySmoothedGain (left, right, numSamples);
    mixWithDryCopy (left, right, numSamples);

    // The "Wet Only" option off: the tape movement acts on the whole output, dry part included.
    if (tapeOnOutput)
        processTapeStartStop (buffer, numSamples);

    if (params.softClip->isOn())
        softClip (left, right, numSamples);

    params.outputTrim->applySmoothedGain (left, right, numSamples);

    crossfade.process (buffer, dryBuffer, numSamples);
}

void OndrelProcessor::applyAmplitudeModulation (float* left, float* right, int numSamples) noexcept
{
    // A 27.3 Hz flutter of the level between 0.9 and 1.3. The gains of a stretch come first, so
    // the oscillator keeps its state in registers and the gains then apply four samples a step.
    constexpr int stretch = 64;
    float gains[stretch];

    for (int start = 0; start < numSamples; start += stretch)
    {
        const auto length = std::min (stretch, numSamples - start);
        modulationLfo.getNextValues (gains, length);
        for (int i = 0; i < length; ++i)
            gains[i] = 0.5f * (1.0f + gains[i]);

        auto* stretchLeft = left + start;
        auto* stretchRight = right + start;
        for (int i = 0; i < length; ++i)
        {
            stretchLeft[i] = gains[i] * stretchLeft[i] + static_cast<float> (0.6 * stretchLeft[i]);
            stretchRight[i] = gains[i] * stretchRight[i] + static_cast<float> (0.6 * stretchRight[i]);
        }
    }
}

void OndrelProcessor::processOversampledWirePath (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    alignDryCopyWithLatency (numSamples);

    if (! oversamplingEnabled)
    {
        processWirePath (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
        return;
    }

    auto& oversampler = *oversamplers[(size_t) oversamplerIndex];

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, (size_t) numSamples);
    auto upsampled = oversampler.processSamplesUp (block);
    processWirePath (upsampled.getChannelPointer (0), upsampled.getChannelPointer (1), (int) upsampled.getNumSamples());
    oversampler.processSamplesDown (block);
}

void OndrelProcessor::processWirePath (float* left, float* right, int numSamples) noexcept
{
    wireEngine.processBlock (left, right, numSamples);
    inputFilter.processBlock (left, right, numSamples);
    echo.processBlock (left, right, numSamples, params.echoBypass->smoothedValue);
}

void OndrelProcessor::addMotorNoise (float* left, float* right, int numSamples) noexcept
{
    if (! params.noiseEnv->isOn())
    {
        motorPlayer.addToBlock (left, right, numSamples);
        return;
    }

    // The motor follows the level of the processed signal, so silence stays silent.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto envelope = noiseEnvelope.processSample (left[i] + right[i]);
        const auto motor = motorPlayer.getNextSample() * saturate (8.0f * envelope);
        left[i] += motor;
        right[i] += motor;
    }
}

void OndrelProcessor::processTapeStartStop (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    tapeStartStop.processBlock (juce::dsp::AudioBlock<float> (buffer), numSamples);

    // The stop delay's sweep runs only while the tape is not running steadily.
    stopDelay.setMix (tapeStartStop.getState() >= TapeStartStop::stopped ? 1.0f : 0.0f);
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    if (stopDelay.isUnswept())
    {
        stopDelay.processUnsweptBlock (left, right, numSamples, [this] (float& l, float& r) { stopFilter.processFrame (l, r); });
        return;
    }

    stopDelay.processBlock (left, right, numSamples);
    stopFilter.processBlock (left, right, numSamples);
}

void OndrelProcessor::sumToMono (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        left[i] = right[i] = (left[i] + right[i]) * 0.5f;
}

void OndrelProcessor::mixWithDryCopy (float* left, float* right, int numSamples) noexcept
{
    const float* dryLeft = dryBuffer.getReadPointer (0);
    const float* dryRight = dryBuffer.getReadPointer (1);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto mix = params.mix->smoothedValue.next();
        left[i] = dryLeft[i] + (left[i] - dryLeft[i]) * mix;
        right[i] = dryRight[i] + (right[i] - dryRight[i]) * mix;
    }
}

void OndrelProcessor::softClip (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = saturate (left[i]);
        right[i] = saturate (right[i]);
    }
}

void OndrelProcessor::passBypassedInput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // The meter falls towards 0 while bypassed; pending clears happen here once.
    dryBuffer.clear();
    meter.processBlock (numSamples, dryBuffer.getArrayOfReadPointers());
    if (clearPending)
    {
        clearBuffers();
        clearPending = false;
    }

    // The input passes unchanged, but as late as the host is told, so its delay compensation
    // stays right for as long as the effect is bypassed and the way back has no jump.
    if (! oversamplingEnabled)
        return;

    dryBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);
    dryBuffer.copyFrom (1, 0, buffer, 1, 0, numSamples);
    alignDryCopyWithLatency (numSamples);
    buffer.copyFrom (0, 0, dryBuffer, 0, 0, numSamples);
    buffer.copyFrom (1, 0, dryBuffer, 1, 0, numSamples);
}

void OndrelProcessor::alignDryCopyWithLatency (int numSamples) noexcept
{
    if (! oversamplingEnabled)
    {
        setLatencySamples (0);
        return;
    }

    // The dry copy waits for the wet path, by the latency the host is told.
    setLatencySamples (wetPathLatency);
    delayDryCopy (numSamples, static_cast<float> (wetPathLatency));
}

void OndrelProcessor::delayDryCopy (int numSamples, float latencyInSamples) noexcept
{
    // The dry copy lags by the latency the host is told about; after a factor change it glides
    // to the new delay over the smoother's ramp.
    latencyDelay.setTarget (latencyInSamples);

    auto* dryLeft = dryBuffer.getWritePointer (0);
    auto* dryRight = dryBuffer.getWritePointer (1);
    auto* ringLeft = latencyRing.getWritePointer (0);
    auto* ringRight = latencyRing.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        latencyWriteIndex = (latencyWriteIndex - 1) & latencyMask;
        ringLeft[latencyWriteIndex] = dryLeft[i];
        ringRight[latencyWriteIndex] = dryRight[i];

        const auto delay = static_cast<int> (latencyDelay.next());
        const auto readIndex = (delay + latencyWriteIndex) & latencyMask;
        dryLeft[i] = ringLeft[readIndex];
        dryRight[i] = ringRight[readIndex];
    }
}
