/*
 * Exercises SettingsStore, which keeps a global settings document and this product's own document
 * as XML files under the maker folder, and also the GUI settings that OndrelProcessor reads and
 * saves through it. Each test writes or damages the files directly through the helpers below. It
 * then builds fresh SettingsStore instances to load, change and save, and uses a further instance
 * to read back what reached disk. The tests pin down several behaviours: defaults for missing,
 * damaged or non-numeric values; the attribute limit and its case-insensitive sort; which
 * documents are left alone and which are set aside under refusedFileSuffix; and how links are
 * followed or replaced.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/OndrelProcessor.h"
#include "core/platform/SettingsStore.h"
#include "support/SystemCalls.h"
#include "support/TestEnvironment.h"

namespace
{
// The product file at the path the tests expect SettingsStore to use, so the checks compare
// against a fixed place rather than asking the store.
juce::File productFile() { return testsupport::makerFolder().getChildFile ("Settings/Ondrel.tvs"); }

void writeProductSettings (const juce::String& attributes)
{
    // The attribute text goes in verbatim, so callers must pass well-formed, escaped attributes
    // such as Number="1.5"; the root is always the product's own name.
    productFile().replaceWithText ("<?xml version=\"1.0\"?>\n<Ondrel_GLOBAL_SETTINGS " + attributes + "/>\n");
}
} // namespace

TEST (SettingsStore, FoldersLiveUnderTheDocumentsFolderAndAreCreated)
{
    // Constructing the store alone must create the presets folder and Temp/News, which the last
    // three checks look for.
    SettingsStore store;
    const auto base = testsupport::makerFolder();

    // The paths are texts joined with "/", which Windows reads as its separator too.
    EXPECT_EQ (juce::File (store.getBaseFolder()).getFullPathName(), base.getFullPathName());
    // Expected layout: Settings holds the global file and the product file, and Temp/News holds
    // the product's news file.
    EXPECT_EQ (juce::File (store.getSettingsFolder()).getFullPathName(), base.getChildFile ("Settings").getFullPathName());
    EXPECT_EQ (juce::File (store.getNewsFolder()).getFullPathName(), base.getChildFile ("Temp/News").getFullPathName());
    EXPECT_EQ (juce::File (store.getGlobalFile()).getFullPathName(), base.getChildFile ("Settings/Tervalo.tvs").getFullPathName());
    EXPECT_EQ (juce::File (store.getProductFile()).getFullPathName(), base.getChildFile ("Settings/Ondrel.tvs").getFullPathName());
    EXPECT_EQ (juce::File (store.getNewsFile()).getFullPathName(), base.getChildFile ("Temp/News/Ondrel.tvn").getFullPathName());
    EXPECT_TRUE (juce::File (store.getPresetsFolder()).isDirectory());
    EXPECT_TRUE (juce::File (store.getPresetsFolder()).isAChildOf (base));
    EXPECT_TRUE (base.getChildFile ("Temp/News").isDirectory());
}

TEST (SettingsStore, MissingOrDamagedFilesGiveDefaultsAndAnEmptyElement)
{
    // Starting from no file, the read must return the default and still leave a file behind.
    productFile().deleteFile();
    SettingsStore store;
    EXPECT_EQ (store.getProductDouble ("Brightness", 0.25), 0.25);
    EXPECT_TRUE (productFile().existsAsFile());
    EXPECT_EQ (store.loadProduct()->getTagName(), "Ondrel_GLOBAL_SETTINGS");

    // The same store reloads after the file is damaged under it: an unparsable text still yields
    // an element with the product's root name, and a bool read gives its default.
    productFile().replaceWithText ("<not xml");
    EXPECT_EQ (store.loadProduct()->getTagName(), "Ondrel_GLOBAL_SETTINGS");
    EXPECT_TRUE (store.getProductBool ("Anything", true));
}

TEST (SettingsStore, KeepsAForeignRootNameAndSortsAttributesIgnoringCase)
{
    // The root name differs from the product's, the names are out of order in mixed case, and a
    // child element is present, which loading is expected to drop.
    productFile().replaceWithText ("<OTHER_ROOT zeta=\"1\" Alpha=\"2\" beta=\"3\"><child/></OTHER_ROOT>");
    SettingsStore store;
    auto* element = store.loadProduct();
    ASSERT_EQ (element->getTagName(), "OTHER_ROOT");
    // Names are ordered ignoring case: Alpha, beta, zeta.
    EXPECT_EQ (element->getAttributeName (0), "Alpha");
    EXPECT_EQ (element->getAttributeName (1), "beta");
    EXPECT_EQ (element->getAttributeName (2), "zeta");
    EXPECT_EQ (element->getNumChildElements(), 0);

    // A save keeps the foreign root name, and a second store reads the new key back, written as an
    // int and read as a double.
    store.setProductInt ("Middle", 7);
    EXPECT_TRUE (store.saveProduct());
    SettingsStore other;
    EXPECT_EQ (other.loadProduct()->getTagName(), "OTHER_ROOT");
    EXPECT_EQ (other.getProductDouble ("Middle", 0), 7.0);
}

TEST (SettingsStore, KeepsTheFirstAttributesOfAnOverfullElementSortedIgnoringCase)
{
    // Written in falling order and in both cases, so neither the file's order nor a
    // case-sensitive sort passes for the kept one.
    constexpr int inFile = SettingsStore::maxAttributes + 44;
    constexpr int highestInFile = 2000; // every number of four digits, so text order is number order
    juce::String text ("<OTHER_ROOT");
    for (int i = 0; i < inFile; ++i)
        text << " " << (i % 2 == 0 ? "KEY" : "key") << (highestInFile - i) << "=\"" << i << "\"";
    text << "><child/></OTHER_ROOT>";
    const auto parsed = juce::parseXML (text);
    ASSERT_NE (parsed, nullptr);

    // keptSortedAttributes works on a parsed element without any file; the copy keeps the root
    // name but not the child.
    const auto kept = SettingsStore::keptSortedAttributes (*parsed);
    EXPECT_EQ (kept->getTagName(), "OTHER_ROOT");
    EXPECT_EQ (kept->getNumChildElements(), 0);
    ASSERT_EQ (kept->getNumAttributes(), SettingsStore::maxAttributes);

    // The first maxAttributes in the file are 2000 down to 1745: sorted, 1745 comes first.
    const int lowestKept = highestInFile - (SettingsStore::maxAttributes - 1);
    for (int position = 0; position < SettingsStore::maxAttributes; ++position)
    {
        const auto number = lowestKept + position;
        // Position p holds number lowestKept + p, and its file index, 2000 minus that number,
        // chose the case and was written as the value. With 256 kept, position 0 is number 1745 at
        // index 255, which is odd, so it is key1745="255".
        const auto indexInFile = highestInFile - number;
        EXPECT_EQ (kept->getAttributeName (position), juce::String (indexInFile % 2 == 0 ? "KEY" : "key") + juce::String (number));
        EXPECT_EQ (kept->getAttributeValue (position), juce::String (indexInFile));
    }
}

namespace
{
juce::File globalFile() { return testsupport::makerFolder().getChildFile ("Settings/Tervalo.tvs"); }

/** A global file with numKeys keys of other products, each holding value. */
juce::String sharedSettingsText (int numKeys, const juce::String& value)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TERVALO_GLOBAL_SETTINGS");
    // Keys are Other0, Other1 and so on; value is inserted unescaped, so it must hold no quote or
    // ampersand.
    for (int i = 0; i < numKeys; ++i)
        text << " Other" << i << "=\"" << value << "\"";
    return text + "/>\n";
}
} // namespace

