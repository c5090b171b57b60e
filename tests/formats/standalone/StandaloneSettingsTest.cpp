// The Standalone app's settings file: the file and format JUCE's PropertiesFile has always used,
// read with the one outside reader, so a file that names another file (or a FIFO) gives the
// app's defaults without either being opened, and saved only as text that reads back.

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include <utility>

#include "core/platform/OutsideXml.h"
#include "formats/standalone/StandaloneSettings.h"
#include "support/HostileInput.h"
#include "support/SystemCalls.h"
#include "support/TestEnvironment.h"

using kestrin::StandaloneSettings;

namespace
{
/** An empty folder of the temporary home for one test, with the settings file's place in it. */
struct StandaloneScratch
{
    StandaloneScratch()
    {
        // Deleting first means leftovers from an earlier run cannot leak into this test.
        folder.deleteRecursively();
        folder.createDirectory();
    }

    ~StandaloneScratch() { folder.deleteRecursively(); }

    void write (const juce::String& text) const { ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8())); }

    const juce::File folder = testsupport::homeFolder().getChildFile ("standalone-settings");
    const juce::File file = folder.getChildFile ("Ondrel.settings");
};

/** What JUCE's StandaloneFilterWindow writes: the device setup as XML, its own switches and the
    window's place, the last state file's path and the plug-in's state in base64. */
void setValuesAsTheWindowDoes (juce::PropertySet& settings)
{
    // The attributes hold &, quotes, < and a non-ASCII letter, so a round trip checks escaping as
    // well as values.
    juce::XmlElement audioSetup ("DEVICESETUP");
    audioSetup.setAttribute ("deviceType", "ALSA");
    audioSetup.setAttribute ("audioOutputDeviceName", "Built-in Audio Analog Stereo & \"USB\"");
    audioSetup.setAttribute ("audioInputDeviceName", juce::String::fromUTF8 ("Mikrofon \xc3\xa4"));
    audioSetup.setAttribute ("audioDeviceRate", 48000.0);
    audioSetup.setAttribute ("audioDeviceBufferSize", 256);
    audioSetup.createNewChildElement ("MIDIINPUT")->setAttribute ("name", "Keys <1>");
    settings.setValue (StandaloneSettings::audioSetupKey, &audioSetup);

    juce::MemoryBlock pluginState;
    // The fixed seed makes the block the same on every run. Each of the 5000 passes appends the
    // first 1 to 3 bytes of i, since nextInt (3) gives 0 to 2, so the state is 5000 to 15000
    // bytes.
    juce::Random random (36);
    for (int i = 0; i < 5000; ++i)
        pluginState.append (&i, (size_t) (1 + random.nextInt (3)));
    settings.setValue (StandaloneSettings::pluginStateKey, pluginState.toBase64Encoding());

    settings.setValue ("shouldMuteInput", true);
    settings.setValue ("windowX", 120);
    settings.setValue ("windowY", -40);
    settings.setValue ("lastStateFile", "/home/user/States/a<b & \"c\".state");
}

juce::StringPairArray valuesWeRead (const juce::File& file)
{
    StandaloneSettings settings (file);
    return settings.getAllProperties();
}

/** The file as JUCE's own PropertiesFile reads it (only for files the tests write themselves). */
juce::StringPairArray valuesJuceReads (const juce::File& file)
{
    juce::PropertiesFile::Options options;
    // doNotSave keeps this read from writing the file back.
    options.doNotSave = true;
    return juce::PropertiesFile (file, options).getAllProperties();
}
} // namespace

//==============================================================================
TEST (StandaloneSettings, LiveWhereJucesStandaloneAppKeptThem)
{
#if JUCE_WINDOWS
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ondrel/Ondrel.settings");
#else
    const auto expected = testsupport::homeFolder().getChildFile (".config/Ondrel.settings");
#endif
    EXPECT_EQ (StandaloneSettings::defaultFile ("Ondrel").getFullPathName(), expected.getFullPathName());
}

