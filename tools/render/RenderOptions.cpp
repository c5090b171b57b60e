/*
 * Turns the tool's arguments into RenderOptions. parseCommandLine walks them once: flags set
 * booleans, value options take the next argument and check it, and the remaining arguments are
 * collected as positional files. The first bad option returns at once, with an error text and only
 * the options read so far. After the loop, help comes first, --list must have no files, and a
 * render needs exactly two different files. parseWholeNumber also serves the plug-in host when it
 * reads parameter texts, and usageText describes the same options.
 */
#include "RenderOptions.h"

#include "core/SampleRates.h"

#include <cmath>
#include <cstdlib>

namespace render
{
namespace
{
juce::File resolvePath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Only sign and digit characters, nine at most, get through the first check, so even "999999999"
// or "-99999999" fits an int and the cast below cannot overflow. parseWholeNumber then refuses
// misplaced signs such as "1-2" or "--5", because strtod stops before the end. " 512 " gives 512,
// and "1e3" is refused by the character check.
std::optional<int> parseWholeInteger (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("+-0123456789") || trimmed.length() > 9)
        return std::nullopt;

    const auto asNumber = parseWholeNumber (trimmed);
    if (! asNumber || *asNumber != std::floor (*asNumber))
        return std::nullopt;

    return (int) *asNumber;
}
} // namespace

// On Linux this is ~/.vst3/Ondrel.vst3. The folder is not checked here; load reports it when it is
// missing.
juce::File RenderOptions::defaultPluginBundle()
{
#if JUCE_WINDOWS
    // Where VST3 plug-ins are installed on 64-bit Windows: Program Files\Common Files\VST3.
    return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
        .getChildFile ("Common Files")
        .getChildFile ("VST3")
        .getChildFile ("Ondrel.vst3");
#else
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".vst3")
        .getChildFile ("Ondrel.vst3");
#endif
}

