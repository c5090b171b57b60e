// The one reader of outside XML against JUCE's own reader: every text the plug-in writes (and
// the texts the other tests feed it) reads to the same element as JUCE builds from the same
// trusted text, so nothing written before is lost. And a valid state, mutated at random, never
// brings the reader or the processor down, whatever the text turns into.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/OndrelProcessor.h"
#include "core/platform/OutsideXml.h"
#include "core/platform/SettingsStore.h"
#include "support/AllocationProbe.h"
#include "support/HostileInput.h"
#include "support/ProcessorFixture.h"
#include "support/TestEnvironment.h"

namespace
{
juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }
juce::MemoryBlock bytesOf (const std::string& text) { return { text.data(), text.size() }; }

/** What JUCE's reader built from these bytes when they were read as text, as every route read
    them before. */
std::unique_ptr<juce::XmlElement> juceReads (const juce::MemoryBlock& bytes)
{
    juce::XmlDocument document (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));
    return document.getDocumentElement();
}

/** Same tag, the same attributes in the same order with the same values, and the same children
    and texts, also in order. */
void expectSameElement (const juce::MemoryBlock& bytes, const juce::String& name)
{
    SCOPED_TRACE (name);
    const auto reference = juceReads (bytes);
    ASSERT_NE (reference, nullptr) << "JUCE's reader does not take the text";

    const auto ours = outsidexml::parse (bytes.getData(), bytes.getSize(), 16 << 20);
    ASSERT_TRUE (ours) << ours.refusal;
    EXPECT_TRUE (ours.element->isEquivalentTo (reference.get(), false))
        << "read:\n" << ours.element->toString() << "\nJUCE's reader:\n" << reference->toString();
}

juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    return bytes;
}

juce::MemoryBlock textOfBlob (const juce::MemoryBlock& blob)
{
    // Behind the magic number and the length, without the closing zero.
    return { static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9 };
}

juce::MemoryBlock withUtf8Mark (const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock marked ("\xef\xbb\xbf", 3);
    marked.append (bytes.getData(), bytes.getSize());
    return marked;
}

// Preset paths as users name them: the host state carries the path, escaped by JUCE's writer.
const char* const presetNames[] = {
    "C:\\Users\\Ann\\Documents\\Tervalo\\Presets\\Ondrel\\User\\Warm & \"dusty\" <tape> it's.tvp",
    "/home/\xc3\xa5sa/Presets/Ondrel/Anv\xc3\xa4ndare/F\xc3\xb6rst\xc3\xa4rkt \xe2\x80\x93 \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xb5.tvp",
    "tab\there, line\nbreak, windows\r\nbreak, a lone\rreturn",
    "  spaces around  ",
    "",
};
} // namespace

TEST (OutsideXmlReadsAsJuce, EveryStatePresetAndClipboardTextThePlugInWrites)
{
    OndrelProcessor processor;
    testsupport::setParameter (processor.params.mix, 0.3f);
    processor.setOversampling (4);
    const auto presetFile = testsupport::homeFolder().getChildFile ("reads-as-juce/Written.tvp");

    for (const auto* name : presetNames)
    {
        const auto presetName = juce::String::fromUTF8 (name);
        SCOPED_TRACE (presetName);
        processor.setPresetName (presetName);
        processor.setLocks ({ "Drops", "Echo Time" }, "Drops|Echo Time");

        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        const auto stateText = textOfBlob (blob);
        expectSameElement (stateText, "host state");
        expectSameElement (withUtf8Mark (stateText), "host state with a UTF-8 byte-order mark");

        // The host's route: the same element as JUCE's own reading of its binary state.
        const auto fromBlob = outsidexml::parseBinaryState (blob.getData(), blob.getSize(), 1 << 20);
        ASSERT_TRUE (fromBlob) << fromBlob.refusal;
        const auto reference = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        ASSERT_NE (reference, nullptr);
        EXPECT_TRUE (fromBlob.element->isEquivalentTo (reference.get(), false));
        EXPECT_EQ (fromBlob.element->getStringAttribute ("Preset"), presetName);

        expectSameElement (bytesOf (processor.createStateXml().toString()), "clipboard text");
        const auto pasted = outsidexml::parse (processor.createStateXml().toString(), 1 << 20);
        ASSERT_TRUE (pasted) << pasted.refusal;
        EXPECT_TRUE (pasted.element->isEquivalentTo (juce::parseXML (processor.createStateXml().toString()).get(), false));

        ASSERT_EQ (processor.savePresetFile (presetFile), "");
        expectSameElement (fileBytes (presetFile), "preset file");
    }
}

