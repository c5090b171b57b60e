// End-to-end tests of ondrel-render: the tool is run as a child process against the Ondrel.vst3
// bundle of the same build, so these tests see the plug-in exactly as a host does.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>

#include "support/HostileInput.h"
#include "support/ProcessorFixture.h"
#include "support/SystemCalls.h"
#include "support/TestEnvironment.h"

#if ! JUCE_WINDOWS
 #include <cstring>
 #include <sys/resource.h>
 #include <sys/stat.h>
 #include <sys/sysmacros.h>
 #include <unistd.h>
#endif

namespace
{
struct ToolResult
{
    // Holds what runProgram or runProgramWithin returned. The tests below read 0 as a finished
    // run, 2 as refused arguments or input, and 1 as a render that could not start.
    int exitStatus = -1;
    // Only lines with text are kept, so a trailing newline adds nothing and size() counts
    // messages; tests use it to require exactly one stderr line.
    juce::StringArray stdoutLines;
    juce::StringArray stderrLines;
};

// Splits on line breaks, then drops blank and whitespace-only entries. For example, "a\n  \nb\n"
// gives the two lines "a" and "b".
juce::StringArray nonEmptyLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    lines.removeEmptyStrings();
    return lines;
}

/** One listed parameter: index, name, ID, normalised value and text. */
struct ListedParameter
{
    int index = -1;
    juce::String name, id;
    float value = -1.0f;
    juce::String text;
};

// Each --list line is split on tabs and must give exactly five fields: index, name, ID, value and
// text. A line with any other count is recorded as a non-fatal failure and skipped, so the test
// goes on with the lines that did parse. Field 0 is read with getIntValue, field 3 with
// getFloatValue, and the rest are kept as text.
std::vector<ListedParameter> parseList (const juce::StringArray& lines)
{
    std::vector<ListedParameter> parameters;

    for (const auto& line : lines)
    {
        juce::StringArray fields;
        fields.addTokens (line, "\t", "");
        if (fields.size() != 5)
            ADD_FAILURE() << "unexpected --list line: " << line;
        else
            parameters.push_back ({ fields[0].getIntValue(), fields[1], fields[2], fields[3].getFloatValue(), fields[4] });
    }

    return parameters;
}

// Gives each test its own folder and runs the tool as a child process with both streams captured
// to files in that folder. Helpers write WAV inputs, both well-formed and ones with forged
// headers, and count leftover hidden files.
class RenderToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // ONDREL_RENDER_TOOL is a build-time string, and an empty one means the tool was not
        // built. Skipping here leaves folder as the default File, which TearDown checks for.
        if (juce::String (ONDREL_RENDER_TOOL).isEmpty())
            GTEST_SKIP() << "ondrel-render is not part of this build";

        // Inside this process's own home: ctest runs test processes side by side, and a
        // free-name search in the shared temporary folder could hand two of them one folder.
        folder = testsupport::homeFolder().getNonexistentChildFile ("render-test", {}, false);
        // ASSERT in SetUp stops the test before its body runs, so no test writes into a folder
        // that does not exist.
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        // Only a folder that SetUp assigned is removed; after a skip, folder still equals
        // juce::File().
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    /** Runs the tool with the built bundle (unless the arguments name one) and collects its
        exit status and both output streams. */
    ToolResult runTool (juce::StringArray arguments, bool withBuiltPlugin = true) const
    {
        // Passing false lets a case give its own --plugin, or none at all, as the "default bundle
        // not installed in HOME" case does.
        if (withBuiltPlugin)
        {
            // The bundle goes at the front, before every option and both file paths the caller
            // passes.
            arguments.insert (0, "--plugin");
            arguments.insert (1, ONDREL_VST3_BUNDLE);
        }

        // Both streams go to files with fixed names, which are overwritten on each run and deleted
        // once read.
        const auto outFile = folder.getChildFile ("tool-stdout.txt");
        const auto errFile = folder.getChildFile ("tool-stderr.txt");

        ToolResult result;
        result.exitStatus = testsupport::runProgram (juce::File (ONDREL_RENDER_TOOL), arguments, outFile, errFile);
        result.stdoutLines = nonEmptyLines (outFile.loadFileAsString());
        result.stderrLines = nonEmptyLines (errFile.loadFileAsString());
        // Deleting both capture files keeps them out of the folder counts.
        // BadInputFailsWithOneLineAndLeavesNoOutput expects exactly three visible entries: in.wav,
        // not-audio.wav and Empty.vst3.
        outFile.deleteFile();
        errFile.deleteFile();
        return result;
    }

#if ! JUCE_WINDOWS
    /** Runs the tool with the built bundle as runTool does, within the limits, for at most a
        minute (a render here takes about a second): a tool that hangs is killed and shows as
        exit status -1. */
    ToolResult runToolWithin (const juce::StringArray& arguments, const testsupport::ChildLimits& limits) const
    {
        // The arguments are copied because they come in as a const reference; the built bundle is
        // always prepended here, with no opt-out.
        auto withPlugin = arguments;
        withPlugin.insert (0, "--plugin");
        withPlugin.insert (1, ONDREL_VST3_BUNDLE);
        const auto outFile = folder.getChildFile ("tool-stdout.txt");
        const auto errFile = folder.getChildFile ("tool-stderr.txt");

        ToolResult result;
        // 60000 is the one-minute limit in milliseconds given to runProgramWithin.
        result.exitStatus = testsupport::runProgramWithin (juce::File (ONDREL_RENDER_TOOL), withPlugin, outFile, errFile, limits, 60000);
        result.stdoutLines = nonEmptyLines (outFile.loadFileAsString());
        result.stderrLines = nonEmptyLines (errFile.loadFileAsString());
        outFile.deleteFile();
        errFile.deleteFile();
        return result;
    }
