#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace render
{
/** One `--set "Name=value"` request, kept in command-line order: a value text can depend on an
    earlier one (the "Echo Time" text follows "Echo Sync"). */
struct ParameterSetting
{
    juce::String name;
    juce::String value;
};

enum class SampleFormat
{
    pcm24,
    float32
};

/** Everything the command line asks for. Parsing checks the shape of the arguments only;
    whether files exist, the plug-in loads and names are known is checked later. */
struct RenderOptions
{
    juce::File pluginBundle;
    juce::File inputFile;
    juce::File outputFile;
    juce::File stateFile;
    juce::File saveStateFile;
    std::vector<ParameterSetting> parameterSettings;
    int blockSize = 512;
    double tailSeconds = 0.0;
    /** From this time into the file on, the host's own bypass is on; negative: never. */
    double hostBypassSeconds = -1.0;
    SampleFormat sampleFormat = SampleFormat::pcm24;
    bool listParameters = false;
    bool showHelp = false;

    static constexpr int minBlockSize = 1;
    static constexpr int maxBlockSize = 65536;

    static juce::File defaultPluginBundle();
};

/** Either options or the one-line reason the command line was refused. */
struct ParseResult
{
    RenderOptions options;
    juce::String error;

    bool failed() const { return error.isNotEmpty(); }
};

ParseResult parseCommandLine (const juce::StringArray& arguments);

juce::String usageText();

/** A whole text that is a finite number, surrounding spaces allowed. */
std::optional<double> parseWholeNumber (const juce::String& text);
} // namespace render