TEST (SettingsStore, OtherProductsKeysSurviveAChangeTheFileCannotHold)
{
    // Each file loads; with this product's change, or as JUCE's writer escapes its values, it
    // would be one the reader refuses: the next load would keep no key at all.
    const struct
    {
        const char* name;
        int numKeys;
        juce::String value;
    } files[] = {
        { "as many keys as the reader takes", SettingsStore::maxAttributes, "1" },
        // 60 kB each as UTF-8, three times that as JUCE writes each accented letter ("&#233;").
        { "values that grow past the size cap when written", 4, juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 30000) },
    };

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        ASSERT_TRUE (globalFile().replaceWithText (sharedSettingsText (file.numKeys, file.value)));
        // The file fits the size cap as written, so any refusal can come only from what the store
        // itself would write.
        ASSERT_LE (globalFile().getSize(), (juce::int64) SettingsStore::maxFileBytes);
        const auto written = globalFile().loadFileAsString();

        // An option change, then the next load changes one more and saves, as two instances
        // in turn would.
        for (const auto swapped : { 1, 0 })
        {
            // swapped runs 1 then 0, so the second store starts from whatever the first left on
            // disk; each must still see its own change in memory.
            SettingsStore store;
            store.loadGlobal();
            store.setGlobalInt ("TV-SwapMouseButtons", swapped);
            store.saveGlobal();
            EXPECT_EQ (store.getGlobalBool ("TV-SwapMouseButtons", ! swapped), swapped == 1) << "the change is kept in memory";
        }

        SettingsStore reader;
        const auto* element = reader.loadGlobal();
        // A fresh store still sees every key of the other products with its value unchanged.
        EXPECT_EQ (element->getNumAttributes(), file.numKeys);
        for (int i = 0; i < file.numKeys; ++i)
            EXPECT_EQ (element->getStringAttribute ("Other" + juce::String (i)), file.value) << i;
        EXPECT_EQ (globalFile().loadFileAsString(), written) << "the file is left as it was";
    }
}