#endif

    /** The lines of stderr that say why the tool ended: all but those it writes on its way to
        every render. */
    static juce::StringArray endingLines (const ToolResult& result)
    {
        juce::StringArray lines;
        for (const auto& line : result.stderrLines)
            if (! line.contains ("bus layout:") && ! line.contains ("latency after prepareToPlay"))
                lines.add (line);
        return lines;
    }

    std::vector<ListedParameter> listParameters (juce::StringArray arguments = {}) const
    {
        // --list goes after the caller's options, so any --set or --state they pass applies before
        // the listing is printed.
        arguments.add ("--list");
        const auto result = runTool (arguments);
        // This is EXPECT, not ASSERT, so a failed run still returns whatever lines parsed, often
        // none; callers then find nullptr through findByName.
        EXPECT_EQ (result.exitStatus, 0) << result.stderrLines.joinIntoString ("\n");
        return parseList (result.stdoutLines);
    }

    /** A sine at -12 dBFS, 24-bit, written with JUCE's own WAV writer. */
    juce::File writeSineFile (const juce::String& name, int channels, int lengthInSamples, double sampleRate = 44100.0) const
    {
        const auto file = folder.getChildFile (name);
        file.deleteFile(); // a FileOutputStream appends to a file that exists
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 24, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer == nullptr)
            return file;
        // The writer owns the stream only once it exists. Releasing it here avoids a double
        // delete, and on failure the unique_ptr still frees the stream.
        stream.release();

        juce::AudioBuffer<float> buffer (channels, lengthInSamples);
        for (int sample = 0; sample < lengthInSamples; ++sample)
            for (int channel = 0; channel < channels; ++channel)
                buffer.setSample (channel, sample, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * sample / sampleRate));

        // The writer's destructor at return completes the file, so it is readable once this method
        // returns.
        writer->writeFromAudioSampleBuffer (buffer, 0, lengthInSamples);
        return file;
    }

    static std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        // The input stream's ownership passes to the reader (true: deleted if opening fails). The
        // result is nullptr when the file is not a WAV the reader accepts.
        return std::unique_ptr<juce::AudioFormatReader> (
            juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    }

    /** A 16-bit PCM WAV file as its header describes it, not as it is: the header gives the
        channels, the rate and the data's size, and `realDataBytes` of silence follow. With
        `rf64DataBytes`, an RF64 file whose ds64 chunk gives that size. */
    juce::File writeDescribedWav (const juce::String& name, int channels, int sampleRate, juce::uint32 declaredDataBytes,
                                  size_t realDataBytes, juce::int64 rf64DataBytes = -1) const
    {
        // The default rf64DataBytes of -1 gives a plain RIFF file; any value of 0 or more gives
        // RF64 with a ds64 chunk.
        const auto isRf64 = rf64DataBytes >= 0;
        // These are 16-bit samples, so a frame is two bytes per channel; stereo gives 4.
        const auto bytesPerFrame = (short) (channels * 2);
        juce::MemoryOutputStream out;
        out.write (isRf64 ? "RF64" : "RIFF", 4);
        // The RIFF size is the data size plus 36: "WAVE" (4), the fmt chunk with its header (24)
        // and the data chunk header (8). For example, 4000 declared bytes give 4036. The sum is
        // clamped to 32 bits because 0xfffffff0 + 36 would not fit; RF64 writes -1 and puts the
        // real sizes in ds64.
        out.writeInt (isRf64 ? -1 : (int) (juce::uint32) std::min<juce::int64> ((juce::int64) declaredDataBytes + 36, 0xffffffff));
        out.write ("WAVE", 4);
        if (isRf64)
        {
            out.write ("ds64", 4);
            // ds64's body is 28 bytes: RIFF size (8), data size (8), frame count (8) and a table
            // length of 0 (4).
            out.writeInt (28);
            out.writeInt64 (rf64DataBytes + 36);
            out.writeInt64 (rf64DataBytes);
            // This is the frame count the sizes imply; 5,000,000,000 bytes of stereo gives
            // 1,250,000,000 frames.
            out.writeInt64 (rf64DataBytes / bytesPerFrame);
            out.writeInt (0);
        }
        out.write ("fmt ", 4);
        out.writeInt (16);
        // Format tag 1 is PCM. The fields after it are channels, rate, byte rate (44100 × 4 =
        // 176400 for stereo), block align and 16 bits.
        out.writeShort (1);
        out.writeShort ((short) channels);
        out.writeInt (sampleRate);
        out.writeInt (sampleRate * bytesPerFrame);
        out.writeShort (bytesPerFrame);
        out.writeShort (16);
        out.write ("data", 4);
        // RF64 puts -1 here and leaves the real size to ds64.
        out.writeInt (isRf64 ? -1 : (int) declaredDataBytes);
        // The actual data is this many zero bytes, whatever the header claims. The "one frame
        // short" case declares 4004 bytes and writes 4000, one stereo frame fewer.
        out.writeRepeatedByte (0, realDataBytes);

        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
        return file;
    }

    // Counts entries whose names start with a dot, hidden ones included. Tests use a nonzero count
    // to spot a temporary file left beside an output.
    int hiddenFiles() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"); }

    // Every file a test makes, the tool's captured streams included, lives here, and TearDown
    // removes it all.
    juce::File folder;
};

// An exact, case-sensitive match on the listed name. The pointer refers into the caller's vector
// and is nullptr when no parameter has that name.
const ListedParameter* findByName (const std::vector<ListedParameter>& parameters, const juce::String& name)
{
    for (const auto& parameter : parameters)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}
} // namespace

TEST_F (RenderToolTest, ListShowsTheParametersInOrderWithTheirDefaultTexts)
{
    const char* const expectedNames[] = {
        "Wow Flutter", "Drops", "Clicks", "TiltEQ", "Hiss", "Motor", "Noise Env", "RecStop", "RecStop Speed",
        "Mono", "Soft Clip", "Echo Bypass", "Echo Sync", "Echo Time", "Echo Feedback", "Echo Level",
        "Echo Wet Only", "Speaker", "Mic", "Input", "Output", "Mix", "DA61 Funk", "Bypass",
        "Noise Envelope Attack", "Noise Envelope Release", "Output Trim", "Routing"
    };
    // std::size of the array gives 28.
    constexpr int productParameters = (int) std::size (expectedNames);

    const auto parameters = listParameters();

    // The 28 of the product, then the host's own bypass, under a name of its own.
    ASSERT_EQ ((int) parameters.size(), productParameters + 1);
    EXPECT_EQ (parameters.back().name, "Host Bypass");
    juce::StringArray ids, names;
    // Each listed index must equal its position, and each value must lie in 0..1. Collecting IDs
    // and names with addIfNotAlreadyThere makes the size checks below detect duplicates.
    for (int i = 0; i < (int) parameters.size(); ++i)
    {
        EXPECT_EQ (parameters[(size_t) i].index, i);
        EXPECT_TRUE (parameters[(size_t) i].value >= 0.0f && parameters[(size_t) i].value <= 1.0f) << i;
        ids.addIfNotAlreadyThere (parameters[(size_t) i].id);
        names.addIfNotAlreadyThere (parameters[(size_t) i].name);
        // The host's bypass comes after the product's names and is not in expectedNames, so only
        // the first 28 entries are checked by name.
        if (i < productParameters)
        {
            EXPECT_EQ (parameters[(size_t) i].name, expectedNames[i]) << "at index " << i;
        }
    }
    EXPECT_EQ (ids.size(), (int) parameters.size()) << "parameter IDs must be distinct";
    EXPECT_EQ (names.size(), (int) parameters.size()) << "a host lists no two parameters under one name";

    // These are the texts the tool lists with no --set or --state, which shows the plug-in's
    // defaults and its display formats.
    const struct
    {
        const char* name;
        const char* text;
    } defaults[] = {
        { "Wow Flutter", "50%" },
        { "Mix", "100%" },
        { "Echo Time", "250ms" },
        { "RecStop Speed", "2.50sec" },
        { "Output Trim", "0.0 dB" },
    };

    for (const auto& expected : defaults)
        EXPECT_EQ (findByName (parameters, expected.name)->text, expected.text) << expected.name;
}

