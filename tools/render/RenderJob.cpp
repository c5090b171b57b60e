#include "RenderJob.h"

#include <iostream>
#include <memory>

namespace render
{
namespace
{
// Files shorter than this finish too quickly for progress lines to help.
constexpr double progressMinimumSeconds = 10.0;
constexpr int blocksBeforeLatencyCheck = 4;
} // namespace

RenderJob::RenderJob (juce::AudioPluginInstance& instance,
                      InputAudio& inputAudio,
                      juce::AudioFormatWriter& fileWriter,
                      int samplesPerBlock,
                      juce::int64 silenceAfterInput,
                      juce::int64 hostBypassFromSample)
    : juce::Thread ("ondrel-render audio"),
      plugin (instance),
      input (inputAudio),
      writer (fileWriter),
      blockSize (samplesPerBlock),
      tailSamples (silenceAfterInput),
      hostBypassFrom (hostBypassFromSample),
      inputChannels (instance.getTotalNumInputChannels()),
      outputChannels (instance.getTotalNumOutputChannels()),
      fileBuffer (inputAudio.getNumChannels(), samplesPerBlock)
{
}

double RenderJob::secondsOfAudio() const
{
    return (double) (input.getLengthInSamples() + tailSamples) / input.getSampleRate();
}

bool RenderJob::start()
{
    return startThread();
}

juce::String RenderJob::waitWhileDispatchingMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoop();
    stopThread (-1);
    return error;
}

void RenderJob::fillInputChannels (juce::AudioBuffer<float>& processBuffer, int numSamples) const
{
    const auto fileChannels = fileBuffer.getNumChannels();

    if (inputChannels == 1 && fileChannels == 2)
    {
        processBuffer.copyFrom (0, 0, fileBuffer, 0, 0, numSamples);
        processBuffer.addFrom (0, 0, fileBuffer, 1, 0, numSamples);
        processBuffer.applyGain (0, 0, numSamples, 0.5f);
        return;
    }

    // Same count, or a mono file fed to every input.
    for (int channel = 0; channel < inputChannels; ++channel)
        processBuffer.copyFrom (channel, 0, fileBuffer, juce::jmin (channel, fileChannels - 1), 0, numSamples);
}

int RenderJob::readLatencyAfterPendingMessages()
{
    // The instance tells its host of a new latency through messages that pass its own
    // message thread first; give them a moment, then let ours dispatch what has arrived.
    const auto waitStart = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (50);
    // Shared with the message: after a wait that times out, it may still arrive later.
    const auto dispatched = std::make_shared<juce::WaitableEvent>();
    juce::MessageManager::callAsync ([dispatched] { dispatched->signal(); });
    dispatched->wait (2000);
    waitMilliseconds += juce::Time::getMillisecondCounterHiRes() - waitStart;
    return plugin.getLatencySamples();
}

void RenderJob::run()
{
    const auto startTime = juce::Time::getMillisecondCounterHiRes();
    const auto inputLength = input.getLengthInSamples();
    const auto totalLength = inputLength + tailSamples;
    const bool showProgress = (double) totalLength >= progressMinimumSeconds * input.getSampleRate();

    juce::AudioBuffer<float> processBuffer (juce::jmax (inputChannels, outputChannels), blockSize);
    juce::MidiBuffer midi;
    int progressShown = 0;
    int blocksDone = 0;
    latencyAfterStart = plugin.getLatencySamples();

    for (juce::int64 position = 0; position < totalLength && ! threadShouldExit(); position += blockSize)
    {
        const auto numSamples = (int) juce::jmin ((juce::int64) blockSize, totalLength - position);
        processBuffer.setSize (processBuffer.getNumChannels(), numSamples, false, false, true);
        processBuffer.clear();

        const auto fromFile = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, inputLength - position);
        if (fromFile > 0)
        {
            fileBuffer.setSize (fileBuffer.getNumChannels(), fromFile, false, false, true);
            if (! input.read (fileBuffer, fromFile, position))
            {
                error = "cannot read the input file at sample " + juce::String (position);
                break;
            }
            fillInputChannels (processBuffer, fromFile);
        }

        midi.clear();
        // A host's bypass button: the host calls the bypassed variant from the block it is on.
        if (hostBypassFrom >= 0 && position >= hostBypassFrom)
            plugin.processBlockBypassed (processBuffer, midi);
        else
            plugin.processBlock (processBuffer, midi);

        if (! writer.writeFromAudioSampleBuffer (processBuffer, 0, numSamples))
        {
            error = "cannot write the output file";
            break;
        }

        if (++blocksDone == blocksBeforeLatencyCheck)
            latencyAfterStart = readLatencyAfterPendingMessages();

        if (showProgress)
        {
            const auto percent = (int) (100 * (position + numSamples) / totalLength);
            if (percent / 10 > progressShown / 10)
            {
                progressShown = percent;
                std::cerr << "ondrel-render: " << (percent / 10) * 10 << " %" << std::endl;
            }
        }
    }

    if (error.isEmpty() && blocksDone > 0 && blocksDone < blocksBeforeLatencyCheck)
        latencyAfterStart = readLatencyAfterPendingMessages();

    // The real-time factor is about processing, so the wait for messages does not count.
    wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startTime - waitMilliseconds) / 1000.0;
    juce::MessageManager::getInstance()->stopDispatchLoop();
}
} // namespace render