TEST (StandaloneSettings, AFileJucesPropertiesFileWroteKeepsEveryValueAndOurSaveReadsBackInBoth)
{
    StandaloneScratch scratch;
    juce::StringPairArray written;
    {
        juce::PropertiesFile::Options options; // as JUCE's Standalone app sets them: XML
        juce::PropertiesFile juceSettings (scratch.file, options);
        setValuesAsTheWindowDoes (juceSettings);
        ASSERT_TRUE (juceSettings.save());
        // Taken before the PropertiesFile goes out of scope, as the reference every later read is
        // compared against.
        written = juceSettings.getAllProperties();
    }
    // Guards the premise: if the setup were stored as escaped text, the element path below would
    // go untested.
    ASSERT_TRUE (scratch.file.loadFileAsString().contains ("<DEVICESETUP")) << "the audio setup is written as an element";

    StandaloneSettings settings (scratch.file);
    EXPECT_FALSE (settings.wasRefused());
    EXPECT_EQ (settings.getAllProperties(), written);
    // The values must equal both what JUCE wrote and what JUCE itself reads back.
    EXPECT_EQ (settings.getAllProperties(), valuesJuceReads (scratch.file));
    const auto audioSetup = settings.getXmlValue (StandaloneSettings::audioSetupKey);
    ASSERT_NE (audioSetup, nullptr);
    EXPECT_EQ (audioSetup->getStringAttribute ("audioOutputDeviceName"), "Built-in Audio Analog Stereo & \"USB\"");
    EXPECT_EQ (audioSetup->getIntAttribute ("audioDeviceBufferSize"), 256);
    EXPECT_EQ (audioSetup->getChildByName ("MIDIINPUT")->getStringAttribute ("name"), "Keys <1>");

    settings.setValue ("windowX", 300);
    ASSERT_TRUE (settings.save());
    written.set ("windowX", "300");

    // The saved file must pass the outside reader within the same cap that loading uses.
    EXPECT_TRUE (outsidexml::parseFile (scratch.file, StandaloneSettings::maxFileBytes));
    EXPECT_TRUE (scratch.file.loadFileAsString().contains ("<DEVICESETUP")) << "the audio setup stays an element";
    EXPECT_EQ (valuesWeRead (scratch.file), written);
    EXPECT_EQ (valuesJuceReads (scratch.file), written) << "a JUCE build of the app reads our file as its own";
}