TEST_F (RenderToolTest, SetTakesNumbersAndTheParametersOwnTextsInOrder)
{
    // "Echo Time" shows note divisions only while "Echo Sync" is on, so the order matters.
    const auto parameters = listParameters ({ "--set", "Mix=0.25",
                                              "--set", "Input=6 dB",
                                              "--set", "Echo Sync=on",
                                              "--set", "Echo Time=1/4",
                                              "--set", "wow flutter=10%" });

    const struct
    {
        const char* name;
        const char* text;
    } expectations[] = {
        { "Mix", "25%" },
        { "Input", "6.0 dB" },
        { "Echo Sync", "on" },
        { "Echo Time", "1/4" },
        { "Wow Flutter", "10%" },
    };

    // "Mix=0.25" is taken as a normalised number, "Input=6 dB" and "Echo Sync=on" as the
    // parameters' own texts, and "wow flutter" shows that the name is matched without regard to
    // letter case.
    for (const auto& expected : expectations)
    {
        const auto* parameter = findByName (parameters, expected.name);
        ASSERT_NE (parameter, nullptr) << expected.name;
        EXPECT_EQ (parameter->text, expected.text) << expected.name;
    }
    // The value column is the normalised value, so the number 0.25 comes back as 0.25 while the
    // text reads "25%".
    EXPECT_NEAR (findByName (parameters, "Mix")->value, 0.25f, 1.0e-6f);
}

TEST_F (RenderToolTest, BadInputFailsWithOneLineAndLeavesNoOutput)
{
    const auto input = writeSineFile ("in.wav", 2, 2000);
    const auto notAudio = folder.getChildFile ("not-audio.wav");
    notAudio.replaceWithText ("just text");
    // This is a folder named like a bundle with nothing in it, so the path exists but holds no
    // plug-in.
    const auto noPluginInside = folder.getChildFile ("Empty.vst3");
    noPluginInside.createDirectory();
    const auto output = folder.getChildFile ("out.wav");
    const auto in = input.getFullPathName();
    const auto out = output.getFullPathName();

    // missing.wav, Gone.vst3 and none.bin are only named, never made. The "Echo Time=1/4" case
    // sets no Echo Sync first, which by the order shown in the previous test leaves "1/4" read
    // only in part. "Mix=1.5" is out of 0..1 as a number and is no text the parameter accepts.
    const struct
    {
        const char* description;
        juce::StringArray arguments;
        bool withBuiltPlugin;
    } cases[] = {
        { "missing input file", { folder.getChildFile ("missing.wav").getFullPathName(), out }, true },
        { "input that is not audio", { notAudio.getFullPathName(), out }, true },
        { "no output file given", { in }, true },
        { "option without its value", { in, out, "--block" }, true },
        { "unknown option", { in, out, "--loud" }, true },
        { "plug-in path that does not exist", { "--plugin", folder.getChildFile ("Gone.vst3").getFullPathName(), in, out }, false },
        { "bundle without a plug-in", { "--plugin", noPluginInside.getFullPathName(), in, out }, false },
        { "default bundle not installed in HOME", { in, out }, false },
        { "unknown parameter name", { in, out, "--set", "Flutter Wow=0.5" }, true },
        { "value that is neither number nor text", { in, out, "--set", "Mix=loud" }, true },
        { "number outside 0..1 that is no text", { in, out, "--set", "Mix=1.5" }, true },
        { "text the parameter reads only in part", { in, out, "--set", "Echo Time=1/4" }, true },
        { "setting without a name", { in, out, "--set", "=0.5" }, true },
        { "block size 0", { in, out, "--block", "0" }, true },
        { "block size above 65536", { in, out, "--block", "65537" }, true },
        { "block size not a number", { in, out, "--block", "512x" }, true },
        { "missing state file", { in, out, "--state", folder.getChildFile ("none.bin").getFullPathName() }, true },
        { "state file that is no state", { in, out, "--state", notAudio.getFullPathName() }, true },
        { "host bypass at a negative time", { in, out, "--host-bypass", "-1" }, true },
    };

    for (const auto& badCase : cases)
    {
        SCOPED_TRACE (badCase.description);
        const auto result = runTool (badCase.arguments, badCase.withBuiltPlugin);

        // Each refused case is expected to exit with 2 and print exactly one line, before any
        // output appears.
        EXPECT_EQ (result.exitStatus, 2);
        EXPECT_EQ (result.stderrLines.size(), 1) << result.stderrLines.joinIntoString ("\n");
        EXPECT_FALSE (output.exists());

        // Nothing else is left behind either, such as a temporary file beside the output.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 3);
        // A temporary file written beside the output would be hidden, so this catches one left by
        // a refused run.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
    }
}

TEST_F (RenderToolTest, RenderKeepsLengthRateAndChannels)
{
    // expectedExtraSamples is the tail in samples: --tail 0.05 at 48000 Hz gives 2400.
    // expectedBits is 32 with --float and 24 otherwise. The rates 8000 and 768000 are the bounds
    // that the hostile-input test probes one hertz outside.
    const struct
    {
        const char* description;
        int channels;
        double sampleRate;
        int lengthInSamples;
        juce::StringArray extraArguments;
        int expectedExtraSamples;
        int expectedBits;
    } cases[] = {
        // 1000 is no multiple of 96, so the last block is a short one.
        { "stereo, short last block", 2, 44100.0, 1000, { "--block", "96" }, 0, 24 },
        { "stereo, one-sample blocks", 2, 48000.0, 300, { "--block", "1" }, 0, 24 },
        { "stereo float with a tail", 2, 48000.0, 4800, { "--float", "--tail", "0.05" }, 2400, 32 },
        { "mono", 1, 44100.0, 2205, {}, 0, 24 },
        { "mono at the lowest rate taken", 1, 8000.0, 800, {}, 0, 24 },
        { "stereo at the highest rate taken", 2, 768000.0, 3000, {}, 0, 24 },
    };

    for (const auto& renderCase : cases)
    {
        SCOPED_TRACE (renderCase.description);
        // Every case writes in.wav again; writeSineFile deletes it first, so a longer earlier file
        // cannot leave samples behind.
        const auto input = writeSineFile ("in.wav", renderCase.channels, renderCase.lengthInSamples, renderCase.sampleRate);
        const auto output = folder.getChildFile ("out.wav");
        // Deleting the output first ensures the checks below read this case's render, not the
        // previous one.
        output.deleteFile();

        auto arguments = renderCase.extraArguments;
        arguments.add (input.getFullPathName());
        arguments.add (output.getFullPathName());
        const auto result = runTool (arguments);
        ASSERT_EQ (result.exitStatus, 0) << result.stderrLines.joinIntoString ("\n");
        // The tool reports latency on stderr even when the render succeeds, so a successful run
        // still has stderr lines.
        EXPECT_TRUE (result.stderrLines.joinIntoString ("\n").contains ("latency")) << "the tool reports the latency";
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0) << "temporary file left behind";

        const auto reader = openWav (output);
        ASSERT_NE (reader, nullptr);
        // The output length is the input plus the tail; for the float case that is 4800 + 2400 =
        // 7200.
        EXPECT_EQ (reader->lengthInSamples, renderCase.lengthInSamples + renderCase.expectedExtraSamples);
        EXPECT_EQ (reader->sampleRate, renderCase.sampleRate);
        EXPECT_EQ ((int) reader->bitsPerSample, renderCase.expectedBits);

        // A mono file may come back mono or with the stereo output a mono-in instance has.
        if (renderCase.channels == 2)
            EXPECT_EQ ((int) reader->numChannels, 2);
        else
            EXPECT_TRUE (reader->numChannels == 1 || reader->numChannels == 2) << reader->numChannels;
    }
}

