/*
 * Exercises every way a state reaches the processor and leaves it: host blobs (XML wrapped by
 * copyXmlToBinary), preset files, the clipboard and direct loadStateFromXml calls. The tests check
 * what survives a round trip, including oversampling, the echo-level flag, the preset name, the
 * lock text and the host bypass. They also check that foreign or unreadable input changes nothing,
 * that bad values are clamped and saved clamped, and that size limits hold. Preset mode differs
 * from host mode by skipping Bypass and locked parameters. The helpers below turn processors and
 * XML text into blobs and back, so each test reads as load, then compare.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/PresetMarker.h"
#include "core/StateLimits.h"
#include "support/LargestStates.h"
#include "support/ProcessorFixture.h"
#include "support/TestEnvironment.h"

using testsupport::setParameter;

namespace
{
// Captures what a host would store: the processor writes its whole state into a fresh block.
juce::MemoryBlock stateOf (OndrelProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// When the text does not parse, the block stays empty, and loading that empty block must then
// change nothing.
juce::MemoryBlock blobFromXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    if (auto element = juce::parseXML (xml))
        juce::AudioProcessor::copyXmlToBinary (*element, block);
    return block;
}

void setState (OndrelProcessor& processor, const juce::MemoryBlock& block)
{
    // Passes the size as int, the type setStateInformation takes.
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// Shared by every test and created on demand; files in it persist between tests, so each test
// overwrites or deletes what it relies on.
juce::File temporaryFolder()
{
    auto folder = testsupport::homeFolder().getChildFile ("state-test");
    folder.createDirectory();
    return folder;
}
} // namespace

// Everything that is not a parameter is set too, so the round trip covers the factor, the
// echo-level flag, the preset name and both forms of the locks.
TEST (HostState, RoundTripRestoresParametersFlagsFactorAndTexts)
{
    OndrelProcessor source;
    setParameter (source.params.mix, 0.3f);
    setParameter (source.params.bypass, 0.0f);
    setParameter (source.params.routing, 1.0f);
    setParameter (source.params.echoTime, 0.8f);
    source.setOversampling (8);
    source.setEchoLevelPost (false);
    source.setPresetName ("/presets/Worn.tvp");
    // The lock list and its display text are passed separately, and the target must restore both
    // exactly as given.
    source.setLocks ({ "Mix", "Echo Time" }, "Mix|Echo Time");

    OndrelProcessor target;
    setState (target, stateOf (source));

    // Exact float equality by index: the blob must carry each normalised value without loss.
    for (int i = 0; i < source.getParameters().size(); ++i)
        EXPECT_EQ (target.getParameters()[i]->getValue(), source.getParameters()[i]->getValue()) << i;
    EXPECT_EQ (target.getOversamplingFactor(), 8);
    EXPECT_FALSE (target.isEchoLevelPost());
    EXPECT_EQ (target.getPresetName(), "/presets/Worn.tvp");
    EXPECT_EQ (target.getLockText(), "Mix|Echo Time");
    EXPECT_EQ (target.getLockedParameters(), juce::StringArray ({ "Mix", "Echo Time" }));
    // A successful load must leave the processor running, not held in a suspended state.
    EXPECT_FALSE (target.isSuspended());
}

TEST (HostState, HostBypassTravelsInTheHostStateOnlyWhileOn)
{
    // The host's bypass is no product parameter: the 28 and the state element stay as they were,
    // and a state saved while the host's bypass is off carries nothing of it.
    OndrelProcessor source;
    // Host Bypass is a separate parameter object outside the 28, so it can be checked for absence
    // from the product list.
    auto* hostBypass = source.getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    EXPECT_EQ (hostBypass->getName (50), "Host Bypass");
    EXPECT_EQ (source.getParameters().size(), 28);
    EXPECT_FALSE (source.getParameters().contains (hostBypass));
    // With the host bypass off, the saved blob has no HostBypass attribute at all.
    EXPECT_FALSE (juce::AudioProcessor::getXmlFromBinary (stateOf (source).getData(), (int) stateOf (source).getSize())
                      ->hasAttribute ("HostBypass"));

    hostBypass->setValueNotifyingHost (1.0f);
    const auto bypassedState = stateOf (source);
    // The host blob carries the attribute once the bypass is on, but createStateXml, the form
    // presets and the clipboard use, still leaves it out.
    EXPECT_FALSE (source.createStateXml().hasAttribute ("HostBypass")) << "presets and the clipboard leave it out";

    OndrelProcessor target;
    setState (target, bypassedState);
    // The target takes the host bypass on while its own Bypass parameter simply follows the
    // source's value.
    EXPECT_EQ (target.getBypassParameter()->getValue(), 1.0f);
    EXPECT_EQ (target.params.bypass->getValue(), source.params.bypass->getValue());

    hostBypass->setValueNotifyingHost (0.0f);
    // A later state without the attribute turns the host bypass off again, so a missing attribute
    // means off, not unchanged.
    setState (target, stateOf (source));
    EXPECT_EQ (target.getBypassParameter()->getValue(), 0.0f);
}

// Each case starts from Mix 0.3, factor 4, preset "kept" and the lock "Drops", and the expected
// columns say which of these the element replaces.
TEST (HostState, ElementCases)
{
    struct Case
    {
        const char* name;
        const char* xml;
        float expectedMix;       // -1: unchanged from 0.3
        int expectedFactor;      // -1: unchanged from 4
        int expectedLevelPost;   // -1: unchanged (false)
    };
    // The tag is taken in any letter case; any other root changes nothing at all, not even the
    // texts beside the values.
    const Case cases[] = {
        { "foreign tag", "<Other_SETTINGS Mix=\"0.6\" Oversample=\"2\" Preset=\"/p/Foreign.tvp\" ParameterLock=\"Mix|Input\" HostBypass=\"1\"/>",
          -1.0f, -1, -1 },
        { "foreign root with the texts alone", "<NotOndrel Preset=\"/p/Foreign.tvp\" ParameterLock=\"Mix|Input\"/>", -1.0f, -1, -1 },
        { "tag in other letter case", "<ONDREL_settings Mix=\"0.6\" Oversample=\"2\" EchoLevelPost=\"0\" Preset=\"/p/Case.tvp\"/>",
          0.6f, 2, 0 },
        { "missing attributes take defaults", "<Ondrel_SETTINGS/>", 1.0f, 1, 1 },
        { "NaN gives the default", "<Ondrel_SETTINGS Mix=\"nan\"/>", 1.0f, 1, 1 },
        { "infinity gives the default", "<Ondrel_SETTINGS Mix=\"inf\"/>", 1.0f, 1, 1 },
        { "text reads as 0", "<Ondrel_SETTINGS Mix=\"loud\"/>", 0.0f, 1, 1 },
        { "out of range is clamped", "<Ondrel_SETTINGS Mix=\"7\" Oversample=\"3\"/>", 1.0f, 1, 1 },
        { "texts and host bypass", "<Ondrel_SETTINGS Preset=\"/p/Own.tvp\" ParameterLock=\"Mix|Input\" HostBypass=\"1\"/>", 1.0f, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh processor per case, so one case's load cannot leak into the next one's
        // expectations.
        OndrelProcessor processor;
        setParameter (processor.params.mix, 0.3f);
        processor.setOversampling (4);
        processor.setPresetName ("kept");
        processor.setLocks ({ "Drops" }, "Drops");

        // Parsed separately so that the expected preset text, lock text and host bypass can be
        // read from the same element that was loaded.
        const auto element = juce::parseXML (c.xml);
        ASSERT_NE (element, nullptr);
        setState (processor, blobFromXml (c.xml));

        // Examples from the table: a missing Mix gives the 1.0 default, "nan" and "inf" give the
        // default, "loud" reads as 0, and 7 is clamped to 1.
        EXPECT_NEAR (processor.params.mix->getValue(), c.expectedMix < 0 ? 0.3f : c.expectedMix, 1.0e-6f);
        // Oversample 3 is not kept; it yields 1, as does a missing attribute.
        EXPECT_EQ (processor.getOversamplingFactor(), c.expectedFactor < 0 ? 4 : c.expectedFactor);
        // An accepted element without EchoLevelPost gives true, while a fresh instance starts at
        // false.
        EXPECT_EQ (processor.isEchoLevelPost(), c.expectedLevelPost < 0 ? false : c.expectedLevelPost == 1);
        EXPECT_FALSE (processor.isSuspended());

        // The texts and the host's bypass travel with the values, or not at all.
        const bool taken = c.expectedFactor >= 0;
        // Only the foreign roots have -1 in the factor column, so expectedFactor >= 0 marks the
        // cases where the element was taken at all.
        EXPECT_EQ (processor.getPresetName(), taken ? element->getStringAttribute ("Preset") : "kept");
        EXPECT_EQ (processor.getLockText(), taken ? element->getStringAttribute ("ParameterLock") : "Drops");
        // Mix counts as locked only if the loaded lock text names it; otherwise the earlier
        // "Drops" lock is gone or, for a foreign root, kept.
        EXPECT_EQ (processor.isParameterLocked ("Mix"), taken && element->getStringAttribute ("ParameterLock").contains ("Mix"));
        // The host bypass is switched on only by an accepted element whose HostBypass attribute
        // reads true.
        EXPECT_EQ (processor.getBypassParameter()->getValue(), taken && element->getBoolAttribute ("HostBypass") ? 1.0f : 0.0f);
    }
}

// Every parameter gets the same bad text at once, and the check covers both the live value and
// what the next save writes.
TEST (HostState, OutOfRangeValuesLandInRangeAndTheNextSaveHoldsThem)
{
    // Every parameter at once, for each kind of bad value and each way a state comes in. A
    // preset never changes "Bypass", so that route leaves it alone.
    struct BadValue
    {
        const char* text;
        // A function rather than a number because "nan" maps to each parameter's own default,
        // which differs between parameters.
        std::function<float (const juce::AudioProcessorParameter&)> expected;
    };
    const BadValue badValues[] = {
        { "-1", [] (const juce::AudioProcessorParameter&) { return 0.0f; } },
        { "2.5", [] (const juce::AudioProcessorParameter&) { return 1.0f; } },
        { "nan", [] (const juce::AudioProcessorParameter& p) { return p.getDefaultValue(); } },
    };

    struct Route
    {
        const char* name;
        bool presetMode;
        std::function<void (OndrelProcessor&, const juce::XmlElement&)> load;
    };
    // The system clipboard needs a display; headless runs skip that route.
    const auto hasClipboard = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    const Route routes[] = {
        { "host state", false, [] (OndrelProcessor& p, const juce::XmlElement& e)
          {
              juce::MemoryBlock blob;
              juce::AudioProcessor::copyXmlToBinary (e, blob);
              setState (p, blob);
          } },
        { "preset file", true, [] (OndrelProcessor& p, const juce::XmlElement& e)
          {
              // The file is overwritten on every pass, and the load must report success (an empty
              // error text) even with every value bad.
              const auto file = temporaryFolder().getChildFile ("Bad values.tvp");
              ASSERT_TRUE (e.writeTo (file));
              EXPECT_EQ (p.loadPresetFile (file), "");
          } },
        { "clipboard", false, [] (OndrelProcessor& p, const juce::XmlElement& e)
          {
              // The element is pasted as plain XML text, the same form the copy produces.
              juce::SystemClipboard::copyTextToClipboard (e.toString());
              p.pasteStateFromClipboard();
          } },
    };

    for (const auto& route : routes)
    {
        // Skipped rather than failed, so the other two routes still run without a display.
        if (juce::String (route.name) == "clipboard" && ! hasClipboard)
            continue; // the system clipboard needs a display

        for (const auto& bad : badValues)
        {
            SCOPED_TRACE (juce::String (route.name) + ", every value " + bad.text);
            OndrelProcessor processor;
            // Attribute names are the parameter names with the spaces removed, e.g. "Echo Time"
            // gives "EchoTime", the same form the IDs take.
            juce::XmlElement element ("Ondrel_SETTINGS");
            for (auto* parameter : processor.getParameters())
                element.setAttribute (parameter->getName (50).removeCharacters (" "), bad.text);

            route.load (processor, element);

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            const auto savedElement = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
            ASSERT_NE (savedElement, nullptr);

            for (auto* parameter : processor.getParameters())
            {
                const auto name = parameter->getName (50);
                // Presets leave Bypass at whatever it was, so in that route its value is not one
                // of the bad ones.
                if (route.presetMode && name == "Bypass")
                    continue;

                const auto value = parameter->getValue();
                EXPECT_NEAR (value, bad.expected (*parameter), 1.0e-6f) << name;
                // The saved attribute, read back as a double and narrowed to float, must equal the
                // clamped live value exactly.
                EXPECT_EQ ((float) savedElement->getDoubleAttribute (name.removeCharacters (" ")), value) << name << " in the next save";
            }
        }
    }
}

namespace
{
// Compares everything a state can carry, host bypass included, so any field that a save or load
// drops shows up as a failure.
void expectSameState (OndrelProcessor& target, OndrelProcessor& source)
{
    for (int i = 0; i < source.getParameters().size(); ++i)
        EXPECT_EQ (target.getParameters()[i]->getValue(), source.getParameters()[i]->getValue()) << i;
    EXPECT_EQ (target.getBypassParameter()->getValue(), source.getBypassParameter()->getValue());
    EXPECT_EQ (target.getOversamplingFactor(), source.getOversamplingFactor());
    EXPECT_EQ (target.isEchoLevelPost(), source.isEchoLevelPost());
    EXPECT_EQ (target.getPresetName(), source.getPresetName());
    EXPECT_EQ (target.getLockText(), source.getLockText());
    EXPECT_EQ (target.getLockedParameters(), source.getLockedParameters());
}
} // namespace

// The blobs come from the support code; each of them sets Mix to 0.25, and checking that shows the
// blob was accepted rather than ignored.
TEST (HostState, TheLargestStatesTakenComeBackFromTheirOwnSave)
{
    for (const auto& large : testsupport::largestStatesTaken())
    {
        SCOPED_TRACE (large.name);
        OndrelProcessor first;
        setState (first, large.blob);
        ASSERT_NEAR (first.params.mix->getValue(), 0.25f, 1.0e-6f) << "the state itself is taken";

        const auto saved = stateOf (first);
        // A save from the largest accepted state must stay within the worst-case byte budget in
        // stateLimits.
        EXPECT_LE (saved.getSize(), stateLimits::worstSave::stateBytes);

        OndrelProcessor second;
        // Mix starts at 0.9 so that a load which silently did nothing would fail the comparison.
        setParameter (second.params.mix, 0.9f);
        setState (second, saved);
        expectSameState (second, first);
    }
}

TEST (HostState, TextsThePlugInSetsItselfComeBackFromItsSave)
{
    // The longest texts written the longest way, beside every value at its longest.
    const juce::String widest = juce::String::charToString ((juce::juce_wchar) 0x10ffff);
    OndrelProcessor first;
    for (auto* parameter : first.getParameters())
        parameter->setValueNotifyingHost (0.0123456f);
    first.getBypassParameter()->setValueNotifyingHost (1.0f);
    first.setOversampling (16);
    // A path with a character XML cannot hold (a Linux file name may have it), longer than any.
    first.setPresetName ("/presets/\x01" + juce::String::repeatedString (widest, 110000));
    // The lock list names Drops, but the cut to maxLockTextCharacters removes the trailing
    // "|Drops" from the text.
    first.setLocks ({ "Mix", "Drops" }, "Mix|" + juce::String::repeatedString (widest, 3000) + "|Drops");

    EXPECT_EQ (first.getPresetName().length(), stateLimits::maxPresetTextCharacters);
    EXPECT_FALSE (first.getPresetName().containsChar ((juce::juce_wchar) 1));
    EXPECT_EQ (first.getLockText().length(), stateLimits::maxLockTextCharacters);
    EXPECT_TRUE (first.isParameterLocked ("Mix"));
    // Locks follow the stored text: once the name is cut from it, Drops is not locked either.
    EXPECT_FALSE (first.isParameterLocked ("Drops")) << "a name cut from the text is not locked either";

    const auto saved = stateOf (first);
    // Records the byte size in the test report next to the limit it is checked against.
    RecordProperty ("savedBytes", (int) saved.getSize());
    EXPECT_LE (saved.getSize(), stateLimits::worstSave::stateBytes);

    OndrelProcessor second;
    setState (second, saved);
    expectSameState (second, first);
}

TEST (HostState, UnreadableBlobsChangeNothing)
{
    // One MiB of plain text (1 << 20 characters) with no XML or binary header at all.
    const juce::String bigText = juce::String::repeatedString ("x", 1 << 20);
    juce::MemoryBlock truncated = blobFromXml ("<Ondrel_SETTINGS Mix=\"0.6\"/>");
    // Half of a valid blob, so the data is cut off partway through.
    truncated.setSize (truncated.getSize() / 2);

    // The last blob is the 16 characters of an opening tag that is never closed.
    const juce::MemoryBlock blobs[] = { {}, truncated, { bigText.toRawUTF8(), bigText.getNumBytesAsUTF8() },
                                        { "<Ondrel_SETTINGS", 16 } };
    for (const auto& blob : blobs)
    {
        OndrelProcessor processor;
        setParameter (processor.params.mix, 0.3f);
        processor.setPresetName ("kept");
        processor.setLocks ({ "Mix" }, "Mix");

        // None of these may change the value, the texts or the running state.
        setState (processor, blob);
        EXPECT_NEAR (processor.params.mix->getValue(), 0.3f, 1.0e-6f);
        EXPECT_EQ (processor.getPresetName(), "kept");
        EXPECT_EQ (processor.getLockText(), "Mix");
        EXPECT_FALSE (processor.isSuspended());
    }
}

TEST (HostState, PresetModeSkipsBypassAndLockedParameters)
{
    OndrelProcessor processor;
    processor.setLocks ({ "Mix" }, "Mix");
    const auto element = juce::parseXML ("<Ondrel_SETTINGS Mix=\"0.1\" Bypass=\"0\" Drops=\"0.9\" Oversample=\"16\" EchoLevelPost=\"0\"/>");

    // In preset mode the locked Mix stays at its 1.0 default and Bypass stays on, while Drops, the
    // factor and the level flag are still taken.
    processor.loadStateFromXml (element.get(), true);
    EXPECT_EQ (processor.params.mix->getValue(), 1.0f);
    EXPECT_EQ (processor.params.bypass->getValue(), 1.0f);
    EXPECT_NEAR (processor.params.drops->getValue(), 0.9f, 1.0e-6f);
    EXPECT_EQ (processor.getOversamplingFactor(), 16);
    EXPECT_FALSE (processor.isEchoLevelPost());

    // The same element in host mode takes Mix and Bypass as well, locks or not.
    processor.loadStateFromXml (element.get(), false);
    EXPECT_NEAR (processor.params.mix->getValue(), 0.1f, 1.0e-6f);
    EXPECT_EQ (processor.params.bypass->getValue(), 0.0f);
}

//==============================================================================
TEST (PresetFiles, HexTextOfTheFirst4096Bytes)
{
    // Four bytes, far shorter than the 4096 that are read.
    const auto file = temporaryFolder().getChildFile ("bytes.bin");
    const unsigned char bytes[] = { 0x3c, 0x0a, 0x00, 0xe2 };
    file.replaceWithData (bytes, sizeof (bytes));

    bool readable = false;
    const auto hex = presetHexText (file, readable);
    ASSERT_TRUE (readable);
    EXPECT_TRUE (hex.startsWith ("3ca0ffffffe2"));
    // The four written bytes make up the first 12 characters, and each of the 4092 missing
    // positions adds one more, giving 4104 in all.
    EXPECT_EQ (hex.length(), 12 + 4092) << "every missing byte counts as a single 0";

    // An empty file and a missing file are both reported as unreadable.
    file.replaceWithText ({});
    presetHexText (file, readable);
    EXPECT_FALSE (readable);
    presetHexText (temporaryFolder().getChildFile ("missing.tvp"), readable);
    EXPECT_FALSE (readable);
}

TEST (PresetFiles, SaveAndLoadRoundTrip)
{
    // The "sub" folder does not exist yet, so the save must create it.
    const auto file = temporaryFolder().getChildFile ("sub/Round.tvp");
    OndrelProcessor source;
    setParameter (source.params.wowFlutter, 0.9f);
    setParameter (source.params.bypass, 0.0f);
    source.setOversampling (2);
    source.setEchoLevelPost (true);
    ASSERT_EQ (source.savePresetFile (file), "");
    // Presets are written with CRLF line endings.
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));

    OndrelProcessor target;
    EXPECT_EQ (target.loadPresetFile (file), "");
    EXPECT_NEAR (target.params.wowFlutter->getValue(), 0.9f, 1.0e-6f);
    EXPECT_EQ (target.params.bypass->getValue(), 1.0f) << "presets never switch the effect off";
    // Oversampling and the echo-level flag travel in presets as well as parameter values.
    EXPECT_EQ (target.getOversamplingFactor(), 2);
    EXPECT_TRUE (target.isEchoLevelPost());
}

TEST (PresetFiles, FailedSavesReportAnError)
{
    const auto folder = temporaryFolder();
    // The first target lies under a plain file, so its folder cannot be created.
    const auto notAFolder = folder.getChildFile ("plain-file");
    notAFolder.replaceWithText ("x");

    const auto existingFolder = folder.getChildFile ("Occupied.tvp");
    // The second target is an existing directory with a file in it, so the preset cannot replace
    // it.
    existingFolder.createDirectory();
    existingFolder.getChildFile ("inside").replaceWithText ("x");

    OndrelProcessor processor;
    for (const auto& target : { notAFolder.getChildFile ("Preset.tvp"), existingFolder })
    {
        const auto error = processor.savePresetFile (target);
        // Each failure must return a message of exactly 24 characters, never an empty one.
        EXPECT_EQ (error.length(), 24) << target.getFullPathName();
    }
}

TEST (PresetFiles, FilesThatAreNotPresetsAreRefusedAndChangeNothing)
{
    const auto folder = temporaryFolder();
    OndrelProcessor author;
    setParameter (author.params.drops, 0.9f);
    const auto goodFile = folder.getChildFile ("Good.tvp");
    // The good file, saved with Drops at 0.9, supplies the valid text that several of the bad
    // cases alter.
    ASSERT_EQ (author.savePresetFile (goodFile), "");
    const auto saved = goodFile.loadFileAsString();

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> write;
    };
    const Case cases[] = {
        { "missing", [] (const juce::File&) {} },
        { "empty", [] (const juce::File& f) { f.replaceWithText ({}); } },
        { "not XML at all", [] (const juce::File& f) { f.replaceWithText ("just some text"); } },
        { "marker beyond byte 4096", [&] (const juce::File& f) { f.replaceWithText (juce::String::repeatedString (" ", 4096) + saved); } },
        { "broken XML", [&] (const juce::File& f) { f.replaceWithText (saved.dropLastCharacters (8)); } },
        { "another product's root", [] (const juce::File& f) { f.replaceWithText ("<?xml version=\"1.0\"?>\r\n<Ondrel_X Drops=\"0.2\"/>"); } },
        { "another root without the marker", [] (const juce::File& f) { f.replaceWithText ("<Other Drops=\"0.2\"/>"); } },
        { "huge", [&] (const juce::File& f) { f.replaceWithText (saved + juce::String::repeatedString ("<!-- padding -->", 70000)); } },
    };

    OndrelProcessor processor;
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile ("Bad.tvp");
        // Deleted first so that the "missing" case really has no file, whatever an earlier case
        // wrote.
        file.deleteFile();
        c.write (file);
        // Both are reset before every case, so each refusal is checked against the same starting
        // point.
        setParameter (processor.params.drops, 0.1f);
        processor.setPresetName ("kept");

        EXPECT_NE (processor.loadPresetFile (file), "") << c.name;
        EXPECT_NEAR (processor.params.drops->getValue(), 0.1f, 1.0e-6f) << c.name;
        EXPECT_EQ (processor.getPresetName(), "kept") << c.name;
    }

    EXPECT_EQ (processor.loadPresetFile (goodFile), "");
    EXPECT_NEAR (processor.params.drops->getValue(), 0.9f, 1.0e-6f);
    // A successful load records the file's full path as the preset name.
    EXPECT_EQ (processor.getPresetName(), goodFile.getFullPathName());
}

TEST (PresetFiles, InitPresetBecomesTheDefaults)
{
    // An Init.tvp in the presets folder is read when a processor is constructed.
    const juce::File initFile (SettingsStore().getPresetsFolder() + "/Init.tvp");
    {
        OndrelProcessor author;
        setParameter (author.params.hiss, 0.8f);
        setParameter (author.params.mix, 0.4f);
        ASSERT_EQ (author.savePresetFile (initFile), "");
    }

    OndrelProcessor processor;
    // Its values become both the current values and the defaults of every new instance, and it
    // becomes the preset name.
    EXPECT_NEAR (processor.params.hiss->getValue(), 0.8f, 1.0e-6f);
    EXPECT_NEAR (processor.params.hiss->getDefaultValue(), 0.8f, 1.0e-6f);
    EXPECT_NEAR (processor.params.mix->getDefaultValue(), 0.4f, 1.0e-6f);
    EXPECT_EQ (processor.getPresetName(), initFile.getFullPathName());

    // A state without Hiss now gives the init preset's value.
    setParameter (processor.params.hiss, 0.1f);
    const auto element = juce::parseXML ("<Ondrel_SETTINGS/>");
    // A host state without a Hiss attribute takes the current default, here the init preset's 0.8.
    processor.loadStateFromXml (element.get(), false);
    EXPECT_NEAR (processor.params.hiss->getValue(), 0.8f, 1.0e-6f);

    // Once the file is gone, new instances fall back to the built-in 0.5 default.
    initFile.deleteFile();
    OndrelProcessor withoutInit;
    EXPECT_NEAR (withoutInit.params.hiss->getDefaultValue(), 0.5f, 1.0e-6f);
}

TEST (Clipboard, CopyThenPasteRestoresBypassAndIgnoresLocks)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "the system clipboard needs a display";

    OndrelProcessor processor;
    setParameter (processor.params.bypass, 0.0f);
    setParameter (processor.params.mix, 0.2f);
    processor.copyStateToClipboard();
    // The copy goes to the clipboard as XML text.
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().startsWith ("<?xml"));

    processor.setLocks ({ "Mix" }, "Mix");
    processor.setPresetName ("unchanged");
    setParameter (processor.params.bypass, 1.0f);
    setParameter (processor.params.mix, 0.9f);
    // A paste restores Bypass, unlike a preset, and ignores the lock on Mix, while the preset name
    // and the lock text stay as they were.
    processor.pasteStateFromClipboard();

    EXPECT_EQ (processor.params.bypass->getValue(), 0.0f);
    EXPECT_NEAR (processor.params.mix->getValue(), 0.2f, 1.0e-6f);
    EXPECT_EQ (processor.getPresetName(), "unchanged");
    EXPECT_EQ (processor.getLockText(), "Mix");

    // Text that is not a state leaves the pasted values untouched.
    juce::SystemClipboard::copyTextToClipboard ("not a state");
    processor.pasteStateFromClipboard();
    EXPECT_NEAR (processor.params.mix->getValue(), 0.2f, 1.0e-6f);
}

TEST (HostState, EchoPlaysWithTheLevelFlagTheStateSaves)
{
    // The flag the echo plays with is the one the next save writes: a fresh instance applies
    // the level before the tap, a state without the attribute after it.
    struct Step
    {
        const char* state; // nullptr: a fresh instance
        bool levelPost;
    };
    // A fresh instance starts with the flag off, but an accepted state without the attribute
    // switches it on.
    const Step steps[] = { { nullptr, false }, { "<Ondrel_SETTINGS/>", true }, { "<Ondrel_SETTINGS EchoLevelPost=\"0\"/>", false },
                           { "<Ondrel_SETTINGS EchoLevelPost=\"1\"/>", true } };

    OndrelProcessor processor;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.state != nullptr ? step.state : "a fresh instance");
        if (step.state != nullptr)
            setState (processor, blobFromXml (step.state));

        EXPECT_EQ (processor.isEchoLevelPost(), step.levelPost);
        // The -1 fallback would show up if the save left the attribute out; it must always write 1
        // or 0.
        EXPECT_EQ (processor.createStateXml().getIntAttribute ("EchoLevelPost", -1), step.levelPost ? 1 : 0);
    }
}