TEST (SettingsStore, AFileTheReaderRefusesIsNeverOverwrittenInPlace)
{
    // Local copy of the product path; it shadows the helper of the same name for this test.
    const auto productFile = testsupport::makerFolder().getChildFile ("Settings/Ondrel.tvs");
    const struct
    {
        const char* name;
        juce::String text;
    } refusedTexts[] = {
        // Another product's reader may take more keys than ours.
        { "more keys than the reader takes", sharedSettingsText (SettingsStore::maxAttributes + 1, "1") },
        { "damaged", "<?xml version=\"1.0\"?>\n<TERVALO_GLOBAL_SETTINGS Other=\"1\"" },
    };

    for (const auto& refused : refusedTexts)
    {
        SCOPED_TRACE (refused.name);

        // The shared file is every product's: it is left alone, the change lasts in memory.
        ASSERT_TRUE (globalFile().replaceWithText (refused.text));
        const auto written = globalFile().loadFileAsString();
        {
            SettingsStore store;
            store.loadGlobal();
            store.setGlobalInt ("TV-SwapMouseButtons", 1);
            store.saveGlobal();
            EXPECT_TRUE (store.getGlobalBool ("TV-SwapMouseButtons", false));
        }
        EXPECT_EQ (globalFile().loadFileAsString(), written);
        // The shared file is never set aside: no sibling with the refused suffix may appear.
        EXPECT_FALSE (globalFile().getSiblingFile ("Tervalo.tvs" + juce::String (SettingsStore::refusedFileSuffix)).exists());

        // This product's own file is set aside under a name that says so, and written afresh.
        ASSERT_TRUE (productFile.replaceWithText (refused.text));
        {
            SettingsStore store;
            store.loadProduct();
            store.setProductInt ("Animation", 0);
            EXPECT_TRUE (store.saveProduct());
        }
        // The set-aside copy holds the refused text byte for byte, and a fresh store reads the new
        // value from the rewritten file.
        EXPECT_EQ (productFile.getSiblingFile ("Ondrel.tvs" + juce::String (SettingsStore::refusedFileSuffix)).loadFileAsString(), written);
        EXPECT_FALSE (SettingsStore().getProductBool ("Animation", true));
    }
}