TEST (OutsideXmlReadsAsJuce, BothSettingsFilesAsTheStoreWritesThem)
{
    SettingsStore store;
    store.setProductDouble ("GuiScaling", 1.25);
    store.setProductDouble ("Brightness", -0.1);
    store.setProductInt ("OversampleRealtime", 4);
    for (int i = 0; i < 12; ++i) // long enough for the writer to wrap its lines
        store.setProductInt ("Key" + juce::String (i), i);
    ASSERT_TRUE (store.saveProduct());
    store.setGlobalInt ("TV-pn1", 0);
    store.setGlobalInt ("TV-AccelerateGUI", 1);
    store.saveGlobal();

    expectSameElement (fileBytes (juce::File (store.getProductFile())), "product settings file");
    expectSameElement (fileBytes (juce::File (store.getGlobalFile())), "global settings file");
}

TEST (OutsideXmlReadsAsJuce, TextsOfTheOtherTestsNewsDocumentsAndEncodings)
{
    const juce::String crLfDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    const auto richNews = crLfDeclaration + "<!-- published -->\r\n"
                          "<TERVALO_NEWS_ITEMS version=\"1.3.0\" cat='update notify'>\r\n"
                          "  <note lang='de' quote='say \"hi\"'>Neue Version: &quot;1.3&quot; &amp; mehr &apos;jetzt&apos; &lt;&gt;</note>\r\n"
                          "  <note><![CDATA[<b>bold</b> & raw]]> after <!-- a comment --> text &#169;&#xe9;</note>\r\n"
                          "  <cdata><![CDATA[]]><![CDATA[  ]]></cdata>\r\n"
                          "  <mixed>one<b>two</b>three\r\nfour\rfive<c/>  </mixed>\r\n"
                          "  <spaces>   \r\n\t </spaces>\r\n"
                          "  <empty/><self attr=\"a&#10;b&#13;c&#9;d\"/>\r\n"
                          "  <?instruction between elements?>\r\n"
                          "</TERVALO_NEWS_ITEMS >\r\n";
    const auto settingsWithNonAscii = juce::String::fromUTF8 ("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                                                              "<Ondrel_GLOBAL_SETTINGS GuiScaling=\"1.25\" Note=\"Gr\xc3\xb6\xc3\x9f\x65\"/>\r\n");

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = {
        // The state tests' elements, the settings store's and the render tool's fixtures.
        { "a foreign tag", bytesOf (juce::String ("<Other_SETTINGS Mix=\"0.6\" Oversample=\"2\"/>")) },
        { "no attributes", bytesOf (juce::String ("<Ondrel_SETTINGS/>")) },
        { "values that are no numbers", bytesOf (juce::String ("<Ondrel_SETTINGS Mix=\"nan\" Drops=\"inf\" Hiss=\"loud\" Oversample=\"3\"/>")) },
        { "a settings file written by hand", bytesOf (juce::String ("<?xml version=\"1.0\"?>\n<Ondrel_GLOBAL_SETTINGS b=\"2\" A=\"1\" c='3'/>\n")) },
        { "a preset written by hand", bytesOf (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ondrel_SETTINGS Mix=\"0.3\" WowFlutter=\"0.1\"/>\n")) },
        { "another product's root", bytesOf (juce::String ("<?xml version=\"1.0\"?>\r\n<Ondrel_X Drops=\"0.2\"/>")) },
        { "the CLAP host's global settings", bytesOf (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TERVALO_GLOBAL_SETTINGS TV-pn1=\"0\"/>\n")) },
        // News documents as the tests serve them, and as our server may write them.
        { "news with LF", bytesOf (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TERVALO_NEWS_ITEMS version=\"1.3.0\" cat=\"update notify\">\n  <note>ignored</note>\n</TERVALO_NEWS_ITEMS>\n")) },
        { "news with CRLF", bytesOf (juce::String ("<?xml version=\"1.0\"?>\r\n<TERVALO_NEWS_ITEMS version=\"1.2.10\" cat=\"update\"/>\r\n")) },
        { "news in other case", bytesOf (juce::String ("<tervalo_news_items version=\"2.0\" cat=\"NOTIFY\"/>\n")) },
        { "news with a long comment", bytesOf ("<TERVALO_NEWS_ITEMS version=\"1.3.0\" cat=\"update\"><!--" + std::string (70000, 'x') + "--></TERVALO_NEWS_ITEMS>") },
        { "news with children, texts, comments, CDATA and references", bytesOf (richNews) },
        { "news with children, as UTF-8 with its byte-order mark", withUtf8Mark (bytesOf (richNews)) },
        // Encodings JUCE reads: UTF-16 either way round, and Windows-1252 where the bytes are no UTF-8.
        { "settings in UTF-16, little-endian", testsupport::utf16Of (settingsWithNonAscii, false) },
        { "settings in UTF-16, big-endian", testsupport::utf16Of (settingsWithNonAscii, true) },
        { "news in UTF-16", testsupport::utf16Of (richNews, false) },
        { "settings in Windows-1252", bytesOf (std::string ("<?xml version=\"1.0\"?>\r\n<Ondrel_GLOBAL_SETTINGS Note=\"Gr\xf6\xdf\x65 \x80\"/>\r\n")) },
    };

    for (const auto& c : cases)
        expectSameElement (c.bytes, c.name);
}