TEST_F (RenderToolTest, HostileInputFilesAreRefusedWithOneLine)
{
    // Each entry writes its file only when the loop calls make, and lineMentions is a substring
    // the single stderr line must contain.
    struct HostileInput
    {
        const char* description;
        std::function<juce::File()> make;
        const char* lineMentions;
    };

    // A plain header is 44 bytes, so 8800 bytes of data make the 8.8 kB file. The RF64 header is
    // 80 bytes (12 + 36 for ds64 + 24 for fmt + 8), and with 180 bytes of data that gives 260. The
    // three-channel file holds 3000 bytes, 500 frames of 6 bytes.
    const HostileInput inputs[] = {
        { "a WAV of 8.8 kB claiming 4 GB", [&] { return writeDescribedWav ("claims-4-gb.wav", 2, 44100, 0xfffffff0u, 8800); }, "cut short" },
        { "an RF64 of 260 bytes claiming 5 GB", [&] { return writeDescribedWav ("tiny.rf64.wav", 2, 44100, 0, 180, 5000000000LL); }, "cut short" },
        { "a WAV one frame short", [&] { return writeDescribedWav ("one-short.wav", 2, 44100, 4004, 4000); }, "cut short" },
        { "65,535 channels", [&] { return writeDescribedWav ("many-channels.wav", 0xffff, 44100, 4000, 4000); }, "not 65535 channels" },
        { "three channels", [&] { return writeDescribedWav ("three-channels.wav", 3, 44100, 3000, 3000); }, "not 3 channels" },
        { "a rate of 0", [&] { return writeDescribedWav ("rate-0.wav", 2, 0, 4000, 4000); }, "WAV" },
        { "a rate of 1 GHz", [&] { return writeDescribedWav ("rate-1-ghz.wav", 2, 1000000000, 4000, 4000); }, "not 1000000000 Hz" },
        { "a rate just under 8 kHz", [&] { return writeDescribedWav ("rate-7999.wav", 2, 7999, 4000, 4000); }, "not 7999 Hz" },
        { "a rate just over 768 kHz", [&] { return writeDescribedWav ("rate-768001.wav", 2, 768001, 4000, 4000); }, "not 768001 Hz" },
    };

    const auto output = folder.getChildFile ("out.wav");
    for (const auto& hostile : inputs)
    {
        SCOPED_TRACE (hostile.description);
        const auto input = hostile.make();
        const auto result = runTool ({ input.getFullPathName(), output.getFullPathName() });

        EXPECT_EQ (result.exitStatus, 2);
        EXPECT_EQ (result.stderrLines.size(), 1) << result.stderrLines.joinIntoString ("\n");
        // A rate of 0 is only required to mention "WAV", while the other rates must be named with
        // their number.
        EXPECT_TRUE (result.stderrLines[0].contains (hostile.lineMentions)) << result.stderrLines[0];
        EXPECT_FALSE (output.exists());
        EXPECT_EQ (hiddenFiles(), 0) << "temporary file left behind";
        // Both files are deleted each round so that output.exists() and hiddenFiles() see only the
        // next case's run.
        input.deleteFile();
        output.deleteFile();
    }
}

TEST_F (RenderToolTest, AFifoAsInputIsNeverOpened)
{
    // A non-empty reason from whyFifosCannotBeMade skips the test before any FIFO is made.
    if (const auto why = testsupport::whyFifosCannotBeMade(); ! why.empty())
        GTEST_SKIP() << why;

#if ! JUCE_WINDOWS
    // Were it opened, the watchdog would let the tool go on at once, and count it.
    const auto input = folder.getChildFile ("fifo.wav");
    const testsupport::WatchedFifo fifo (input);
    ASSERT_TRUE (fifo.isMade());
    const auto output = folder.getChildFile ("out.wav");

    const auto result = runTool ({ input.getFullPathName(), output.getFullPathName() });
    EXPECT_EQ (result.exitStatus, 2);
    ASSERT_EQ (result.stderrLines.size(), 1) << result.stderrLines.joinIntoString ("\n");
    EXPECT_TRUE (result.stderrLines[0].contains ("not a regular file")) << result.stderrLines[0];
    // No reader was seen, so the tool refused the path by its type without opening it; an open
    // would also have let it go on to render.
    EXPECT_EQ (fifo.readersSeen(), 0);
    EXPECT_FALSE (output.exists());
#endif
}

TEST_F (RenderToolTest, ARenderEndedBySignalLeavesNoTemporaryFile)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "Windows ends a program without a signal it could handle";
#else
    // Long enough at short blocks that the signal always comes while the render writes.
    const auto input = writeSineFile ("long.wav", 2, 20 * 44100);
    const auto output = folder.getChildFile ("out.wav");
    const auto outFile = folder.getChildFile ("tool-stdout.txt");
    const auto errFile = folder.getChildFile ("tool-stderr.txt");

    // Every signal whose default action ends a process and that comes from outside it: from a
    // person or a terminal, from another program, from a timer, from a closed pipe, and from
    // the limits on CPU time and file size (those two sent as the kernel would).
    const int signals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
                            SIGVTALRM, SIGPROF, SIGSYS, SIGRTMIN, SIGRTMAX,
                           #ifdef SIGPOLL
                            SIGPOLL,
                           #endif
                          };
    // The signals that dump core would leave a core file in the test's folder.
    const testsupport::ChildLimits noCoreFiles { { { RLIMIT_CORE, 0 } }, {} };

    for (const auto signalNumber : signals)
    {
        SCOPED_TRACE ("signal " + std::to_string (signalNumber) + " (" + strsignal (signalNumber) + ")");
        // The signal is sent once the predicate sees a hidden file in the folder, that is, once
        // the render has begun writing beside the output. The return value is the signal that
        // ended the child.
        const auto endedBy = testsupport::runProgramAndSignal (
            juce::File (ONDREL_RENDER_TOOL), { "--plugin", ONDREL_VST3_BUNDLE, "--block", "16", input.getFullPathName(), output.getFullPathName() },
            outFile, errFile, signalNumber, [this] { return hiddenFiles() > 0; }, noCoreFiles);

        EXPECT_EQ (endedBy, signalNumber) << "the signal ends the tool as it would without the handler";
        EXPECT_EQ (hiddenFiles(), 0) << "temporary file left behind";
        EXPECT_FALSE (output.exists());
    }
#endif
}

TEST_F (RenderToolTest, ASignalTheCallerIgnoresLeavesTheRenderRunning)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "Windows has no signals a caller could ignore for its child";
#else
    // nohup starts the tool with SIGHUP ignored: a closed terminal must not end the render.
    const juce::File nohup ("/usr/bin/nohup");
    if (! nohup.existsAsFile())
        GTEST_SKIP() << "nohup is not installed";

    // Five seconds at 16-sample blocks is 220,500 frames, enough that SIGHUP arrives while the
    // render is still writing.
    const auto input = writeSineFile ("long.wav", 2, 5 * 44100);
    const auto output = folder.getChildFile ("out.wav");
    // nohup is the program started, with the tool's path as its first argument, so the tool
    // inherits SIGHUP ignored.
    const auto endedBy = testsupport::runProgramAndSignal (
        nohup, { ONDREL_RENDER_TOOL, "--plugin", ONDREL_VST3_BUNDLE, "--block", "16", input.getFullPathName(), output.getFullPathName() },
        folder.getChildFile ("tool-stdout.txt"), folder.getChildFile ("tool-stderr.txt"), SIGHUP, [this] { return hiddenFiles() > 0; });

    // A result of 0 means no signal ended the tool; the run must finish and leave its output in
    // place.
    EXPECT_EQ (endedBy, 0) << "the tool was ended by signal " << endedBy;
    EXPECT_TRUE (output.existsAsFile());
    EXPECT_EQ (hiddenFiles(), 0) << "temporary file left behind";