TEST (SettingsStore, OwnKeysAreSavedAgainWhenKeysOfOthersKeepTheWholeFileFromBeingWritten)
{
    // Each file loads; with this product's keys, or as JUCE's writer escapes its values, it
    // would be a text the reader refuses, and every save of the product's keys would fail.
    const struct
    {
        const char* name;
        int numKeys;
        juce::String value;
    } files[] = {
        { "as many keys of others as the reader takes", SettingsStore::maxAttributes, "1" },
        { "values of others that grow past the size cap when written", 4,
          juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 30000) },
    };

    // The set-aside name is the product file name plus refusedFileSuffix. It is deleted on each
    // pass so the plain name is free; a taken name would push the store to a numbered one, as the
    // folder test below shows.
    const auto setAside = productFile().getSiblingFile ("Ondrel.tvs" + juce::String (SettingsStore::refusedFileSuffix));
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.name);
        setAside.deleteFile();
        ASSERT_TRUE (productFile().replaceWithText (sharedSettingsText (file.numKeys, file.value)));
        ASSERT_LE (productFile().getSize(), (juce::int64) SettingsStore::maxFileBytes);
        const auto written = productFile().loadFileAsString();

        SettingsStore store;
        store.loadProduct();
        store.setProductInt ("Animation", 0);
        store.setProductDouble ("GuiScaling", 1.5);
        // getLastProductSave reports on the last saveProduct: a problem text, whether only own
        // values were written, and where the old file was set aside.
        ASSERT_TRUE (store.saveProduct()) << store.getLastProductSave().problem;
        EXPECT_TRUE (store.getLastProductSave().wroteOwnValuesOnly) << "reported";
        EXPECT_EQ (store.getLastProductSave().setAsideAs.getFullPathName(), setAside.getFullPathName());
        EXPECT_EQ (setAside.loadFileAsString(), written) << "the keys of others are kept aside";

        {
            SettingsStore reader;
            const auto* element = reader.loadProduct();
            // Only the two keys this store set remain in the file; the other products' keys
            // survive only in the set-aside copy.
            EXPECT_EQ (element->getNumAttributes(), 2);
            EXPECT_FALSE (reader.getProductBool ("Animation", true));
            EXPECT_EQ (reader.getProductDouble ("GuiScaling", 1.0), 1.5);
        }

        // Later saves go through whole, and leave the copy set aside alone.
        for (const auto scale : { 0.75, 2.0 })
        {
            store.setProductDouble ("GuiScaling", scale);
            ASSERT_TRUE (store.saveProduct()) << store.getLastProductSave().problem;
            // Once the file holds only this product's keys again, a save writes the whole document
            // and is no longer flagged as own values only.
            EXPECT_FALSE (store.getLastProductSave().wroteOwnValuesOnly);
            EXPECT_EQ (SettingsStore().getProductDouble ("GuiScaling", 1.0), scale);
        }
        EXPECT_EQ (setAside.loadFileAsString(), written);
    }
}

TEST (SettingsStore, AFolderWhereARefusedFileWouldBeSetAsideIsLeftAndTheNextNameTaken)
{
    const auto settings = productFile().getParentDirectory();
    // A non-empty folder takes the first set-aside name and an empty one takes -2, so the store
    // must skip both and use -3.
    const auto folder = settings.getChildFile ("Ondrel.tvs.refused");
    ASSERT_TRUE (folder.getChildFile ("kept.txt").create());
    ASSERT_TRUE (settings.getChildFile ("Ondrel.tvs.refused-2").createDirectory());
    const juce::String damaged ("<Ondrel_GLOBAL_SETTINGS Animation=\"1\"");
    ASSERT_TRUE (productFile().replaceWithText (damaged));

    // Neither store calls loadProduct first: setting and saving work on a fresh store. Only the
    // first save meets the damaged file, and the second must leave the -3 copy as it is.
    for (int save = 0; save < 2; ++save)
    {
        SettingsStore store;
        store.setProductInt ("Animation", save);
        ASSERT_TRUE (store.saveProduct()) << store.getLastProductSave().problem;
        // Animation is written as an int and read as a double, giving 0 and then 1; the default 7
        // must never come back.
        EXPECT_EQ (SettingsStore().getProductDouble ("Animation", 7), save);
    }
    EXPECT_EQ (settings.getChildFile ("Ondrel.tvs.refused-3").loadFileAsString(), damaged);
    EXPECT_TRUE (folder.getChildFile ("kept.txt").existsAsFile()) << "the user's folder is left as it was";
    EXPECT_TRUE (settings.getChildFile ("Ondrel.tvs.refused-2").isDirectory());
}