TEST (StandaloneSettings, AFileThatNamesAnotherFileOrAFifoGivesDefaultsOpensNeitherAndIsSetAside)
{
    StandaloneScratch scratch;
    const auto secretFile = scratch.folder.getChildFile ("secret.dtd");
    // Defines x as 777. Since every VALUE reads windowX as &x;, a reader that followed the named
    // file would give 777 instead of the default.
    ASSERT_TRUE (secretFile.replaceWithText ("<!ENTITY x \"777\">"));
    const auto fifoPath = scratch.folder.getChildFile ("secret.fifo");
#if ! JUCE_WINDOWS
    // Off Windows the FIFO is real and counts the readers that open it. On Windows the path only
    // appears in the text.
    const testsupport::WatchedFifo fifo (fifoPath, "<!ENTITY x \"777\">");
    ASSERT_TRUE (fifo.isMade());
#endif

    const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const juce::String values = "<PROPERTIES><VALUE name=\"windowX\" val=\"&x;\"/><VALUE name=\"windowY\" val=\"5\"/></PROPERTIES>";
    const auto externalDocumentType = [&] (const juce::File& named) { return declaration + "<!DOCTYPE PROPERTIES SYSTEM \"" + named.getFullPathName() + "\">" + values; };
    const auto externalEntity = [&] (const juce::File& named)
    { return declaration + "<!DOCTYPE PROPERTIES [<!ENTITY x SYSTEM \"" + named.getFullPathName() + "\">]>" + values; };

    struct HostileFile
    {
        const char* name;
        juce::String text;
    };
    const HostileFile hostileFiles[] = {
        { "a document type naming a file", externalDocumentType (secretFile) },
        { "an entity naming a file", externalEntity (secretFile) },
        { "a document type naming a FIFO", externalDocumentType (fifoPath) },
        { "an entity naming a FIFO", externalEntity (fifoPath) },
        { "an internal entity", declaration + "<!DOCTYPE PROPERTIES [<!ENTITY x \"777\">]>" + values },
    };

    for (const auto& hostile : hostileFiles)
    {
        SCOPED_TRACE (hostile.name);
        scratch.write (hostile.text);
        // Removes the copy from the previous pass so the check below sees only this pass's text.
        StandaloneSettings::refusedFile (scratch.file).deleteFile();
        {
            StandaloneSettings settings (scratch.file);
            EXPECT_TRUE (settings.wasRefused());
            EXPECT_EQ (settings.getAllProperties().size(), 0) << "the app starts with its defaults";
            // -100 comes back because nothing was loaded from the refused file.
            EXPECT_EQ (settings.getIntValue ("windowX", -100), -100);

            settings.setValue ("windowX", 10);
            ASSERT_TRUE (settings.save());
            // After a successful save the settings count as no longer refused.
            EXPECT_FALSE (settings.wasRefused());
        }
        EXPECT_EQ (StandaloneSettings::refusedFile (scratch.file).loadFileAsString(), hostile.text) << "set aside as it was";
        // A fresh reader of the newly saved file gets the value set above, not 777.
        EXPECT_EQ (StandaloneSettings (scratch.file).getIntValue ("windowX"), 10);
    }

#if ! JUCE_WINDOWS
    // Checked once after all five passes, so no pass may have opened the FIFO.
    EXPECT_EQ (fifo.readersSeen(), 0) << "the FIFO a settings file names was opened";

    // A FIFO in the settings file's own place is never opened either, and is set aside.
    {
        // Here the settings path itself is a FIFO. After the save it must be a regular file, still
        // never having been opened for reading.
        const testsupport::WatchedFifo settingsFifo (scratch.file, "<PROPERTIES><VALUE name=\"windowX\" val=\"777\"/></PROPERTIES>");
        ASSERT_TRUE (settingsFifo.isMade());
        StandaloneSettings settings (scratch.file);
        EXPECT_TRUE (settings.wasRefused());
        EXPECT_EQ (settings.getAllProperties().size(), 0);
        settings.setValue ("windowX", 10);
        EXPECT_TRUE (settings.save());
        EXPECT_EQ (settingsFifo.readersSeen(), 0);
        EXPECT_TRUE (scratch.file.existsAsFile());
    }
#endif
}

TEST (StandaloneSettings, ValuesTheWindowMustNotBeHandedAreDroppedAndTheRestKept)
{
    StandaloneScratch scratch;
    // Each file also carries windowY = 5, so a dropped value can be told apart from a dropped
    // file.
    const auto fileWith = [] (const juce::String& name, const juce::String& value)
    {
        juce::XmlElement document ("PROPERTIES");
        for (const auto& [key, text] : { std::pair (name, value), std::pair (juce::String ("windowY"), juce::String ("5")) })
        {
            auto* element = document.createNewChildElement ("VALUE");
            element->setAttribute ("name", key);
            element->setAttribute ("val", text);
        }
        return document.toString();
    };

    juce::MemoryBlock smallState ("state", 5);
    struct ValueCase
    {
        const char* name;
        juce::String key, value;
        bool kept;
    };
    // The value is stored as attribute text, so an audio setup is parsed from that text on its
    // own. For a plug-in state, the number before the dot is the size JUCE would allocate.
    const ValueCase cases[] = {
        // JUCE's window parses the audio setup with JUCE's own reader.
        { "an audio setup with an entity declaration", StandaloneSettings::audioSetupKey,
          "<!DOCTYPE DEVICESETUP [<!ENTITY e \"ALSA\">]><DEVICESETUP deviceType=\"&e;\"/>", false },
        { "an audio setup behind text and a declaration", StandaloneSettings::audioSetupKey,
          "x<?xml version=\"1.0\"?><DEVICESETUP deviceType=\"ALSA\"/>", false },
        { "an audio setup nested beyond the bound", StandaloneSettings::audioSetupKey,
          juce::String::repeatedString ("<a>", 40) + juce::String::repeatedString ("</a>", 40), false },
        { "an audio setup written into the attribute", StandaloneSettings::audioSetupKey, "<DEVICESETUP deviceType=\"ALSA\"/>", true },
        // JUCE decodes the plug-in's state into a block as large as the text claims.
        { "a state claiming 2,000,000,000 bytes", StandaloneSettings::pluginStateKey, "2000000000.abc", false },
        { "a state claiming a negative size", StandaloneSettings::pluginStateKey, "-5.abc", false },
        { "a state claiming more than its text holds", StandaloneSettings::pluginStateKey, "4.abcde", false },
        { "a state as JUCE encodes it", StandaloneSettings::pluginStateKey, smallState.toBase64Encoding(), true },
        { "markup in a value that is only text", "lastStateFile", "/tmp/a<!DOCTYPE b>.state", true },
    };

    for (const auto& valueCase : cases)
    {
        SCOPED_TRACE (valueCase.name);
        scratch.write (fileWith (valueCase.key, valueCase.value));
        StandaloneSettings settings (scratch.file);
        EXPECT_FALSE (settings.wasRefused());
        EXPECT_EQ (settings.getIntValue ("windowY"), 5) << "the other values are kept";
        EXPECT_EQ (settings.containsKey (valueCase.key), valueCase.kept);
        // A kept audio setup is checked through its parsed attribute and every other kept value as
        // raw text, so "markup in a value that is only text" must come back unchanged.
        if (valueCase.kept && valueCase.key == StandaloneSettings::audioSetupKey)
        {
            EXPECT_EQ (settings.getXmlValue (valueCase.key)->getStringAttribute ("deviceType"), "ALSA");
        }
        else if (valueCase.kept)
        {
            EXPECT_EQ (settings.getValue (valueCase.key), valueCase.value);
        }
    }
}