#endif
}

TEST_F (RenderToolTest, AWriteThatFailsLeavesNoOutputAndEndsWithOneLine)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "the file size limit that makes a write fail is POSIX";
#else
    const auto input = writeSineFile ("in.wav", 2, 44100);
    const auto output = folder.getChildFile ("out.wav");
    const juce::StringArray arguments { input.getFullPathName(), output.getFullPathName() };

    const auto whole = runTool (arguments);
    ASSERT_EQ (whole.exitStatus, 0) << whole.stderrLines.joinIntoString ("\n");
    // The limits below come from the size of a complete render with the same arguments. One second
    // of 24-bit stereo is 264,600 bytes of samples plus the header, so half of it falls mid-data.
    const auto wholeBytes = (juce::uint64) output.getSize();
    ASSERT_TRUE (output.deleteFile());

    // A file size limit makes every write past it fail (EFBIG: SIGXFSZ is ignored, as a shell
    // can leave it), as a full disk would. One byte short of the whole file, the write that
    // fails is the writer's last flush, which it makes as it finishes and does not check.
    const struct
    {
        const char* description;
        juce::uint64 limitBytes;
    } cases[] = {
        { "the last flush, as the writer finishes the file", wholeBytes - 1 },
        { "a write in the middle of the render", wholeBytes / 2 },
    };

    for (const auto& failing : cases)
    {
        SCOPED_TRACE (failing.description);
        // RLIMIT_FSIZE caps what the child may write, and SIGXFSZ is ignored so that an over-limit
        // write fails instead of ending the process.
        const auto result = runToolWithin (arguments, { { { RLIMIT_FSIZE, failing.limitBytes } }, { SIGXFSZ } });

        EXPECT_EQ (result.exitStatus, 2);
        // The tool got far enough to print its preparation lines, so endingLines removes them
        // before the single-line check.
        const auto lines = endingLines (result);
        ASSERT_EQ (lines.size(), 1) << result.stderrLines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].contains ("cannot write")) << lines[0];
        EXPECT_FALSE (output.exists());
        EXPECT_EQ (hiddenFiles(), 0) << "temporary file left behind";
    }
#endif
}

TEST_F (RenderToolTest, AnOutputThatIsNoRegularFileIsRefusedAndKept)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "Windows folders hold no FIFOs or devices";
#else
    const auto input = writeSineFile ("in.wav", 2, 1000);
    const auto in = input.getFullPathName();
    const auto out = folder.getChildFile ("out.wav").getFullPathName();
    const auto fifo = folder.getChildFile ("fifo.wav");
    // The FIFO is made first because the link and two of the cases refer to it.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto linkToFifo = folder.getChildFile ("link.wav");
    ASSERT_TRUE (testsupport::makeFileLink (fifo, linkToFifo));

    // lstat reports a link as a link, not as its target, so the link case checks that the link
    // itself stays. A missing entry yields 0, which differs from any type it had before.
    const auto typeOf = [] (const juce::File& file)
    {
        struct stat status {};
        return lstat (file.getFullPathName().toRawUTF8(), &status) == 0 ? (status.st_mode & S_IFMT) : (mode_t) 0;
    };

    struct Refused
    {
        const char* description;
        juce::StringArray arguments;
        juce::File kept;
    };
    // The saved-state case gives a normal output path, so it is --save-state alone that must be
    // refused.
    std::vector<Refused> cases {
        { "output that is a FIFO", { in, fifo.getFullPathName() }, fifo },
        { "output that is a link to a FIFO", { in, linkToFifo.getFullPathName() }, linkToFifo },
        { "saved state that is a FIFO", { in, out, "--save-state", fifo.getFullPathName() }, fifo },
    };

    // A device of our own, the null device's twin, where this process may make one (as root).
    const auto device = folder.getChildFile ("null");
    // mknod succeeds only with the privilege to make devices; otherwise this case is left out
    // without failing.
    if (mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0)
        cases.push_back ({ "output that is a character device", { in, device.getFullPathName() }, device });

    bool everyOneKept = true;
    for (const auto& refused : cases)
    {
        SCOPED_TRACE (refused.description);
        const auto typeBefore = typeOf (refused.kept);
        const auto result = runTool (refused.arguments);

        EXPECT_EQ (result.exitStatus, 2);
        ASSERT_EQ (result.stderrLines.size(), 1) << result.stderrLines.joinIntoString ("\n");
        EXPECT_TRUE (result.stderrLines[0].contains ("not a regular file")) << result.stderrLines[0];
        EXPECT_EQ (typeOf (refused.kept), typeBefore) << "replaced";
        // The FIFO must still be a FIFO after every case, including the one that names it only
        // through the link.
        EXPECT_EQ (typeOf (fifo), (mode_t) S_IFIFO);
        EXPECT_FALSE (juce::File (out).exists());
        EXPECT_EQ (hiddenFiles(), 0) << "temporary file left behind";
        // This collects whether every case kept its entry, so a failed keep above prevents the
        // system null device from being tried.
        everyOneKept = everyOneKept && typeOf (refused.kept) == typeBefore && typeOf (fifo) == (mode_t) S_IFIFO;
    }

    // The system's own null device, only once a device of our own has been refused and kept:
    // as root, a tool that replaced it would leave the system without one.
    if (device.exists() && everyOneKept)
    {
        const juce::File nullDevice ("/dev/null");
        // ASSERT stops here if /dev/null is not a character device, so the tool is never pointed
        // at something else under that name.
        ASSERT_EQ (typeOf (nullDevice), (mode_t) S_IFCHR);
        const auto result = runTool ({ in, nullDevice.getFullPathName() });
        EXPECT_EQ (result.exitStatus, 2);
        EXPECT_EQ (result.stderrLines.size(), 1) << result.stderrLines.joinIntoString ("\n");
        EXPECT_EQ (typeOf (nullDevice), (mode_t) S_IFCHR);
    }
#endif
}

TEST_F (RenderToolTest, ARenderThreadThatCannotStartEndsTheToolWithOneLine)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "the stack size limit that stops a thread from starting is POSIX";
#else
    // A thread gets a stack of the size the stack limit gives, by default: a limit beyond the
    // address space leaves no room for one. The tool starts no thread of its own before the
    // render's, so the render's is the one that fails.
    const auto input = writeSineFile ("in.wav", 2, 4410);
    const auto output = folder.getChildFile ("out.wav");
    const auto result = runToolWithin ({ input.getFullPathName(), output.getFullPathName() },
                                       { { { RLIMIT_STACK, (juce::uint64) 1 << 48 } }, {} });

    // Exit status 1 marks a failure inside the run, apart from the 2 for refused input.
    EXPECT_EQ (result.exitStatus, 1) << "-1: the tool hung and was killed";
    const auto lines = endingLines (result);
    ASSERT_EQ (lines.size(), 1) << result.stderrLines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].contains ("cannot start the render thread")) << lines[0];
    EXPECT_FALSE (output.exists());
    EXPECT_EQ (hiddenFiles(), 0) << "temporary file left behind";