TEST (SettingsStore, FollowsALinkedMakerFolder)
{
    // Skipped when links cannot be made here, with the reason the helper gives.
    if (const auto reason = testsupport::whyFolderLinksCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;

    const auto maker = testsupport::makerFolder();
    const auto realMaker = testsupport::homeFolder().getChildFile ("ElsewhereTervalo");

    ASSERT_TRUE (maker.moveFileTo (realMaker));
    // The maker folder is moved away, and a link pointing to its new place is left at the old
    // path.
    ASSERT_TRUE (testsupport::makeFolderLink (realMaker, maker));

    SettingsStore store;
    // The store reports the link's target as its base, not the link's own path.
    EXPECT_EQ (store.getBaseFolder(), realMaker.getFullPathName());
    EXPECT_TRUE (juce::File (store.getSettingsFolder()).isAChildOf (realMaker));

    // Removes the link and moves the folder back so later tests find the maker folder where they
    // expect it.
    maker.deleteFile();
    ASSERT_TRUE (realMaker.moveFileTo (maker));
}

TEST (SettingsStore, ADanglingLinkNamedLikeASettingsFileNeverMakesItsTarget)
{
    if (const auto reason = testsupport::whyFileLinksCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;

    // Pairs a settings file name with how to change and save it and how to read the value back, so
    // one loop covers both the global and the product document.
    struct Document
    {
        const char* fileName;
        std::function<void (SettingsStore&)> loadWriteAndSave;
        std::function<int (SettingsStore&)> readBack;
    };
    const Document documents[] = {
        { "Tervalo.tvs",
          [] (SettingsStore& store) { store.loadGlobal(); store.setGlobalInt ("Planted", 3); store.saveGlobal(); },
          [] (SettingsStore& store) { return store.loadGlobal()->getIntAttribute ("Planted"); } },
        { "Ondrel.tvs",
          [] (SettingsStore& store) { store.loadProduct(); store.setProductInt ("Planted", 3); EXPECT_TRUE (store.saveProduct()); },
          [] (SettingsStore& store) { return store.loadProduct()->getIntAttribute ("Planted"); } },
    };

    const auto targets = testsupport::homeFolder().getChildFile ("LinkTargets");
    targets.createDirectory();
    for (const auto& document : documents)
    {
        SCOPED_TRACE (document.fileName);
        const auto file = testsupport::makerFolder().getChildFile ("Settings").getChildFile (document.fileName);
        const auto target = targets.getChildFile (document.fileName);
        file.deleteFile();
        // The settings file is replaced by a link to a path that does not exist yet.
        ASSERT_TRUE (testsupport::makeFileLink (target, file));

        {
            SettingsStore store;
            // Both documents are loaded even though only one is linked; neither load may create
            // the target.
            store.loadGlobal();
            store.loadProduct();
            EXPECT_FALSE (target.exists()) << "loading made the link's target";

            document.loadWriteAndSave (store);
            EXPECT_FALSE (target.exists()) << "saving made the link's target";
        }

        // The save put a file of its own in the link's place.
        EXPECT_FALSE (file.isSymbolicLink());
        SettingsStore reader;
        // The value saved in the link's place is read back as 3 by a new store.
        EXPECT_EQ (document.readBack (reader), 3);
    }
    targets.deleteRecursively();
}

TEST (GuiSettings, ClampedOnLoadAndWrittenBack)
{
    // GuiScaling 3 and Brightness 0.9 lie above their limits and Contrast -2 below;
    // OtherProductKey stands for a key the processor does not own.
    writeProductSettings ("GuiScaling=\"3\" Brightness=\"0.9\" Contrast=\"-2\" TapeStop=\"0\" EchoDoppler=\"0\" OtherProductKey=\"x\"");
    {
        OndrelProcessor processor;
        // Clamped to 2.0, 0.5 and -0.5; TapeStart is absent from the file and keeps its default,
        // true.
        EXPECT_EQ (processor.getUiScale(), 2.0);
        EXPECT_EQ (processor.getBrightness(), 0.5f);
        EXPECT_EQ (processor.getContrast(), -0.5f);
        EXPECT_FALSE (processor.isTapeStopEnabled());
        EXPECT_FALSE (processor.isDopplerOn());
        EXPECT_TRUE (processor.isTapeStartEnabled());

        // A scale of 0.1 is below the lower limit and is expected to be saved and reloaded as 0.5.
        processor.setUiScale (0.1);
        processor.setAnimationEnabled (false);
        EXPECT_TRUE (processor.saveGuiSettings());
    }

    SettingsStore store;
    EXPECT_EQ (store.getProductDouble ("GuiScaling", 0), 0.5);
    EXPECT_FALSE (store.getProductBool ("Animation", true));
    // The processor's save keeps a key it does not use.
    EXPECT_EQ (store.loadProduct()->getStringAttribute ("OtherProductKey"), "x");

    OndrelProcessor reloaded;
    EXPECT_EQ (reloaded.getUiScale(), 0.5);
    EXPECT_FALSE (reloaded.isAnimationEnabled());
}

TEST (SettingsStore, ANumberSettingThatIsNoFiniteNumberGivesTheDefault)
{
    const struct
    {
        const char* text;
        double expected;
    } rows[] = {
        { "1.5", 1.5 }, { " 1.5 ", 1.5 }, { "-0.25", -0.25 }, { "+2", 2.0 }, { ".5", 0.5 }, { "5.", 5.0 }, { "1e-3", 0.001 }, { "2E+1", 20.0 },
        { "nan", 7.0 }, { "NaN", 7.0 }, { "-nan", 7.0 }, { "inf", 7.0 }, { "-Infinity", 7.0 }, { "1e999", 7.0 },
        { "", 7.0 }, { "abc", 7.0 }, { "1.5x", 7.0 }, { "0x10", 7.0 }, { "e5", 7.0 }, { "1e", 7.0 }, { ".", 7.0 }, { "-", 7.0 },
    };

    for (const auto& row : rows)
    {
        // Each row gets its own file and a new store, so each read starts from that row's text
        // alone.
        writeProductSettings (juce::String ("Number=\"") + row.text + "\"");
        SettingsStore store;
        EXPECT_DOUBLE_EQ (store.getProductDouble ("Number", 7.0), row.expected) << "\"" << row.text << "\"";
    }
}

TEST (GuiSettings, ScaleBrightnessAndContrastThatAreNoNumbersTakeTheirDefaults)
{
    // NaN passes every clamp: the editor would open at 0 x 0.
    writeProductSettings ("GuiScaling=\"nan\" Brightness=\"NaN\" Contrast=\"-inf\"");
    {
        OndrelProcessor processor;
        EXPECT_EQ (processor.getUiScale(), 1.0);
        EXPECT_EQ (processor.getBrightness(), 0.0f);
        EXPECT_EQ (processor.getContrast(), 0.0f);
    }

    // Plain text and overflow also take the defaults, while a finite, in-range contrast of 0.2
    // passes through.
    writeProductSettings ("GuiScaling=\"big\" Brightness=\"1e999\" Contrast=\"0.2\"");
    {
        OndrelProcessor processor;
        EXPECT_EQ (processor.getUiScale(), 1.0);
        EXPECT_EQ (processor.getBrightness(), 0.0f);
        EXPECT_EQ (processor.getContrast(), 0.2f);
    }
}

#if JUCE_WINDOWS
TEST (SettingsStore, OnWindowsSettingsAndPresetsLandInTheAllUsersDocumentsFolder)
{
    // The tests run under Wine, whose all-users Documents folder is the prefix's
    // drive_c/users/Public/Documents; drive Z: shows the same files at their Linux path.
    auto prefix = juce::SystemStats::getEnvironmentVariable ("WINEPREFIX", {});
    // Wine's default prefix, used when WINEPREFIX is unset.
    if (prefix.isEmpty())
        prefix = juce::SystemStats::getEnvironmentVariable ("HOME", {}) + "/.wine";
    const juce::File publicDocuments ("Z:" + prefix + "/drive_c/users/Public/Documents");
    ASSERT_TRUE (publicDocuments.isDirectory()) << publicDocuments.getFullPathName();

    OndrelProcessor processor;
    ASSERT_TRUE (processor.saveGuiSettings());
    const auto preset = juce::File (SettingsStore().getPresetsFolder()).getChildFile ("Landing.tvp");
    // savePresetFile is expected to return an empty string on success.
    ASSERT_EQ (processor.savePresetFile (preset), "");

    // Both settings files and the preset are expected under the Tervalo folder in the all-users
    // Documents folder.
    const auto maker = publicDocuments.getChildFile ("Tervalo");
    EXPECT_TRUE (maker.getChildFile ("Settings/Tervalo.tvs").existsAsFile());
    EXPECT_TRUE (maker.getChildFile ("Settings/Ondrel.tvs").existsAsFile());
    EXPECT_TRUE (maker.getChildFile ("Presets/Ondrel/Landing.tvp").existsAsFile());
}
#endif