TEST (StandaloneSettings, AFileGivesAtMostTheFirstValuesAndTheLastOfARepeatedName)
{
    StandaloneScratch scratch;
    // Well past the values kept, and within what the reader takes from one text.
    constexpr int written = 1000;
    juce::XmlElement document ("PROPERTIES");
    for (int i = 0; i < written; ++i)
    {
        auto* value = document.createNewChildElement ("VALUE");
        // The last value repeats key0 with 999.
        value->setAttribute ("name", i == written - 1 ? juce::String ("key0") : "key" + juce::String (i));
        value->setAttribute ("val", i);
    }
    scratch.write (document.toString());

    StandaloneSettings settings (scratch.file);
    // The test passes only if the first 256 distinct names, key0 to key255, are kept. The later
    // key0 still wins with 999 because its name is already among them.
    EXPECT_EQ (settings.getAllProperties().size(), StandaloneSettings::maxValues);
    EXPECT_EQ (settings.getIntValue ("key0"), written - 1);
    EXPECT_EQ (settings.getIntValue ("key255"), 255);
    EXPECT_FALSE (settings.containsKey ("key256"));
}

TEST (StandaloneSettings, SavesOnlyWhatItReadsBackAndNeverWritesThroughALink)
{
    StandaloneScratch scratch;

    // A value as deep as the reader takes alone would take the file past the bound as an element.
    const auto deepValue = juce::String::repeatedString ("<a>", outsidexml::maxDepth - 1) + "x"
                           + juce::String::repeatedString ("</a>", outsidexml::maxDepth - 1);
    {
        StandaloneSettings settings (scratch.file);
        EXPECT_FALSE (settings.wasRefused()) << "no file yet is a first start";
        settings.setValue ("deep", deepValue);
        settings.setValue ("windowX", 7);
    } // saved when it goes, as JUCE's PropertiesFile does
    ASSERT_TRUE (outsidexml::parseFile (scratch.file, StandaloneSettings::maxFileBytes));
    {
        // The value comes back as the reader's element reprinted on a single line without a
        // header, not as the text that was set.
        const auto expected = outsidexml::parse (deepValue, 1 << 16).element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        StandaloneSettings settings (scratch.file);
        EXPECT_EQ (settings.getValue ("deep"), expected);
        EXPECT_EQ (settings.getIntValue ("windowX"), 7);

        // Beyond the file's cap nothing is written, and the file stays as it was.
        const auto before = scratch.file.loadFileAsString();
        // This value alone is maxFileBytes characters, so the whole file cannot fit and the save
        // fails without touching the file.
        settings.setValue (StandaloneSettings::pluginStateKey, juce::String::repeatedString ("x", (int) StandaloneSettings::maxFileBytes));
        EXPECT_FALSE (settings.save());
        EXPECT_EQ (scratch.file.loadFileAsString(), before);
        // Removed so the save when settings goes out of scope writes the earlier values again.
        settings.removeValue (StandaloneSettings::pluginStateKey);
    }

    if (const auto reason = testsupport::whyFileLinksCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;

    const auto target = scratch.folder.getChildFile ("elsewhere.settings");
    ASSERT_TRUE (target.replaceWithText ("<PROPERTIES><VALUE name=\"windowX\" val=\"1\"/></PROPERTIES>"));
    ASSERT_TRUE (scratch.file.deleteFile());
    // The settings path now links to target. The save below must replace the link rather than
    // write into target.
    ASSERT_TRUE (testsupport::makeFileLink (target, scratch.file));
    {
        StandaloneSettings settings (scratch.file);
        EXPECT_EQ (settings.getIntValue ("windowX"), 1);
        settings.setValue ("windowX", 2);
        ASSERT_TRUE (settings.save());
    }
    EXPECT_FALSE (scratch.file.isSymbolicLink()) << "the link is replaced";
    EXPECT_EQ (target.loadFileAsString(), "<PROPERTIES><VALUE name=\"windowX\" val=\"1\"/></PROPERTIES>") << "and never written through";
    EXPECT_EQ (StandaloneSettings (scratch.file).getIntValue ("windowX"), 2);
}

TEST (StandaloneSettings, AValueTheWindowNeverWritesThatGrowsPastTheCapStopsNoLaterSave)
{
    StandaloneScratch scratch;
    juce::StringPairArray windowValues;
    {
        StandaloneSettings settings (scratch.file);
        setValuesAsTheWindowDoes (settings);
        ASSERT_TRUE (settings.save());
        windowValues = settings.getAllProperties();
    }

    // 800 kB as UTF-8 loads; JUCE's writer makes each letter "&#233;", 2.4 MB past the cap.
    const auto unused = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 400000);
    const auto text = scratch.file.loadFileAsString().replace ("</PROPERTIES>", "<VALUE name=\"unused\" val=\"" + unused + "\"/></PROPERTIES>");
    scratch.write (text);
    ASSERT_LE (scratch.file.getSize(), (juce::int64) StandaloneSettings::maxFileBytes);

    StandaloneSettings settings (scratch.file);
    ASSERT_EQ (settings.getValue ("unused"), unused);
    settings.setValue ("windowX", 300);
    windowValues.set ("windowX", "300");
    // Writing everything would pass the cap, so the save keeps only the window's values and sets
    // the loaded file aside as the refused file.
    ASSERT_TRUE (settings.save()) << settings.getLastSave().problem;
    EXPECT_TRUE (settings.getLastSave().wroteOwnValuesOnly) << "reported";
    EXPECT_EQ (settings.getLastSave().setAsideAs.getFullPathName(), StandaloneSettings::refusedFile (scratch.file).getFullPathName());
    EXPECT_EQ (StandaloneSettings::refusedFile (scratch.file).loadFileAsString(), text) << "the value is kept aside";
    EXPECT_EQ (valuesWeRead (scratch.file), windowValues);

    // The window's place, its audio setup and the plug-in's state are saved again.
    juce::XmlElement audioSetup ("DEVICESETUP");
    audioSetup.setAttribute ("deviceType", "JACK");
    settings.setValue (StandaloneSettings::audioSetupKey, &audioSetup);
    settings.setValue (StandaloneSettings::pluginStateKey, juce::MemoryBlock ("state", 5).toBase64Encoding());
    settings.setValue ("windowY", 80);
    ASSERT_TRUE (settings.save()) << settings.getLastSave().problem;
    // With the unused value already gone, a normal save is possible again and is reported as such.
    EXPECT_FALSE (settings.getLastSave().wroteOwnValuesOnly);

    StandaloneSettings reloaded (scratch.file);
    EXPECT_EQ (reloaded.getXmlValue (StandaloneSettings::audioSetupKey)->getStringAttribute ("deviceType"), "JACK");
    EXPECT_EQ (reloaded.getValue (StandaloneSettings::pluginStateKey), juce::MemoryBlock ("state", 5).toBase64Encoding());
    EXPECT_EQ (reloaded.getIntValue ("windowX"), 300);
    EXPECT_EQ (reloaded.getIntValue ("windowY"), 80);
    // The second save leaves the earlier set-aside copy as it was.
    EXPECT_EQ (StandaloneSettings::refusedFile (scratch.file).loadFileAsString(), text) << "and left alone";
}