// "Whole" means the entire trimmed text must be one number. strtod has to consume every character,
// so "6 dB" and "0.5x" are refused. isfinite refuses "inf" and "nan". strtod still accepts
// exponents, so "1e-3" gives 0.001.
std::optional<double> parseWholeNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return std::nullopt;

    char* end = nullptr;
    const auto value = std::strtod (trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

ParseResult parseCommandLine (const juce::StringArray& arguments)
{
    ParseResult result;
    auto& options = result.options;
    // The default is set before the loop, so a --plugin anywhere in the arguments replaces it. As
    // with every value option, the last occurrence wins.
    options.pluginBundle = RenderOptions::defaultPluginBundle();
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // Every option except the flags takes the next argument as its value.
        auto takeValue = [&]() -> std::optional<juce::String>
        {
            // The next argument is taken whatever it looks like. "--tail --float" takes "--float"
            // as the tail and fails on it. ++i also keeps the loop from reading that value again
            // as an option.
            if (i + 1 >= arguments.size())
            {
                result.error = "option " + argument + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };

        if (argument == "--help" || argument == "-h")
        {
            options.showHelp = true;
        }
        else if (argument == "--list")
        {
            options.listParameters = true;
        }
        else if (argument == "--float")
        {
            options.sampleFormat = SampleFormat::float32;
        }
        else if (argument == "--plugin")
        {
            const auto value = takeValue();
            if (! value)
                return result;
            options.pluginBundle = resolvePath (*value);
        }
        else if (argument == "--block")
        {
            const auto value = takeValue();
            if (! value)
                return result;

            const auto blockSize = parseWholeInteger (*value);
            if (! blockSize || *blockSize < RenderOptions::minBlockSize || *blockSize > RenderOptions::maxBlockSize)
            {
                result.error = "block size must be a whole number from " + juce::String (RenderOptions::minBlockSize)
                             + " to " + juce::String (RenderOptions::maxBlockSize) + ", not \"" + *value + "\"";
                return result;
            }
            options.blockSize = *blockSize;
        }
        else if (argument == "--set")
        {
            const auto value = takeValue();
            if (! value)
                return result;

            // Only the first '=' splits, so "A=b=c" sets A to "b=c". "Echo Time = 1/4" gives the
            // name "Echo Time" and the value "1/4". A text without '=' gives -1 here and is
            // refused below.
            const auto separator = value->indexOfChar ('=');
            const auto name = value->substring (0, separator).trim();
            if (separator < 0 || name.isEmpty())
            {
                result.error = "--set needs \"Name=value\", not \"" + *value + "\"";
                return result;
            }
            // Settings keep their command-line order because setParameter is meant to apply them
            // in that order. Repeating a name therefore leaves the last value.
            options.parameterSettings.push_back ({ name, value->substring (separator + 1).trim() });
        }
        else if (argument == "--state")
        {
            const auto value = takeValue();
            if (! value)
                return result;
            options.stateFile = resolvePath (*value);
        }
        else if (argument == "--save-state")
        {
            const auto value = takeValue();
            if (! value)
                return result;
            options.saveStateFile = resolvePath (*value);
        }
        else if (argument == "--tail")
        {
            const auto value = takeValue();
            if (! value)
                return result;

            const auto seconds = parseWholeNumber (*value);
            // The tail is capped at 3600 seconds. --host-bypass below has only a lower bound.
            if (! seconds || *seconds < 0.0 || *seconds > 3600.0)
            {
                result.error = "tail must be a number of seconds from 0 to 3600, not \"" + *value + "\"";
                return result;
            }
            options.tailSeconds = *seconds;
        }
        else if (argument == "--host-bypass")
        {
            const auto value = takeValue();
            if (! value)
                return result;

            const auto seconds = parseWholeNumber (*value);
            if (! seconds || *seconds < 0.0)
            {
                result.error = "--host-bypass needs a time in seconds from 0, not \"" + *value + "\"";
                return result;
            }
            options.hostBypassSeconds = *seconds;
        }
        else if (argument.startsWith ("-") && argument != "-")
        {
            result.error = "unknown option " + argument + " (see --help)";
            return result;
        }
        else
        {
            positional.add (argument);
        }
    }

    // Help wins over missing or extra files. An unknown option or bad value has already returned
    // during the loop, even when --help came before it.
    if (options.showHelp)
        return result;

    if (options.listParameters)
    {
        if (! positional.isEmpty())
            result.error = "--list takes no input or output file";
        return result;
    }

    if (positional.size() != 2)
    {
        result.error = positional.size() < 2 ? "missing input and output WAV files (see --help)"
                                             : "too many arguments: expected one input and one output file";
        return result;
    }

    options.inputFile = resolvePath (positional[0]);
    options.outputFile = resolvePath (positional[1]);

    // This compares the paths resolved above, so writing over the input is refused before any file
    // is opened.
    if (options.inputFile == options.outputFile)
        result.error = "input and output must be different files";

    return result;
}

// The sample-rate range comes from the sampleRates constants. The block range and the defaults are
// written out in the text, so they must be kept in step with RenderOptions by hand.
juce::String usageText()
{
    return juce::String ("usage: ondrel-render [options] INPUT.wav OUTPUT.wav\n"
           "       ondrel-render [--plugin PATH] [--state FILE] [--set \"Name=value\"]... --list\n"
           "\n"
           "Loads the Ondrel VST3 plug-in as a host does and renders a WAV file through it.\n"
           "INPUT.wav is a mono or stereo WAV file of at most 1 GiB, at ")
         + juce::String ((juce::int64) sampleRates::lowestSupported) + " to "
         + juce::String ((juce::int64) sampleRates::highestSupported) + " Hz.\n"
         + "\n"
#if JUCE_WINDOWS
           "  --plugin PATH      the Ondrel.vst3 bundle\n"
           "                     (default C:\\Program Files\\Common Files\\VST3\\Ondrel.vst3)\n"
#else
           "  --plugin PATH      the Ondrel.vst3 bundle (default ~/.vst3/Ondrel.vst3)\n"
#endif
           "  --block N          block size, 1 to 65536 (default 512)\n"
           "  --set \"Name=value\" set a parameter by name, to a normalised number from 0 to 1\n"
           "                     or to one of its own texts (\"Echo Time=1/4\", \"Input=6.0 dB\");\n"
           "                     repeatable, applied in order\n"
           "  --state FILE       load a saved state blob or a preset file (XML) first, as the\n"
           "                     plug-in reads it: a state it would refuse, or does not apply,\n"
           "                     ends the tool\n"
           "  --save-state FILE  write the plug-in's state blob after rendering\n"
           "  --tail SECONDS     silence processed after the input (default 0)\n"
           "  --host-bypass SECONDS\n"
           "                     from this time on, render through the host's own bypass, as a\n"
           "                     DAW's bypass button does (default: never)\n"
           "  --float            write 32-bit float samples (default 24-bit)\n"
           "  --list             print every parameter: index, name, ID, value and text\n"
           "  --help             show this text\n"
           "\n"
           "Exit status: 0 when the render (or the list) is done; 2, with one line on stderr, for\n"
           "bad input (options, files, a state the plug-in refuses or does not apply) or a render\n"
           "that could not be written; 1 when the tool itself failed.\n";
}
} // namespace render
