// What the host drives: prepare, the block callback, reset and the oversampling switch.

#include "core/OndrelProcessor.h"

#include "core/ProcessingSuspension.h"
#include "core/SampleRates.h"
#include "dsp/BufferSizing.h"

#include "OndrelAudioData.h"

namespace
{
/** Fades the output in again when it goes, on every way out of the oversampling switch: a
    host's listener that throws when told of the new latency must not leave it silent. */
class ScopedSwitchFadeRelease
{
public:
    explicit ScopedSwitchFadeRelease (SwitchFade& fadeToRelease) noexcept : fade (fadeToRelease) {}
    ~ScopedSwitchFadeRelease() { fade.release(); }

private:
    SwitchFade& fade;

    JUCE_DECLARE_NON_COPYABLE (ScopedSwitchFadeRelease)
};
} // namespace

void OndrelProcessor::prepareToPlay (double hostSampleRate, int maximumBlockSize)
{
    // The host is not processing now: the oversampling switch needs no fade, and until every
    // unit is ready for the new format no block may reach them.
    lastBlockEndMs = 0;
    passingThrough = true;

    // A host that gives no rate at all gets the usual one.
    if (hostSampleRate == 0.0)
        hostSampleRate = 44100.0;

    if (! sampleRates::isSupportedSampleRate (hostSampleRate) || ! prepareForFormat (hostSampleRate, maximumBlockSize))
    {
        passInputThrough();
        return;
    }

    passingThrough = false;
    // Told last, once the processor is ready: a host's listener may throw, and the preparation
    // has succeeded all the same.
    setLatencySamples (wetPathLatency);
}

bool OndrelProcessor::prepareForFormat (double hostSampleRate, int maximumBlockSize) noexcept
{
    try
    {
        sampleRate = hostSampleRate;
        // Everything sized by the block is sized for at most the internal block; a longer host
        // block goes through in pieces, so a host's huge maximum costs neither memory nor time.
        blockSize = maximumBlockSize >= 1 ? juce::jmin (maximumBlockSize, largestInternalBlock) : 256;

        ensureWorkBuffers (blockSize);
        prepareParameterSmoothers();
        prepareUnits();
        renderImpulseResponsesIfNeeded (maximumBlockSize > 0);
        meter.prepare (static_cast<int> (sampleRate), 66.0, 1550.0, 1.0);
        switchFade.prepare (sampleRate);

        // A factor chosen while the host held latency changes applies here.
        if (! applyOversampling())
            return false;

        updateParameters();
        reset();
        parametersChanged = false;
        return true;
    }
    catch (...)
    {
        // The memory could not be had, or a unit's worker would not start. The host goes on
        // with its input, and the next prepare sets up afresh what this one left half done.
        return false;
    }
}

void OndrelProcessor::passInputThrough()
{
    passingThrough = true;
    meterLevel = 0.0f;
    // The input passes undelayed. Told last: a host's listener may throw, and the processor is
    // already passing through when it does.
    setLatencySamples (0);
}

void OndrelProcessor::prepareParameterSmoothers()
{
    // 10 ms ramps at the host rate, starting at the parameters' values.
    for (auto* parameter : smoothedParameters)
        parameter->resetSmoothers (sampleRate);
}

void OndrelProcessor::prepareUnits()
{
    crossfade.setTimes (sampleRate, 20.0);
    modulationLfo.setSampleRate (sampleRate);

    tapeStartStop.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    stopDelay.prepare (sampleRate);
    drops.prepare (sampleRate, blockSize);
    clicks.prepare (sampleRate, blockSize);

    for (auto& filter : tiltFilters)
        filter.prepare (sampleRate, 0.01f);
    tiltFilters[2].setGain (3.0); // the fixed low lift; nothing else changes it

    motorPlayer.prepare (sampleRate);
    motorPlayer.randomiseStartPosition();
    motorPlayer.setSpeed (1.0);

    // The noise levels start where their knobs are, without a fade-in.
    motorPlayer.gain.setTarget (noiseGainFor (params.motor->getValue()));
    motorPlayer.gain.snap();
    wireEngine.hissPlayer.gain.setTarget (noiseGainFor (params.hiss->getValue()));
    wireEngine.hissPlayer.gain.snap();
    prepareNoiseEnvelopes();

    musicPlayer.prepare (sampleRate);
    musicPlayer.randomiseStartPosition();
    musicPlayer.setSpeed (1.0);
    musicPlayer.gain.setTarget (0.75f);

    micDrive.prepare (sampleRate, 4096.0);

    compressor.setSampleRate (sampleRate);
    compressor.setThreshold (-22.5);
    compressor.setRatio (0.46);
    compressor.setAttack (100.0);
    compressor.setRelease (10.0);

    stopFilter.setSampleRate (sampleRate);
}