TEST (StandaloneSettings, WhatIsSetAsideIsDecidedByTheFileThereWhenSaving)
{
    StandaloneScratch scratch;
    const juce::String refused ("<!DOCTYPE PROPERTIES [<!ENTITY x \"1\">]><PROPERTIES><VALUE name=\"windowX\" val=\"&x;\"/></PROPERTIES>");
    scratch.write (refused);

    // Two copies of the app started on the same refused file.
    StandaloneSettings first (scratch.file), second (scratch.file);
    ASSERT_TRUE (first.wasRefused());
    ASSERT_TRUE (second.wasRefused());

    first.setValue ("windowX", 1);
    ASSERT_TRUE (first.save()) << first.getLastSave().problem;
    // The first save finds the refused text on disk and sets it aside.
    EXPECT_EQ (StandaloneSettings::refusedFile (scratch.file).loadFileAsString(), refused);

    // The file there is now a good one, which the second simply replaces.
    second.setValue ("windowX", 2);
    ASSERT_TRUE (second.save()) << second.getLastSave().problem;
    // The second save finds the good file the first wrote, so it sets nothing aside even though it
    // loaded a refused file.
    EXPECT_FALSE (second.getLastSave().setAsideAs.exists());
    EXPECT_EQ (StandaloneSettings::refusedFile (scratch.file).loadFileAsString(), refused) << "the refused file is kept";
    EXPECT_EQ (valuesWeRead (scratch.file)["windowX"], "2");

    // And a good file loaded, then replaced by a refused one, is set aside at the save.
    StandaloneSettings::refusedFile (scratch.file).deleteFile();
    StandaloneSettings third (scratch.file);
    ASSERT_FALSE (third.wasRefused());
    // The file changes on disk after loading. The save looks at what is there now, not at what was
    // loaded.
    scratch.write (refused);
    third.setValue ("windowX", 3);
    ASSERT_TRUE (third.save()) << third.getLastSave().problem;
    EXPECT_EQ (StandaloneSettings::refusedFile (scratch.file).loadFileAsString(), refused);
    EXPECT_EQ (valuesWeRead (scratch.file)["windowX"], "3");
}

TEST (StandaloneSettings, AFolderWhereARefusedFileWouldBeSetAsideIsLeftAndTheNextNameTaken)
{
    StandaloneScratch scratch;
    const auto folder = scratch.folder.getChildFile ("Ondrel.settings.refused");
    ASSERT_TRUE (folder.getChildFile ("kept.txt").create());
    // The root element is never closed, so the file cannot be parsed.
    const juce::String damaged ("<PROPERTIES><VALUE name=\"windowX\" val=\"1\"/>");
    scratch.write (damaged);

    // The first pass sets the damaged file aside. The second loads the good file the first saved,
    // so it sets nothing aside and refused-2 keeps the damaged text.
    for (const auto windowX : { 10, 20 })
    {
        StandaloneSettings settings (scratch.file);
        settings.setValue ("windowX", windowX);
        ASSERT_TRUE (settings.save()) << settings.getLastSave().problem;
        EXPECT_EQ (StandaloneSettings (scratch.file).getIntValue ("windowX"), windowX);
    }
    EXPECT_EQ (scratch.folder.getChildFile ("Ondrel.settings.refused-2").loadFileAsString(), damaged);
    EXPECT_TRUE (folder.getChildFile ("kept.txt").existsAsFile()) << "the user's folder is left as it was";
}