TEST (OutsideXmlReadsAsJuce, WideAndDeepElementsBuildAndFreeWithoutRecursingPastTheBound)
{
    // The most children and the deepest nesting taken: built in one pass, freed without trouble.
    const auto numChildren = outsidexml::maxElements - 2; // children and their texts, and the root
    const auto wide = "<a>" + juce::String::repeatedString ("<b x=\"1\"/>text", numChildren / 2) + "</a>";
    const auto parsedWide = outsidexml::parse (wide, 16 << 20);
    ASSERT_TRUE (parsedWide) << parsedWide.refusal;
    EXPECT_EQ (parsedWide.element->getNumChildElements(), numChildren);
    EXPECT_EQ (parsedWide.element->getChildElement (numChildren - 1)->getText(), "text");

    const auto deep = juce::String::repeatedString ("<a x='1'>", outsidexml::maxDepth) + "text" + juce::String::repeatedString ("</a>", outsidexml::maxDepth);
    const auto parsedDeep = outsidexml::parse (deep, 1 << 16);
    ASSERT_TRUE (parsedDeep) << parsedDeep.refusal;
    auto* innermost = parsedDeep.element.get();
    for (int level = 1; level < outsidexml::maxDepth; ++level)
        innermost = innermost->getFirstChildElement();
    EXPECT_EQ (innermost->getAllSubText(), "text");
}

TEST (OutsideXmlReadsAsJuce, WhiteSpaceWrittenIntoAValueReadsAsXmlSaysAndEscapedWhiteSpaceStays)
{
    // JUCE's writer escapes tabs and line ends in values, so only a hand-edited file holds them
    // as they are; XML reads each as a space (a line end as one), where JUCE's reader kept them.
    const auto parsed = outsidexml::parse ("<a written=\"x\ty\r\nz\nw\" escaped=\"x&#9;y&#13;&#10;z&#10;w\"/>", 1 << 16);
    ASSERT_TRUE (parsed) << parsed.refusal;
    EXPECT_EQ (parsed.element->getStringAttribute ("written"), "x y z w");
    EXPECT_EQ (parsed.element->getStringAttribute ("escaped"), "x\ty\r\nz\nw");
}

TEST (OutsideXmlReadsAsJuce, RefusalsAreOneLineAndSayWhere)
{
    const auto parsed = outsidexml::parse ("<a>\r\n<b>\n</a>", 1 << 16);
    ASSERT_FALSE (parsed);
    EXPECT_EQ (parsed.refusal, "The text is not well-formed XML: mismatched tag at line 3, column 3.");

    EXPECT_EQ (outsidexml::parse ("<!DOCTYPE a><a/>", 1 << 16).refusal, "The text declares a document type or entities.");
    EXPECT_EQ (outsidexml::parse (juce::String::repeatedString ("<a>", 40), 1 << 16).refusal, "The text nests elements more than 32 deep.");
    EXPECT_EQ (outsidexml::parse ("<a/>", 3).refusal, "The text is larger than 3 bytes.");

    std::string distinctNames = "<a>";
    for (int i = 0; i < outsidexml::maxDistinctNames; ++i)
        distinctNames += "<n" + std::to_string (i) + "/>";
    EXPECT_EQ (outsidexml::parse (distinctNames + "</a>", 1 << 16).refusal, "The text uses more than 1024 different names.");
    EXPECT_EQ (outsidexml::parse ("<a>" + juce::String::repeatedString ("<b/>", outsidexml::maxElements) + "</a>", 1 << 16).refusal,
               "The text holds more than 4096 elements.");

    auto unmarked = testsupport::utf16Of ("<a/>", true);
    unmarked.removeSection (0, 2);
    EXPECT_EQ (outsidexml::parse (unmarked.getData(), unmarked.getSize(), 1 << 16).refusal,
               "The text looks like UTF-16 without a byte-order mark.");
}

