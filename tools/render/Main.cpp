// ondrel-render: renders a WAV file through the built Ondrel.vst3, loaded the way a host
// loads it. See usageText() for the options.

#include "InputAudio.h"
#include "PluginHost.h"
#include "RenderJob.h"
#include "RenderOptions.h"
#include "StateFile.h"
#include "TemporaryOutput.h"

#include "core/platform/RemovableOutput.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>
#include <optional>

namespace
{
constexpr int badInputStatus = 2;
constexpr int failedStatus = 1;
constexpr double listSampleRate = 48000.0;

int fail (const juce::String& message)
{
    std::cerr << "ondrel-render: " << message << std::endl;
    return badInputStatus;
}

void report (const juce::String& message)
{
    std::cerr << "ondrel-render: " << message << std::endl;
}

int toolFailure (const juce::String& message)
{
    report ("failed: " + message);
    return failedStatus;
}

juce::String describeLayout (const juce::AudioProcessor& processor)
{
    return juce::String (processor.getTotalNumInputChannels()) + " in, "
         + juce::String (processor.getTotalNumOutputChannels()) + " out";
}

/** Checks what can be checked before the plug-in is loaded, so that a wrong path fails fast. */
juce::String checkFiles (const render::RenderOptions& options)
{
    if (! options.listParameters)
    {
        if (! options.inputFile.existsAsFile())
            return "input file not found: " + options.inputFile.getFullPathName();

        if (options.outputFile.isDirectory())
            return "output is a folder: " + options.outputFile.getFullPathName();

        // The output is replaced by a rename, which would put a file in place of a FIFO or a
        // device (as root, of /dev/null itself).
        if (platform::isSpecialFile (options.outputFile))
            return "output is not a regular file: " + options.outputFile.getFullPathName();

        if (! options.outputFile.getParentDirectory().isDirectory())
            return "output folder does not exist: " + options.outputFile.getParentDirectory().getFullPathName();
    }

    if (options.stateFile != juce::File() && ! options.stateFile.existsAsFile())
        return "state file not found: " + options.stateFile.getFullPathName();

    if (options.saveStateFile != juce::File() && ! options.saveStateFile.getParentDirectory().isDirectory())
        return "folder for the saved state does not exist: "
             + options.saveStateFile.getParentDirectory().getFullPathName();

    if (options.saveStateFile != juce::File() && platform::isSpecialFile (options.saveStateFile))
        return "file for the saved state is not a regular file: " + options.saveStateFile.getFullPathName();

    return {};
}

/** The state file's state, judged as the plug-in would judge it before any plug-in is loaded,
    or the line that refuses it. */
std::optional<render::StateForPlugin> judgeStateFile (const render::RenderOptions& options, juce::String& error)
{
    if (options.stateFile == juce::File())
        return std::nullopt;

    auto reading = render::readStateFile (options.stateFile);
    if (! reading.state)
        error = "the plug-in would refuse the state file (" + reading.refusal.trimCharactersAtEnd (".") + "): "
              + options.stateFile.getFullPathName();
    return std::move (reading.state);
}

/** Loads the instance and applies the state and the parameter settings, in that order. */
juce::String setUpInstance (render::PluginHost& host, const render::RenderOptions& options,
                            const std::optional<render::StateForPlugin>& state, double sampleRate, int fileChannels)
{
    if (auto error = host.load (options.pluginBundle, sampleRate, options.blockSize); error.isNotEmpty())
        return error;

    if (fileChannels > 0)
        if (auto error = host.chooseLayoutFor (fileChannels); error.isNotEmpty())
            return error;

    if (state)
        if (auto error = host.applyState (*state); error.isNotEmpty())
            return error + ": " + options.stateFile.getFullPathName();

    for (const auto& setting : options.parameterSettings)
        if (auto error = host.setParameter (setting.name, setting.value); error.isNotEmpty())
            return error;

    return {};
}

int listParameters (const render::RenderOptions& options, const std::optional<render::StateForPlugin>& state)
{
    render::PluginHost host;
    if (auto error = setUpInstance (host, options, state, listSampleRate, 0); error.isNotEmpty())
        return fail (error);

    std::cout << host.describeParameters() << std::flush;

    if (options.saveStateFile != juce::File())
        if (auto error = host.saveStateFile (options.saveStateFile); error.isNotEmpty())
            return fail (error);

    return 0;
}

int renderFile (const render::RenderOptions& options, const std::optional<render::StateForPlugin>& state)
{
    juce::String inputError;
    auto input = render::InputAudio::open (options.inputFile, inputError);
    if (input == nullptr)
        return fail (inputError);

    const auto sampleRate = input->getSampleRate();
    render::PluginHost host;
    if (auto error = setUpInstance (host, options, state, sampleRate, input->getNumChannels()); error.isNotEmpty())
        return fail (error);

    auto& plugin = host.instance();
    plugin.setNonRealtime (true);
    plugin.prepareToPlay (sampleRate, options.blockSize);

    // Read back after prepareToPlay: that is when the instance's arrangement is final.
    const auto outputChannels = plugin.getTotalNumOutputChannels();
    if (plugin.getTotalNumInputChannels() < 1 || outputChannels < 1 || outputChannels > 2)
    {
        plugin.releaseResources();
        return fail ("the plug-in runs with an unusable layout (" + describeLayout (plugin) + ")");
    }

    report ("bus layout: " + describeLayout (plugin) + " for a " + juce::String (input->getNumChannels())
            + "-channel file at " + juce::String (sampleRate) + " Hz, blocks of " + juce::String (options.blockSize));
    report ("latency after prepareToPlay: " + juce::String (plugin.getLatencySamples()) + " samples");

    render::TemporaryOutput temporary (options.outputFile);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (auto stream = temporary.openStream())
    {
        const auto bits = options.sampleFormat == render::SampleFormat::float32 ? 32 : 24;
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) outputChannels,
                                                              bits, {}, 0));
        if (writer != nullptr)
            stream.release();
    }

    if (writer == nullptr)
    {
        plugin.releaseResources();
        return fail ("cannot write output file: " + options.outputFile.getFullPathName());
    }

    const auto tailSamples = (juce::int64) std::llround (options.tailSeconds * sampleRate);
    const auto hostBypassFrom = options.hostBypassSeconds < 0.0 ? (juce::int64) -1
                                                                : (juce::int64) std::llround (options.hostBypassSeconds * sampleRate);
    render::RenderJob job (plugin, *input, *writer, options.blockSize, tailSamples, hostBypassFrom);
    if (! job.start())
    {
        plugin.releaseResources();
        return toolFailure ("cannot start the render thread");
    }
    const auto renderError = job.waitWhileDispatchingMessages();
    plugin.releaseResources();
    // The writer finishes the file as it goes (its last bytes and the header's final counts),
    // and says nothing when that fails: the file says it.
    writer.reset();
    const auto writtenWhole = temporary.finishWriting();

    if (renderError.isNotEmpty())
        return fail (renderError);

    if (! writtenWhole)
        return fail ("cannot write output file: " + options.outputFile.getFullPathName());

    report ("latency after the first blocks: " + juce::String (job.latencyAfterFirstBlocks()) + " samples");

    if (! temporary.moveIntoPlace())
        return fail ("cannot move the result into place: " + options.outputFile.getFullPathName());

    if (options.saveStateFile != juce::File())
        if (auto error = host.saveStateFile (options.saveStateFile); error.isNotEmpty())
            return fail (error);

    const auto taken = juce::jmax (1.0e-6, job.secondsTaken());
    report ("rendered " + juce::String (job.secondsOfAudio(), 2) + " s of audio in " + juce::String (taken, 3)
            + " s: " + juce::String (job.secondsOfAudio() / taken, 1) + "x real time");
    report ("wrote " + options.outputFile.getFullPathName());
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = render::parseCommandLine (arguments);
    if (parsed.failed())
        return fail (parsed.error);

    const auto& options = parsed.options;
    if (options.showHelp)
    {
        std::cout << render::usageText();
        return 0;
    }

    if (auto error = checkFiles (options); error.isNotEmpty())
        return fail (error);

    // Caught here, so that what was begun (the temporary output) is undone on the way out.
    try
    {
        juce::String stateError;
        const auto state = judgeStateFile (options, stateError);
        if (stateError.isNotEmpty())
            return fail (stateError);

        // The main thread is the message thread, as in a host: the instance is created, set up,
        // saved and deleted here, and the render runs on a thread of its own.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        return options.listParameters ? listParameters (options, state) : renderFile (options, state);
    }
    catch (const std::exception& failure)
    {
        report (juce::String ("failed: ") + failure.what());
    }
    catch (...)
    {
        report ("failed");
    }
    return failedStatus;
}