#endif
}

TEST_F (RenderToolTest, AnOutputNameOfTheLongestLengthIsRendered)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "a Windows path ends at 260 characters, before a name in a folder reaches 255";
#else
    // 255 bytes, the most a name may have on the file systems the tool writes to; the hidden
    // file beside it needs a name that fits as well.
    const auto input = writeSineFile ("in.wav", 2, 1000);
    // 251 ASCII letters plus ".wav" make 255 one-byte characters.
    const auto output = folder.getChildFile (juce::String::repeatedString ("n", 251) + ".wav");
    const auto savedState = folder.getChildFile (juce::String::repeatedString ("s", 251) + ".bin");
    ASSERT_EQ (output.getFileName().getNumBytesAsUTF8(), (size_t) 255);
    ASSERT_EQ (savedState.getFileName().getNumBytesAsUTF8(), (size_t) 255);

    const auto result = runTool ({ "--save-state", savedState.getFullPathName(), input.getFullPathName(),
                                   output.getFullPathName() });
    ASSERT_EQ (result.exitStatus, 0) << result.stderrLines.joinIntoString ("\n");
    const auto reader = openWav (output);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 1000);
    EXPECT_GT (savedState.getSize(), 0);
    EXPECT_EQ (hiddenFiles(), 0) << "temporary file left behind";
#endif
}

TEST_F (RenderToolTest, StateSavedByOneRunRestoresTheParametersInAnother)
{
    const auto input = writeSineFile ("in.wav", 2, 1024);
    const auto savedState = folder.getChildFile ("s.bin");

    // The --set options come before --save-state, and the test expects the saved file to hold the
    // values they set.
    const auto render = runTool ({ "--set", "Mix=0.3", "--set", "Echo Feedback=0.75", "--save-state",
                                   savedState.getFullPathName(), input.getFullPathName(),
                                   folder.getChildFile ("out.wav").getFullPathName() });
    ASSERT_EQ (render.exitStatus, 0) << render.stderrLines.joinIntoString ("\n");
    ASSERT_TRUE (savedState.existsAsFile());

    // A second process loads the saved file, so the values must survive a round trip through the
    // file alone.
    const auto restored = listParameters ({ "--state", savedState.getFullPathName() });
    ASSERT_NE (findByName (restored, "Mix"), nullptr);
    EXPECT_EQ (findByName (restored, "Mix")->text, "30%");
    EXPECT_EQ (findByName (restored, "Echo Feedback")->text, "75%");
    EXPECT_EQ (findByName (restored, "Wow Flutter")->text, "50%") << "parameters left alone keep their defaults";

    // Saving again without any change gives the same parameters back.
    const auto savedAgain = folder.getChildFile ("s2.bin");
    // This run lists and saves without any audio files, writing the restored state straight back
    // out.
    listParameters ({ "--state", savedState.getFullPathName(), "--save-state", savedAgain.getFullPathName() });
    const auto restoredAgain = listParameters ({ "--state", savedAgain.getFullPathName() });
    ASSERT_EQ (restoredAgain.size(), restored.size());
    // Every listed text must match, the host bypass included, not only the parameters that were
    // set.
    for (size_t i = 0; i < restored.size(); ++i)
        EXPECT_EQ (restoredAgain[i].text, restored[i].text) << restored[i].name;
}

TEST_F (RenderToolTest, HostileStateFilesAreRefusedWithOneLineOrTakenAsTheTableSays)
{
    const auto secretFile = folder.getChildFile ("secret.txt");
    secretFile.replaceWithText ("0.123");
    const auto hostileFile = folder.getChildFile ("hostile.state");
    // The plug-in takes a state text of up to 1 MiB, and the tool refuses what it would refuse.
    constexpr size_t pluginCap = 1 << 20;

    // Each entry's name, bytes and taken flag come from hostileTexts; the secret file holds the
    // same text, "0.123", as the value that is expected to be taken.
    for (const auto& hostile : testsupport::hostileTexts ("Ondrel_SETTINGS", "Mix", "0.123", secretFile, folder.getChildFile ("secret.fifo")))
    {
        // As a preset's text, and as a blob that the processor could have written.
        for (const bool asBlob : { false, true })
        {
            const auto expectTaken = hostile.taken && hostile.bytes.getSize() <= pluginCap;
            SCOPED_TRACE (hostile.name + (asBlob ? " (blob)" : " (text)") + (expectTaken ? " (taken)" : " (refused)"));
            // binaryStateOf wraps the same text as a binary state, so each entry is tried both
            // ways.
            const auto bytes = asBlob ? testsupport::binaryStateOf (hostile.bytes) : hostile.bytes;
            ASSERT_TRUE (hostileFile.replaceWithData (bytes.getData(), bytes.getSize()));

            const auto result = runTool ({ "--list", "--state", hostileFile.getFullPathName() });
            if (! expectTaken)
            {
                EXPECT_EQ (result.exitStatus, 2);
                EXPECT_EQ (result.stderrLines.size(), 1) << result.stderrLines.joinIntoString ("\n");
                continue;
            }

            EXPECT_EQ (result.exitStatus, 0) << result.stderrLines.joinIntoString ("\n");
            const auto parameters = parseList (result.stdoutLines);
            const auto* mix = findByName (parameters, "Mix");
            EXPECT_NE (mix, nullptr);
            if (mix != nullptr)
                EXPECT_NEAR (mix->value, 0.123f, 1.0e-3f);
        }
    }
}

namespace
{
/** A state as JUCE's VST3 hosting saves it: the component's state in JUCE's base 64 ("size.chars")
    inside the host's element, wrapped as copyXmlToBinary wraps it. */
juce::MemoryBlock hostStateHolding (const juce::String& componentText)
{
    // The base 64 text goes inside IComponent as given, so callers control both its size prefix
    // and its characters.
    return testsupport::binaryStateOf ("<VST3PluginState><IComponent>" + componentText + "</IComponent></VST3PluginState>");
}

/** The component's state that JUCE's VST3 wrapper writes: the processor's state, then eight zero
    bytes, JUCE's private data (none here), its size and the name "JUCEPrivateData". */
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& processorState, juce::uint64 privateDataSize = 0)
{
    // The processor's bytes come first, then a 31-byte trailer: two 8-byte integers (zero, then
    // the private-data size) and the 15 letters of "JUCEPrivateData".
    juce::MemoryOutputStream out;
    out.write (processorState.getData(), processorState.getSize());
    out.writeInt64 (0);
    out.writeInt64 ((juce::int64) privateDataSize);
    out.write ("JUCEPrivateData", 15);
    return out.getMemoryBlock();
}