//==============================================================================
namespace
{
std::string emptyElementsNamed (const std::string& prefix, int count)
{
    std::string elements;
    for (int i = 0; i < count; ++i)
        elements += "<" + prefix + std::to_string (i) + "/>";
    return elements;
}

/** True when JUCE's global string pool holds the name: taking it from the pool then makes
    nothing new. Only names that no other test uses say anything. */
bool pooled (const char* name)
{
    const testsupport::ScopedAllocationCount counting;
    testsupport::takeAllocationCount();
    const juce::Identifier identifier (name);
    return testsupport::takeAllocationCount() == 0;
}
} // namespace

TEST (OutsideXmlLimits, ARefusedTextLeavesNoneOfItsNamesInJucesStringPool)
{
    if (! testsupport::canProbeAllocations())
        GTEST_SKIP() << "the sanitizer's allocator leaves the allocation probe off";

    // Collected now, the pool will not drop unused names by itself for the next 30 seconds.
    juce::StringPool::getGlobalPool().garbageCollect();

    const auto kept = outsidexml::parse ("<poolKeptRoot poolKeptAttribute='1'/>", 1 << 16);
    ASSERT_TRUE (kept);
    EXPECT_TRUE (pooled ("poolKeptRoot")) << "the probe cannot see the pool";
    EXPECT_TRUE (pooled ("poolKeptAttribute")) << "the probe cannot see the pool";

    const struct
    {
        const char* name;
        std::string text;
        const char* firstName;
    } cases[] = {
        { "more names than the bound", "<poolR>" + emptyElementsNamed ("poolTooMany", outsidexml::maxDistinctNames) + "</poolR>", "poolTooMany0" },
        { "more elements than the bound",
          "<poolR>" + emptyElementsNamed ("poolWide", 10) + juce::String::repeatedString ("<b/>", outsidexml::maxElements).toStdString() + "</poolR>",
          "poolWide0" },
        { "cut short at its end", "<poolR>" + emptyElementsNamed ("poolCut", 10) + "</poolR", "poolCut0" },
        { "an attribute name, then a document type inside the element", "<poolR poolAttribute='1'><!DOCTYPE x></poolR>", "poolAttribute" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (outsidexml::parse (c.text.data(), c.text.size(), 1 << 20));
        EXPECT_FALSE (pooled (c.firstName));
    }
}

TEST (OutsideXmlLimits, MemoryRunningOutAnywhereInTheReadRefusesTheTextInOneLine)
{
    if (! testsupport::canProbeAllocations())
        GTEST_SKIP() << "the sanitizer's allocator leaves the allocation probe off";

    // Every kind of event expat hands over: elements, attributes, character data with a
    // reference, a CDATA section, an instruction and a comment; and once in UTF-16.
    const juce::String text = "<?xml version=\"1.0\"?><a x=\"1\" y='2'><b z=\"3\">text &amp; more<![CDATA[raw]]><?p i?><!-- c --></b><c/>tail</a>";
    const auto utf8 = bytesOf (text);

    for (const auto& bytes : { utf8, testsupport::utf16Of (text, false) })
    {
        const auto whole = outsidexml::parse (bytes.getData(), bytes.getSize(), 1 << 16);
        ASSERT_TRUE (whole) << whole.refusal;

        int refusals = 0;
        for (int allocationsBefore = 0;; ++allocationsBefore)
        {
            SCOPED_TRACE ("the allocation after " + std::to_string (allocationsBefore) + " fails");
            outsidexml::Parsed parsed;
            bool failed = false;
            try
            {
                const testsupport::ScopedAllocationFailure oneFails (allocationsBefore, 1);
                parsed = outsidexml::parse (bytes.getData(), bytes.getSize(), 1 << 16);
                failed = oneFails.hasRefused();
            }
            catch (const std::bad_alloc&)
            {
                FAIL() << "the failure came out of the reader as an exception";
            }

            if (! failed)
            {
                ASSERT_TRUE (parsed) << parsed.refusal;
                EXPECT_TRUE (parsed.element->isEquivalentTo (whole.element.get(), false));
                break;
            }
            EXPECT_EQ (parsed.refusal, "The text could not be read: out of memory.");
            ++refusals;
        }
        EXPECT_GT (refusals, 10) << "the failures hardly reached the reader";
    }
}

//==============================================================================
namespace
{
/** Fragments that matter to an XML reader: openers, closers, declarations, references, marks. */
const char* const mutationTokens[] = {
    "<", ">", "/>", "</", "&", ";", "\"", "'", "=", "<!--", "-->", "--", "<!-->", "<?", "?>", "<?>", "<![CDATA[", "]]>",
    "<!DOCTYPE Ondrel_SETTINGS [<!ENTITY a \"&a;&a;\">]>", "<!ENTITY v SYSTEM \"/dev/zero\">", "&a;", "&v;", "&amp;",
    "&#0;", "&#x41;", "&#xD800;", "&#1114112;", "<a>", "</a>", "<a/>", "\xef\xbb\xbf", "\xff\xfe", "\r\n", "\f", "\xc2\xa0",
    "\xc3", "\x80", " Mix=\"0.5\"", " Mix=\"0.7\"", "<Ondrel_SETTINGS>",
};

std::string mutated (std::string text, std::mt19937& random)
{
    const auto pick = [&random] (size_t count) { return std::uniform_int_distribution<size_t> (0, count - 1) (random); };
    const auto mutations = 1 + pick (4);

    for (size_t i = 0; i < mutations; ++i)
    {
        const auto at = text.empty() ? 0 : pick (text.size() + 1);
        switch (pick (5))
        {
            case 0: // a byte changed
                if (at < text.size())
                    text[at] = (char) pick (256);
                break;
            case 1: // a fragment put in
                text.insert (at, mutationTokens[pick (std::size (mutationTokens))]);
                break;
            case 2: // a stretch taken out
                if (at < text.size())
                    text.erase (at, 1 + pick (juce::jmin ((size_t) 64, text.size() - at)));
                break;
            case 3: // a stretch doubled, or repeated many times
            {
                if (at >= text.size())
                    break;
                const auto stretch = text.substr (at, 1 + pick (juce::jmin ((size_t) 32, text.size() - at)));
                const auto copies = pick (8) == 0 ? 1000 : 1;
                std::string repeated;
                for (size_t copy = 0; copy < copies; ++copy)
                    repeated += stretch;
                text.insert (at, repeated);
                break;
            }
            default: // cut short
                text.resize (at);
                break;
        }
    }
    return text;
}

/** The deepest nesting and the most attributes on one element, walked without recursion. */
std::pair<int, int> depthAndWidestAttributes (const juce::XmlElement& root)
{
    int deepest = 0, widest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };

    while (! pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        deepest = juce::jmax (deepest, depth);
        widest = juce::jmax (widest, element->getNumAttributes());
        for (auto* child : element->getChildIterator())
            pending.emplace_back (child, depth + 1);
    }
    return { deepest, widest };
}
} // namespace