void OndrelProcessor::renderImpulseResponsesIfNeeded (bool hostGaveValidFormat)
{
    // A render costs far more than a prepare, so it runs only when the rate or block size
    // changes, and never for the defaults that stand in for missing host values.
    if (! hostGaveValidFormat || (sampleRate == renderedSampleRate && blockSize == renderedBlockSize))
        return;

    // A render cut short (the memory could not be had) runs again at the next prepare.
    renderedSampleRate = 0.0;
    speakerResponse.loadImpulseResponse (OndrelAudioData::speaker_response_wav, (size_t) OndrelAudioData::speaker_response_wavSize,
                                         sampleRate, blockSize, 0.26f);
    micResponse.loadImpulseResponse (OndrelAudioData::mic_response_wav, (size_t) OndrelAudioData::mic_response_wavSize,
                                     sampleRate, blockSize, 0.57f);
    renderedSampleRate = sampleRate;
    renderedBlockSize = blockSize;
}

void OndrelProcessor::reset()
{
    if (clearOnHostReset)
        clearBuffers();

    tapeStartStop.reset();
    inputFilter.reset (true);
    stopFilter.reset (true);
}

void OndrelProcessor::clearBuffers()
{
    wireEngine.reset();
    echo.clear();
    meter.reset();
}

void OndrelProcessor::ensureWorkBuffers (int numSamples)
{
    if (numSamples <= dryBuffer.getNumSamples())
        return;

    resizeSilent (workBuffer, 2, 2 * numSamples);
    resizeSilent (dryBuffer, 2, 2 * numSamples);
}

void OndrelProcessor::setOversampling (int factor)
{
    if (factor != 1 && factor != 2 && factor != 4 && factor != 8 && factor != 16)
        factor = 1;
    oversamplingFactor = factor;

    // Not prepared for the host's format, the wire path waits for the next prepare.
    if (passingThrough)
        return;

    if (! latencyChangesHeld)
    {
        applyOversampling();
        return;
    }

    // The host compensates the running latency until it restarts us; it hears that a restart
    // is due through the state change.
    if (isLatencyChangeWaiting())
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

bool OndrelProcessor::applyOversampling()
{
    // Inside a state load the loader keeps processing suspended until its last step.
    const bool wasSuspended = isSuspended();
    // The switch restarts the wire path; while the host plays, it happens in a faded-out gap.
    if (! wasSuspended)
        fadeOutWhileProcessing();
    const ScopedProcessingSuspension suspension (*this);
    // Released before the suspension ends, so the first block after it fades in.
    const ScopedSwitchFadeRelease fadeInAgain (switchFade);
    parametersChanged = true;

    if (! prepareWirePath())
    {
        passInputThrough();
        return false;
    }

    // A preparation tells the host once it has succeeded (prepareToPlay). A switch while
    // prepared tells it here, while processing is still suspended, so that no block tells it
    // first from the audio thread.
    if (! passingThrough)
        setLatencySamples (wetPathLatency);
    return true;
}

bool OndrelProcessor::prepareWirePath()
{
    try
    {
        const int factor = oversamplingFactor;
        runningOversamplingFactor = factor;
        oversamplingEnabled = factor > 1;

        if (oversamplingEnabled)
        {
            oversamplerIndex = juce::roundToInt (std::log2 (factor)) - 1;
            oversamplers[(size_t) oversamplerIndex]->initProcessing ((size_t) blockSize);
        }

        // The wire path always runs at the oversampled rate.
        wireEngine.prepare (wirePathRate());
        echo.prepare (wirePathRate());
        inputFilter.setSampleRate (wirePathRate());

        // Hosts read the latency right after prepare; the chain confirms it at every block.
        wetPathLatency = oversamplingEnabled ? findWetPathLatency() : 0;
    }
    catch (...)
    {
        // The memory could not be had: the processor passes its input through until the next
        // prepare sets the wire path up afresh.
        return false;
    }
    return true;
}

int OndrelProcessor::findWetPathLatency() const noexcept
{
    // The oversampler's filters take a known time. The wire path's own filters take a little
    // longer at the oversampled rate than at the host rate, most of all the top cut, which at
    // the host rate sits at the band's edge and hardly acts: the wet path comes out later than
    // the oversampler alone makes it, by up to about a sample. The difference is much the same
    // across the wire's band; it is taken in the middle of it.
    constexpr double referenceHz = 1000.0;
    const auto shift = wirePathFilterResponse (wirePathRate(), referenceHz) / wirePathFilterResponse (sampleRate, referenceHz);
    const auto filterSamples = -std::arg (shift) / (juce::MathConstants<double>::twoPi * referenceHz) * sampleRate;
    const auto latency = oversamplers[(size_t) oversamplerIndex]->getLatencyInSamples() + filterSamples;
    return juce::jlimit (0, latencyMask - 1, juce::roundToInt (latency));
}

std::complex<double> OndrelProcessor::wirePathFilterResponse (double rate, double hz) const noexcept
{
    // The top cut as the knob leaves it open: the latency must not follow the knob.
    auto topCut = inputFilter.preparedCopyAt (rate);
    topCut.setCutoffImmediate (openInputCutoffHz, true);
    return topCut.responseAt (hz) * wireEngine.filterResponseAt (hz, rate);
}

void OndrelProcessor::fadeOutWhileProcessing()
{
    const auto lastBlock = lastBlockEndMs.load();
    if (lastBlock == 0)
        return;

    // A host that has not called back for a while is not playing: nothing to fade. The margin
    // allows for a host whose blocks come late. The block is the prepared one, never longer
    // than the internal block: a host with blocks of many times that is rendering, not playing
    // live, and the menu never waits on it for long.
    constexpr double marginMs = 250.0;
    const auto blockMs = 1000.0 * blockSize / sampleRate;
    const auto now = juce::Time::getMillisecondCounter();
    if (now - lastBlock > (juce::uint32) (2.0 * blockMs + marginMs))
        return;

    switchFade.requestSilence();
    // The fade ends within a few blocks; a host that stops meanwhile is not waited for long.
    const auto deadline = now + (juce::uint32) (1000.0 * SwitchFade::fadeSeconds + 3.0 * blockMs + marginMs);
    while (! switchFade.isSilent() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
}

//==============================================================================
void OndrelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A host that knows our bypass parameter switches it and goes on calling here.
    processHostBuffer (buffer, hostBypass->get());
}

void OndrelProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A host's bypass button fades like "Bypass" and keeps the latency the host compensates.
    processHostBuffer (buffer, true);
}