juce::String base64SizeClaiming (juce::int64 claimedSize, const juce::MemoryBlock& bytes)
{
    // This keeps the "." and the characters of JUCE's encoding and replaces only the size before
    // them. A 40-byte block encoded as "40.…" becomes "41.…" when 41 is claimed.
    return juce::String (claimedSize) + bytes.toBase64Encoding().fromFirstOccurrenceOf (".", true, false);
}
} // namespace

TEST_F (RenderToolTest, StatesThePluginWouldRefuseOrNotApplyEndTheToolWithOneLine)
{
    const auto input = writeSineFile ("in.wav", 2, 2000);
    const auto output = folder.getChildFile ("out.wav");
    const auto stateFile = folder.getChildFile ("refused.state");
    const juce::String mixAt30 = "<Ondrel_SETTINGS Mix=\"0.3\"/>";
    const auto ownState = componentStateOf (testsupport::binaryStateOf (mixAt30));
    // The bytes are the raw UTF-8 of the text, with no terminator and no byte-order mark.
    const auto bytesOf = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };

    // The over-cap preset is the 28-character element plus "<!--" (4), "x" × (2^20 − 28 − 6) and
    // "-->" (3), which is 2^20 + 1 bytes. The trailer case claims 1 << 40 bytes, far more than the
    // component holds.
    const struct
    {
        const char* description;
        juce::MemoryBlock bytes;
    } cases[] = {
        // Its element fits the cap, but not the text around it, which the plug-in reads whole.
        { "a preset text one byte over the plug-in's 1 MiB",
          bytesOf (mixAt30 + "<!--" + juce::String::repeatedString ("x", (1 << 20) - mixAt30.length() - 6) + "-->") },
        { "a state whose element no build of the plug-in writes", bytesOf ("<NotOndrel Mix=\"0.3\" Preset=\"Foreign\" ParameterLock=\"Mix|Input\"/>") },
        { "the same as a binary state", testsupport::binaryStateOf ("<NotOndrel Mix=\"0.3\" Preset=\"Foreign\"/>") },
        { "a host state of 84 bytes whose component claims 2,000,000,000 bytes", hostStateHolding ("2000000000.ABCD") },
        { "a host state whose component claims a negative size", hostStateHolding ("-2000000000.ABCD") },
        { "a host state whose component claims one byte more than its characters hold",
          hostStateHolding (base64SizeClaiming ((juce::int64) ownState.getSize() + 1, ownState)) },
        { "a host state without the component's state", testsupport::binaryStateOf ("<VST3PluginState/>") },
        { "a component whose JUCE trailer claims more than the component holds",
          hostStateHolding (componentStateOf (testsupport::binaryStateOf (mixAt30), (juce::uint64) 1 << 40).toBase64Encoding()) },
        { "a file holding only a UTF-8 byte-order mark", juce::MemoryBlock ("\xef\xbb\xbf", 3) },
    };

    for (const auto& refused : cases)
    {
        SCOPED_TRACE (refused.description);
        ASSERT_TRUE (stateFile.replaceWithData (refused.bytes.getData(), refused.bytes.getSize()));
        // The output is deleted before each run, so output.exists() below reflects only this case.
        output.deleteFile();

        const auto result = runTool ({ "--state", stateFile.getFullPathName(), input.getFullPathName(), output.getFullPathName() });
        EXPECT_EQ (result.exitStatus, 2);
        EXPECT_EQ (result.stderrLines.size(), 1) << result.stderrLines.joinIntoString ("\n");
        EXPECT_FALSE (output.exists());
        EXPECT_EQ (hiddenFiles(), 0) << "temporary file left behind";
    }
}

TEST_F (RenderToolTest, APresetTextReachesThePluginAsItIsWritten)
{
    const auto preset = folder.getChildFile ("as-written.tvp");
    const juce::String start = "<Ondrel_SETTINGS Mix=\"0.3\" Note=\"";
    const juce::String end = "\"/>";

    const struct
    {
        const char* description;
        juce::String text;
    } cases[] = {
        // JUCE's writer spells each '>' of a value "&gt;": the text rewritten would be 1.6 MB.
        { "400,000 '>' in a value", start + juce::String::repeatedString (">", 400000) + end },
        { "exactly the plug-in's 1 MiB", start + juce::String::repeatedString ("x", (1 << 20) - start.length() - end.length()) + end },
        { "a UTF-8 byte-order mark in front", juce::String::fromUTF8 ("\xef\xbb\xbf") + start + end },
        { "its tag in other letter case", "<ONDREL_settings Mix=\"0.3\"/>" },
    };

    for (const auto& taken : cases)
    {
        SCOPED_TRACE (taken.description);
        // The arguments ask for no UTF-16 and no byte-order mark of its own, so the file holds the
        // text's UTF-8 bytes as given; the BOM in the third case is the one the test puts there.
        ASSERT_TRUE (preset.replaceWithText (taken.text, false, false, nullptr));
        const auto parameters = listParameters ({ "--state", preset.getFullPathName() });
        const auto* mix = findByName (parameters, "Mix");
        ASSERT_NE (mix, nullptr);
        EXPECT_EQ (mix->text, "30%");
    }
}

TEST_F (RenderToolTest, AFileOfOnlyAByteOrderMarkIsReadWithinItsThreeBytes)
{
#if JUCE_WINDOWS
    GTEST_SKIP() << "valgrind runs Linux programs only";
#else
    const juce::File valgrind ("/usr/bin/valgrind");
    if (! valgrind.existsAsFile())
        GTEST_SKIP() << "valgrind is not installed";

    const auto stateFile = folder.getChildFile ("bom.state");
    ASSERT_TRUE (stateFile.replaceWithData ("\xef\xbb\xbf", 3));
    const auto log = folder.getChildFile ("valgrind.log");

    // valgrind writes its report to the log file, so the tool's own stderr stays separate from it.
    const auto exitStatus = testsupport::runProgram (
        valgrind, { "--log-file=" + log.getFullPathName(), ONDREL_RENDER_TOOL, "--plugin", ONDREL_VST3_BUNDLE,
                    "--state", stateFile.getFullPathName(), "--list" },
        folder.getChildFile ("tool-stdout.txt"), folder.getChildFile ("tool-stderr.txt"));

    // The tool is expected to refuse this state with 2, as the refusal test does for the same
    // three bytes. The log must still show no read or write outside them.
    EXPECT_EQ (exitStatus, 2);
    const auto report = log.loadFileAsString();
    EXPECT_FALSE (report.contains ("Invalid read")) << report;
    EXPECT_FALSE (report.contains ("Invalid write")) << report;
#endif
}

TEST_F (RenderToolTest, PresetFileSetsTheParametersItNames)
{
    const auto preset = folder.getChildFile ("Soft.tvp");
    // The attribute spelling WowFlutter differs from the listed name "Wow Flutter", yet the
    // listing must show its value.
    preset.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<Ondrel_SETTINGS Mix=\"0.3\" WowFlutter=\"0.1\"/>\n");

    const auto parameters = listParameters ({ "--state", preset.getFullPathName() });
    ASSERT_NE (findByName (parameters, "Mix"), nullptr);
    EXPECT_EQ (findByName (parameters, "Mix")->text, "30%");
    EXPECT_EQ (findByName (parameters, "Wow Flutter")->text, "10%");
}

//==============================================================================
// The full chain as a host hears it.