TEST (OutsideXmlMutations, AMutatedStateIsTakenWithinTheBoundsOrRefusedInOneLineAndTheProcessorStaysSound)
{
    OndrelProcessor processor;
    testsupport::setParameter (processor.params.mix, 0.3f);
    processor.setPresetName ("C:\\Presets\\Warm & \"dusty\".tvp");
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto valid = textOfBlob (blob).toString().toStdString();

    std::mt19937 random (31);
    int taken = 0;

    for (int run = 0; run < 3000; ++run)
    {
        const auto text = mutated (valid, random);
        SCOPED_TRACE ("run " + std::to_string (run));

        const auto parsed = outsidexml::parse (text.data(), text.size(), 1 << 20);
        if (parsed)
        {
            ++taken;
            const auto [depth, attributes] = depthAndWidestAttributes (*parsed.element);
            EXPECT_LE (depth, outsidexml::maxDepth);
            EXPECT_LE (attributes, outsidexml::maxAttributes);

            // What JUCE writes of it reads again.
            const auto rewritten = outsidexml::parse (parsed.element->toString(), 16 << 20);
            EXPECT_TRUE (rewritten) << rewritten.refusal;
        }
        else
        {
            EXPECT_TRUE (parsed.refusal.isNotEmpty());
            EXPECT_FALSE (parsed.refusal.containsAnyOf ("\r\n")) << parsed.refusal;
        }

        const auto mutatedBlob = testsupport::binaryStateOf (bytesOf (text));
        processor.setStateInformation (mutatedBlob.getData(), (int) mutatedBlob.getSize());
        EXPECT_FALSE (processor.isSuspended());
        for (auto* parameter : processor.getParameters())
        {
            const auto value = parameter->getValue();
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << parameter->getName (50) << " " << value;
        }
    }

    // The mutations leave a fair share whole, so the taking side is exercised as well.
    EXPECT_GT (taken, 100);
}