void OndrelProcessor::processHostBuffer (juce::AudioBuffer<float>& buffer, bool hostBypassOn)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();

    if (numSamples <= 0)
        return;

    if (! buffer.hasBeenCleared())
        for (auto channel = juce::jmin (numInputs, 2); channel < numOutputs; ++channel)
            buffer.clear (channel, 0, numSamples);

    // Not prepared for the host's format (a rate the plug-in is not built for, or memory that
    // could not be had): the input passes unchanged and no unit is touched.
    if (passingThrough)
        return;

    for (auto* parameter : smoothedParameters)
        parameter->updateSmoothers();

    updatePlayHead();
    updateEchoLoopTime (position.bpm > 0.0 ? position.bpm : 120.0);

    if (parametersChanged.exchange (false))
        updateParameters();

    if (hostBypassOn != hostBypassed)
    {
        hostBypassed = hostBypassOn;
        applyBypassSwitches();
    }

    // A host block longer than the prepared block (the host's maximum, or the internal block
    // when that is shorter) goes through in pieces of that length, for which the buffers, the
    // oversamplers and the convolvers are sized. What the host gives once a block was taken in
    // above, and the switch fade and the meter's reading below see the whole block: the pieces
    // sound as consecutive host blocks of their length would.
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto length = juce::jmin (blockSize, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        processHostBlock (piece, numInputs, numOutputs);
    }

    switchFade.process (buffer.getArrayOfWritePointers(), juce::jmin (numOutputs, buffer.getNumChannels()), numSamples);
    meterLevel.store (meter.getLevel(), std::memory_order_relaxed);
    lastBlockEndMs.store (juce::jmax (1u, juce::Time::getMillisecondCounter()));
}

void OndrelProcessor::processHostBlock (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs)
{
    const auto numSamples = buffer.getNumSamples();
    ensureWorkBuffers (numSamples);

    if (numInputs == 2 && numOutputs == 2)
    {
        processChain (buffer, numSamples);
    }
    else if (numInputs == 1 && numOutputs >= 1)
    {
        workBuffer.copyFrom (0, 0, buffer, 0, 0, numSamples);
        workBuffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
        processChain (workBuffer, numSamples);
        buffer.copyFrom (0, 0, workBuffer, 0, 0, numSamples);
        if (numOutputs >= 2)
            buffer.copyFrom (1, 0, workBuffer, 1, 0, numSamples);
    }
}

void OndrelProcessor::updatePlayHead()
{
    playHead = getPlayHead();

    if (playHead == nullptr)
    {
        position.isPlaying = false;
    }
    else if (const auto hostPosition = playHead->getPosition())
    {
        // Facts the host leaves out take JUCE's defaults, so a missing tempo reads 120 bpm.
        position = {};
        position.bpm = hostPosition->getBpm().orFallback (120.0);
        position.isPlaying = hostPosition->getIsPlaying();
        position.isRecording = hostPosition->getIsRecording();
        position.isLooping = hostPosition->getIsLooping();
        if (const auto signature = hostPosition->getTimeSignature())
        {
            position.timeSigNumerator = signature->numerator;
            position.timeSigDenominator = signature->denominator;
        }
        position.timeInSamples = hostPosition->getTimeInSamples().orFallback (0);
        position.timeInSeconds = hostPosition->getTimeInSeconds().orFallback (0.0);
        position.ppqPosition = hostPosition->getPpqPosition().orFallback (0.0);
        position.ppqPositionOfLastBarStart = hostPosition->getPpqPositionOfLastBarStart().orFallback (0.0);
    }

    // The delays are cleared once at each transport start that follows a stop.
    if (position.isPlaying)
    {
        if (clearOnHostPlayback && transportStopped)
            clearBuffers();
        transportStopped = false;
    }
    else if (clearOnHostPlayback)
    {
        transportStopped = true;
    }
}