namespace
{
juce::AudioBuffer<float> readAll (const juce::File& file)
{
    // registerBasicFormats lets WAV and the other basic formats be read.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // On failure this returns a buffer with no channels and no samples.
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    // Samples are read as floats, so 24-bit input and float output compare on one scale.
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

/** Largest difference between output and input delayed by `delay`, from `start` on. */
float largestDifference (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int delay, int start)
{
    float largest = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = juce::jmax (start, delay); i < output.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (output.getSample (channel, i) - input.getSample (channel, i - delay)));
    return largest;
}

int reportedLatency (const juce::StringArray& stderrLines)
{
    // This is the integer after "blocks:" on the first matching line; a line ending in "blocks:
    // 37" gives 37. It returns -1 when no line matches.
    for (const auto& line : stderrLines)
        if (line.contains ("latency after the first blocks"))
            return line.fromFirstOccurrenceOf ("blocks:", false, false).trim().getIntValue();
    return -1;
}
} // namespace

TEST_F (RenderToolTest, FullChainAsAHostHearsIt)
{
    // 24000 frames at 48 kHz is half a second.
    const auto inputFile = writeSineFile ("in.wav", 2, 24000, 48000.0);
    const auto input = readAll (inputFile);
    const auto outputFile = folder.getChildFile ("out.wav");

    auto render = [&] (juce::StringArray arguments)
    {
        outputFile.deleteFile();
        arguments.add (inputFile.getFullPathName());
        arguments.add (outputFile.getFullPathName());
        // --float is placed first, and the files after all options, so each case's options sit
        // between them.
        arguments.insert (0, "--float");
        const auto result = runTool (arguments);
        EXPECT_EQ (result.exitStatus, 0) << result.stderrLines.joinIntoString ("\n");
        return std::make_pair (readAll (outputFile), reportedLatency (result.stderrLines));
    };

    // 24-bit input against float output: the input itself is 24-bit, so differences are
    // rounding of the output trim's 0 dB (1.00001) and the float arithmetic of the mix.
    constexpr float tolerance = 1.0e-4f;

    {
        SCOPED_TRACE ("Mix 0 gives the input back");
        const auto [output, latency] = render ({ "--set", "Mix=0" });
        EXPECT_EQ (latency, 0);
        EXPECT_LT (largestDifference (output, input, 0, 0), tolerance);
    }
    {
        SCOPED_TRACE ("Mix 0 with oversampling gives the input back, delayed by the reported latency");
        const auto preset = folder.getChildFile ("os4.tvp");
        preset.replaceWithText ("<?xml version=\"1.0\"?>\n<Ondrel_SETTINGS Mix=\"0\" Oversample=\"4\"/>\n");
        const auto [output, latency] = render ({ "--state", preset.getFullPathName() });
        EXPECT_GT (latency, 0);
        // The check begins at 1024, skipping the start, and compares against the input delayed by
        // the reported latency.
        EXPECT_LT (largestDifference (output, input, latency, 1024), tolerance);
    }
    {
        SCOPED_TRACE ("the effect switched off gives the input back once the fade is over");
        const auto [output, latency] = render ({ "--set", "Bypass=off" });
        // 2048 frames at 48 kHz is about 42.7 ms, past a 20 ms fade of 960 frames.
        EXPECT_LT (largestDifference (output, input, 0, 2048), 1.0e-6f);
    }
    {
        SCOPED_TRACE ("the defaults change the signal audibly");
        const auto [output, latency] = render ({});
        // The 0.05 bound is a fifth of the sine's 0.25 peak.
        EXPECT_GT (largestDifference (output, input, 0, 0), 0.05f);
    }
}

TEST_F (RenderToolTest, BypassKeepsTheLatencyTheHostCompensates)
{
    // With 4x oversampling the host is told a latency and delays everything else by it; a
    // bypassed plug-in must stay that late, whether "Bypass" or the host's own bypass.
    const auto inputFile = writeSineFile ("in.wav", 2, 24000, 48000.0);
    const auto input = readAll (inputFile);
    const auto outputFile = folder.getChildFile ("out.wav");
    const auto preset = folder.getChildFile ("os4.tvp");
    preset.replaceWithText ("<?xml version=\"1.0\"?>\n<Ondrel_SETTINGS Oversample=\"4\"/>\n");

    const struct
    {
        const char* description;
        juce::StringArray arguments;
        int checkFrom; // once the 20 ms fade is over
    } cases[] = {
        { "Bypass switch", { "--set", "Bypass=off" }, 2048 },
        { "host bypass from the start", { "--host-bypass", "0" }, 2048 },
        { "host bypass switched on half way", { "--host-bypass", "0.25" }, 12000 + 2048 },
    };

    // In the half-way case, 0.25 s at 48 kHz is frame 12000, so the check starts 2048 frames after
    // the switch.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        outputFile.deleteFile();
        juce::StringArray arguments { "--float", "--state", preset.getFullPathName() };
        arguments.addArray (c.arguments);
        arguments.add (inputFile.getFullPathName());
        arguments.add (outputFile.getFullPathName());

        const auto result = runTool (arguments);
        ASSERT_EQ (result.exitStatus, 0) << result.stderrLines.joinIntoString ("\n");
        const auto latency = reportedLatency (result.stderrLines);
        // A positive latency is required first, so that a missing report line (-1) cannot pass the
        // comparison below.
        EXPECT_GT (latency, 0);

        // Bypassed, the output is the input itself (24-bit in, float out), only later.
        EXPECT_LT (largestDifference (readAll (outputFile), input, latency, c.checkFrom), 1.0e-6f);
    }
}

TEST_F (RenderToolTest, StateWithOversamplingReloadsWithTheSameLatency)
{
    // 4800 frames is 0.1 s at 48 kHz, enough for the latency lines to be printed.
    const auto input = writeSineFile ("in.wav", 2, 4800, 48000.0);
    const auto preset = folder.getChildFile ("os8.tvp");
    preset.replaceWithText ("<?xml version=\"1.0\"?>\n<Ondrel_SETTINGS Oversample=\"8\"/>\n");
    const auto savedState = folder.getChildFile ("os8.bin");

    const auto first = runTool ({ "--state", preset.getFullPathName(), "--save-state", savedState.getFullPathName(),
                                  input.getFullPathName(), folder.getChildFile ("a.wav").getFullPathName() });
    ASSERT_EQ (first.exitStatus, 0) << first.stderrLines.joinIntoString ("\n");

    // The second run loads only the file the first run saved, so the 8x setting must come back
    // through the saved state.
    const auto second = runTool ({ "--state", savedState.getFullPathName(),
                                   input.getFullPathName(), folder.getChildFile ("b.wav").getFullPathName() });
    ASSERT_EQ (second.exitStatus, 0) << second.stderrLines.joinIntoString ("\n");

    // What the processor in this process reports at 8x and this rate.
    const auto expected = testsupport::latencyAFreshProcessorReports (8, 48000.0);
    // A positive expectation makes equality meaningful, since a missing line gives -1 and 0 would
    // match a processor that reports none.
    EXPECT_GT (expected, 0);
    EXPECT_EQ (reportedLatency (first.stderrLines), expected);
    EXPECT_EQ (reportedLatency (second.stderrLines), expected);
}
