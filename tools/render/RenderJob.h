#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "InputAudio.h"

namespace render
{
/** The audio side of a render: reads the file block by block, runs the prepared instance and
    writes its output, on a thread of its own, while the message thread stays free for the
    instance's asynchronous messages (a latency change reaches a host that way). When done it
    stops the message thread's dispatch loop. */
class RenderJob : private juce::Thread
{
public:
    RenderJob (juce::AudioPluginInstance& instance,
               InputAudio& input,
               juce::AudioFormatWriter& writer,
               int blockSize,
               juce::int64 tailSamples,
               juce::int64 hostBypassFromSample = -1);

    /** Starts the thread; false when the system would not start one (too many processes,
        too little address space), and then there is nothing to wait for. */
    bool start();

    /** Runs the message thread's dispatch loop until the started thread is done and returns
        an error text, empty on success. Call on the message thread. */
    juce::String waitWhileDispatchingMessages();

    double secondsOfAudio() const;
    double secondsTaken() const { return wallSeconds; }
    int latencyAfterFirstBlocks() const { return latencyAfterStart; }

private:
    void run() override;
    void fillInputChannels (juce::AudioBuffer<float>& processBuffer, int numSamples) const;
    int readLatencyAfterPendingMessages();

    juce::AudioPluginInstance& plugin;
    InputAudio& input;
    juce::AudioFormatWriter& writer;
    const int blockSize;
    const juce::int64 tailSamples;
    const juce::int64 hostBypassFrom;
    const int inputChannels;
    const int outputChannels;

    juce::AudioBuffer<float> fileBuffer;
    juce::String error;
    double wallSeconds = 0.0;
    double waitMilliseconds = 0.0;
    int latencyAfterStart = 0;
};
} // namespace render
