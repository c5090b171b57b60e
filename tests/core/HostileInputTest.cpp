// Outside XML (states, presets, settings files, pastes, news) and files in odd places: every
// route reads a text with the one parser, takes it only when it is one whole element without
// declarations, reads only regular files, and a refused input changes nothing.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string_view>

#include "core/OndrelProcessor.h"
#include "core/platform/OutsideXml.h"
#include "core/platform/SettingsStore.h"
#include "news/NewsDocument.h"
#include "news/NewsDownload.h"
#include "news/PluginNotifications.h"
#include "support/HostileInput.h"
#include "support/LoopbackHttpServer.h"
#include "support/NewsFixtures.h"
#include "support/ProcessorFixture.h"
#include "support/TestEnvironment.h"

namespace
{
juce::File scratchFolder()
{
    auto folder = testsupport::homeFolder().getChildFile ("hostile-input");
    folder.createDirectory();
    return folder;
}

void writeBytes (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::File settingsFile (const char* name) { return testsupport::makerFolder().getChildFile ("Settings").getChildFile (name); }

bool hasDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }
} // namespace

//==============================================================================
TEST (OutsideXml, TakesEveryTextThePlugInWrites)
{
    OndrelProcessor processor;
    // The name holds backslashes, angle brackets, an ampersand and double quotes, so the written
    // XML must carry escapes inside an attribute value.
    processor.setPresetName ("C:\\Presets\\<Odd> & \"quoted\".tvp");
    const auto element = processor.createStateXml();

    // The clipboard's and a preset file's text: declaration, wrapped lines, CR LF.
    const auto asText = outsidexml::parse (element.toString(), 1 << 20);
    // ASSERT stops the test before `element` is dereferenced on a refusal, and the streamed
    // refusal text names the parser's reason.
    ASSERT_TRUE (asText) << asText.refusal;
    // The false argument makes attribute order count, so each parse must keep the attributes in
    // the order the processor wrote them.
    EXPECT_TRUE (asText.element->isEquivalentTo (&element, false));

    const auto presetFile = scratchFolder().getChildFile ("Written.tvp");
    // savePresetFile reports success as an empty string, so any text here is an error message.
    ASSERT_EQ (processor.savePresetFile (presetFile), "");
    // 1 << 20 is a cap of 1,048,576 bytes, far above this small state.
    const auto fromFile = outsidexml::parseFile (presetFile, 1 << 20);
    ASSERT_TRUE (fromFile) << fromFile.refusal;
    EXPECT_TRUE (fromFile.element->isEquivalentTo (&element, false));

    // The host's blob, with the preset and lock texts.
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    // The host blob from getStateInformation must be taken whole, and its Preset attribute must
    // give back the processor's preset name.
    const auto fromBlob = outsidexml::parseBinaryState (blob.getData(), blob.getSize(), 1 << 20);
    ASSERT_TRUE (fromBlob) << fromBlob.refusal;
    EXPECT_EQ (fromBlob.element->getStringAttribute ("Preset"), processor.getPresetName());

    // A settings file as the store writes it.
    SettingsStore store;
    // 1.25 is exact in binary, so comparing the reread double with EXPECT_EQ cannot fail on
    // rounding.
    store.setProductDouble ("GuiScaling", 1.25);
    ASSERT_TRUE (store.saveProduct());
    // Settings use a lower cap of 1 << 16, 65,536 bytes.
    const auto settings = outsidexml::parseFile (juce::File (store.getProductFile()), 1 << 16);
    ASSERT_TRUE (settings) << settings.refusal;
    EXPECT_EQ (settings.element->getDoubleAttribute ("GuiScaling"), 1.25);
}

TEST (OutsideXml, WellFormedTextsAreTaken)
{
    // Builds depth opening tags and then depth closing tags, e.g. depth 2 gives "<a><a></a></a>",
    // so depth counts nested elements.
    const auto nested = [] (int depth) { return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth); };

    // Each case pairs a label for failure messages with a text that must be taken.
    const struct
    {
        const char* name;
        juce::String text;
    } cases[] = {
        { "one empty element", "<a/>" },
        { "a byte-order mark and white space around", juce::String::fromUTF8 ("\xef\xbb\xbf \r\n<a/>\r\n\r\n") },
        { "comments and processing instructions around", "<?xml version=\"1.0\"?><!-- before --><?pi x?><a/><!-- after -->\n" },
        { "children, text, predefined entities, numbers and CDATA",
          "<a b='1' c=\"&lt;&amp;&quot;&apos;&gt;\"><b>x &amp; y &#65;&#x42;</b><![CDATA[<raw> & ]]><!-- c --><?p?><c\n/></a >" },
        { "nesting at the depth bound", nested (outsidexml::maxDepth) },
    };

    for (const auto& c : cases)
    {
        // Every text gets a 64 KiB cap; the label and the refusal reason are streamed so a failure
        // names its case.
        const auto parsed = outsidexml::parse (c.text, 1 << 16);
        EXPECT_TRUE (parsed) << c.name << ": " << parsed.refusal;
    }

    // UTF-16 with its byte-order mark, as an editor may save a settings file.
    const auto text = juce::String::fromUTF8 ("<a b=\"\xc3\xa9\"/>");
    // JUCE writes shorts little-endian, so the stream holds the mark 0xfeff and then each
    // character as one 16-bit unit; the accented character fits in one unit, so no surrogate pair
    // is needed.
    juce::MemoryOutputStream utf16;
    utf16.writeShort ((short) 0xfeff);
    for (auto character : text)
        utf16.writeShort ((short) character);
    // The byte overload must see the mark and decode UTF-16, so the attribute comes back as the
    // same single accented character.
    const auto parsed = outsidexml::parse (utf16.getData(), utf16.getDataSize(), 1 << 16);
    ASSERT_TRUE (parsed) << parsed.refusal;
    EXPECT_EQ (parsed.element->getStringAttribute ("b"), juce::String::fromUTF8 ("\xc3\xa9"));
}

TEST (OutsideXml, TextsThatAreNotOneWholeElementAreRefused)
{
    const auto nested = [] (int depth) { return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth); };

    // Each case is a text that is not exactly one whole element: nothing at all, an extra part
    // before or after, a declaration, a malformed part, or nesting past the bound.
    const struct
    {
        const char* name;
        juce::String text;
    } cases[] = {
        { "empty", "" },
        { "white space only", " \r\n" },
        { "text only", "just text" },
        { "a comment only", "<!-- nothing -->" },
        { "an unterminated comment before the element", "<!-- <a/>" },
        { "a document type without entities", "<!DOCTYPE a><a/>" },
        { "a document type in lower case", "<!doctype a><a/>" },
        { "an entity declaration inside the element", "<a><!ENTITY x \"y\"></a>" },
        { "an end tag that closes another element", "<a><b></a></b>" },
        { "an attribute without a value", "<a b/>" },
        { "an attribute without quotes", "<a b=1/>" },
        { "a '<' inside a value", "<a b=\"<\"/>" },
        { "a character number too long", "<a>&#x1234567;</a>" },
        { "a character number without digits", "<a>&#;</a>" },
        { "text after the element", "<a/>tail" },
        { "nesting one beyond the depth bound", nested (outsidexml::maxDepth + 1) },
        { "a tag without a name", "< a/>" },
        { "an unterminated CDATA section", "<a><![CDATA[x</a>" },
        { "a CDATA section before the element", "<![CDATA[x]]><a/>" },
        { "a CDATA section after the element", "<a/><![CDATA[x]]>" },
        { "a declaration after the element", "<a/><!ENTITY x \"y\">" },
        { "an unterminated comment inside the element", "<a><!-- x</a>" },
        { "an unterminated processing instruction before the element", "<?xml version=\"1.0\"<a/>" },
        { "an unterminated processing instruction inside the element", "<a><?p x</a>" },
    };

    // A refused result converts to false; the case label is streamed so a failure says which text
    // got through.
    for (const auto& c : cases)
        EXPECT_FALSE (outsidexml::parse (c.text, 1 << 16)) << c.name;

    // The cap counts bytes and includes its bound: "<abc/>" is 6 bytes, taken at cap 6 and refused
    // at cap 5.
    EXPECT_TRUE (outsidexml::parse ("<abc/>", 6));
    EXPECT_FALSE (outsidexml::parse ("<abc/>", 5)) << "a byte over the cap";
}

TEST (OutsideXml, BinaryStatesMustHoldTheirWholeText)
{
    // The wrapped text ends in a zero byte; the two shorter lengths below first drop only that
    // zero, then cut into the text itself.
    const auto good = testsupport::binaryStateOf ("<Ondrel_SETTINGS Mix=\"0.5\"/>");
    EXPECT_TRUE (outsidexml::parseBinaryState (good.getData(), good.getSize(), 1 << 16));
    EXPECT_TRUE (outsidexml::parseBinaryState (good.getData(), good.getSize() - 1, 1 << 16)) << "the zero behind the text";
    EXPECT_FALSE (outsidexml::parseBinaryState (good.getData(), good.getSize() - 2, 1 << 16)) << "a length beyond the data";
    EXPECT_FALSE (outsidexml::parseBinaryState (good.getData(), 8, 1 << 16));
    // A null pointer with zero size must be refused, not read.
    EXPECT_FALSE (outsidexml::parseBinaryState (nullptr, 0, 1 << 16));

    auto foreign = good;
    // Flipping the lowest bit of the first byte leaves the text intact but changes the magic
    // number.
    static_cast<char*> (foreign.getData())[0] ^= 1;
    EXPECT_FALSE (outsidexml::parseBinaryState (foreign.getData(), foreign.getSize(), 1 << 16)) << "another magic number";
}

TEST (OutsideXml, OnlyRegularFilesAreReadAndNeverPastTheCap)
{
    const auto folder = scratchFolder();
    const auto file = folder.getChildFile ("small.xml");
    writeBytes (file, "<a/>");

    // The file holds 4 bytes, so a cap of 4 takes it and a cap of 3 refuses it before parsing.
    EXPECT_TRUE (outsidexml::parseFile (file, 4));
    EXPECT_FALSE (outsidexml::parseFile (file, 3));
    // A folder and a path that does not exist are both refused.
    EXPECT_FALSE (outsidexml::parseFile (folder, 1 << 16)) << "a folder";
    EXPECT_FALSE (outsidexml::parseFile (folder.getChildFile ("missing.xml"), 1 << 16));

    // GTEST_SKIP returns from the test, so the regular-file checks above have already run wherever
    // FIFOs cannot be made.
    if (const auto reason = testsupport::whyFifosCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;
#if ! JUCE_WINDOWS
    // A device that never ends, and a FIFO that would wait for a writer forever.
    const auto device = folder.getChildFile ("zero.xml");
    // The old entry is removed so the link can be made; a device that yields zeros without end can
    // only be stopped by a check on the file's kind or by the cap.
    device.deleteFile();
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));
    EXPECT_FALSE (outsidexml::parseFile (device, 1 << 16));

    // The watchdog counts readers of the FIFO, so zero readers after parseFile shows that the
    // route refused it without opening it, rather than opening it and blocking for a writer.
    const testsupport::WatchedFifo fifo (folder.getChildFile ("fifo.xml"));
    ASSERT_TRUE (fifo.isMade());
    EXPECT_FALSE (outsidexml::parseFile (folder.getChildFile ("fifo.xml"), 1 << 16));
    EXPECT_EQ (fifo.readersSeen(), 0);
#endif
}

TEST (OutsideXml, TheFifoWatchdogSeesEveryReader)
{
    // The checks above count on the watchdog: a route that opened the FIFO and closed it at once
    // must be seen however short its open, and a reader that waits for a writer is let go.
    if (const auto reason = testsupport::whyFifosCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;
#if ! JUCE_WINDOWS
    const auto place = scratchFolder().getChildFile ("watched.fifo");
    const auto fifoPath = place.getFullPathName().toStdString();
    // Polls once a millisecond, up to 5000 times (about five seconds), until the count reaches
    // readers; it then returns the count, so a late watchdog is still counted and a miss ends the
    // wait.
    const auto seenWithin = [] (const testsupport::WatchedFifo& fifo, int readers)
    {
        for (int tries = 0; tries < 5000 && fifo.readersSeen() < readers; ++tries)
            juce::Thread::sleep (1);
        return fifo.readersSeen();
    };

    // Twenty rounds, each with a fresh FIFO, so a watchdog that only sometimes misses a brief open
    // still fails the test.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (testing::Message() << "round " << round);
        const testsupport::WatchedFifo fifo (place);
        ASSERT_TRUE (fifo.isMade());
        EXPECT_EQ (fifo.readersSeen(), 0);

        // With O_NONBLOCK a read-only open returns at once without a writer, and the immediate
        // close makes the shortest open the watchdog must still count.
        const int brief = ::open (fifoPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE (brief, 0);
        ::close (brief);
        ASSERT_EQ (seenWithin (fifo, 1), 1) << "an open and close at once";
    }

    const testsupport::WatchedFifo fifo (place, "<x/>");
    ASSERT_TRUE (fifo.isMade());
    const int waiting = ::open (fifoPath.c_str(), O_RDONLY | O_CLOEXEC); // returns once a writer came
    ASSERT_GE (waiting, 0);
    char fed[8] {};
    // Exactly the 4 bytes of "<x/>" arrive; the 8 zeroed bytes of fed keep them terminated for
    // EXPECT_STREQ.
    EXPECT_EQ (::read (waiting, fed, sizeof (fed)), 4);
    EXPECT_STREQ (fed, "<x/>");
    ::close (waiting);
    EXPECT_EQ (seenWithin (fifo, 1), 1);
#endif
}

//==============================================================================
namespace
{
/** One way for outside XML into the plug-in, how to tell that it changed nothing, and how to
    tell that it took a text whole. */
struct Route
{
    // Label used in the trace for each text.
    const char* name;
    // Root tag that the hostile texts are built with for this route.
    const char* tag;
    // Attribute that a taken text sets to value.
    const char* attribute;
    const char* value; // what the attribute sets when the route takes a text
    size_t maxBytes;   // the route's cap: a larger text is refused whatever it holds
    // Puts the plug-in into a known state before each text, so expectUnchanged has something to
    // compare with.
    std::function<void()> prepare;
    // Feeds one text in by this route's own path: a blob, a file, the clipboard or a download.
    std::function<void (const testsupport::HostileText&)> deliver;
    std::function<void()> expectUnchanged;
    std::function<void()> expectTaken;
    std::function<bool (const testsupport::HostileText&)> cannotCarry = {}; // texts the route never sees as they are
    std::function<bool (const juce::MemoryBlock&)> refusesUnread = {};    // a check ahead of the parser
};

// The clipboard holds strings: no NUL byte, nothing but UTF-8.
bool isNoString (const testsupport::HostileText& hostile) { return ! hostile.isText(); }

// A download is decoded as JUCE decodes bytes, which drops a UTF-8 byte-order mark: the texts
// about marks belong to the routes that read bytes.
bool isNoStringOrHasAMark (const testsupport::HostileText& hostile)
{
    // 0xfeff is the byte-order mark character; a text that begins with it, or is not a string at
    // all, is skipped by the download route.
    return ! hostile.isText() || hostile.text().startsWithChar ((juce::juce_wchar) 0xfeff);
}

// Looks for the literal tag prefix only in the first 4096 bytes and returns true when it is
// absent; a preset text whose root tag comes after 5000 bytes of comments therefore counts as
// refused unread.
bool presetMarkerIsMissing (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto scanned = juce::jmin (bytes.getSize(), (size_t) 4096);
    return std::string_view (data, scanned).find ("<Ondrel_") == std::string_view::npos;
}

/** One news pass against a loopback server that answers with these bytes; the cache is gone
    before it, so only this answer can make an entry. */
juce::Array<kestrin::NotificationItem> entriesAfterDownloading (const juce::MemoryBlock& bytes)
{
    testsupport::newsCacheFile().deleteFile();
    // The bytes are copied with an explicit length, so NUL bytes and invalid UTF-8 survive into
    // the answer unchanged.
    const std::string body (static_cast<const char*> (bytes.getData()), bytes.getSize());
    // The handler keeps a reference to body; body is declared before the server, so it is
    // destroyed after the server and outlives every answer.
    testsupport::LoopbackHttpServer server ([&] (const juce::String&) { return testsupport::LoopbackHttpServer::ok (body); });

    const testsupport::NewsSwitch newsOn (true);
    kestrin::PluginNotifications news ("ondrl", testsupport::loopbackNewsOptions (server.getPort()));
    // checkAndStart runs the pass on a thread; the loop polls every 10 ms up to 6000 times (about
    // a minute), and the EXPECT flags a thread that is still running.
    news.checkAndStart();
    for (int i = 0; i < 6000 && news.isThreadRunning(); ++i)
        juce::Thread::sleep (10);
    EXPECT_FALSE (news.isThreadRunning());
    return news.getEntries();
}
} // namespace

TEST (HostileTexts, EveryRouteRefusesOrTakesEachTextAsItsTableSays)
{
    const auto folder = scratchFolder();
    const auto secretFile = folder.getChildFile ("secret.txt");
    const auto fifoPath = folder.getChildFile ("secret.fifo");
#if ! JUCE_WINDOWS
    // The FIFO's path is handed to the hostile texts; it would feed "0.777" to a reader, and the
    // last check demands that it never had one.
    const testsupport::WatchedFifo fifo (fifoPath, "0.777");
    ASSERT_TRUE (fifo.isMade());
#endif

    // One processor is shared by all routes; each route's prepare resets the parts that the route
    // checks before every text.
    OndrelProcessor processor;
    const auto presetFile = folder.getChildFile ("Hostile.tvp");
    juce::String presetError;
    juce::Array<kestrin::NotificationItem> downloaded;
    // The entry title expected from a text whose version attribute is 9.9.
    const auto newerVersionTitle = "New Version Available: v.9.9";

    // The state's routes take its tag in any letter case.
    const auto hostStateRoute = [&] (const char* name, const char* tag) {
        // The state route wraps the text as a binary state; a taken text sets Mix to 0.123 and
        // clears the preset name, while a refused one keeps mix 0.3, the name "kept" and the lock
        // text, and isSuspended stays false both ways.
        return Route { name, tag, "Mix", "0.123", 1 << 20,
          [&] {
              testsupport::setParameter (processor.params.mix, 0.3f);
              processor.setPresetName ("kept");
              processor.setLocks ({ "Drops" }, "Drops");
          },
          [&] (const testsupport::HostileText& hostile) {
              const auto blob = testsupport::binaryStateOf (hostile.bytes);
              processor.setStateInformation (blob.getData(), (int) blob.getSize());
          },
          [&] {
              EXPECT_NEAR (processor.params.mix->getValue(), 0.3f, 1.0e-6f);
              EXPECT_EQ (processor.getPresetName(), "kept");
              EXPECT_EQ (processor.getLockText(), "Drops");
              EXPECT_FALSE (processor.isSuspended());
          },
          [&] {
              EXPECT_NEAR (processor.params.mix->getValue(), 0.123f, 1.0e-6f);
              EXPECT_EQ (processor.getPresetName(), "");
              EXPECT_FALSE (processor.isSuspended());
          } };
    };
    const auto presetFileRoute = [&] (const char* name, const char* tag) {
        // The preset route writes the raw bytes to a file and loads it; loadPresetFile returns an
        // empty text on success, and a taken preset takes the file's full path as its name.
        return Route { name, tag, "Drops", "0.123", 1 << 20,
          [&] {
              testsupport::setParameter (processor.params.drops, 0.3f);
              processor.setPresetName ("kept");
              processor.setLocks ({}, {});
          },
          [&] (const testsupport::HostileText& hostile) {
              presetFile.getParentDirectory().createDirectory();
              ASSERT_TRUE (presetFile.replaceWithData (hostile.bytes.getData(), hostile.bytes.getSize()));
              presetError = processor.loadPresetFile (presetFile);
          },
          [&] {
              EXPECT_NE (presetError, "");
              EXPECT_NEAR (processor.params.drops->getValue(), 0.3f, 1.0e-6f);
              EXPECT_EQ (processor.getPresetName(), "kept");
          },
          [&] {
              EXPECT_EQ (presetError, "");
              EXPECT_NEAR (processor.params.drops->getValue(), 0.123f, 1.0e-6f);
              EXPECT_EQ (processor.getPresetName(), presetFile.getFullPathName());
          },
          {}, presetMarkerIsMissing };
    };
    const auto clipboardRoute = [&] (const char* name, const char* tag) {
        // The clipboard carries only strings, so texts that are not strings are skipped through
        // isNoString rather than counted as refusals.
        return Route { name, tag, "Mix", "0.123", 1 << 20,
          [&] { testsupport::setParameter (processor.params.mix, 0.3f); },
          [&] (const testsupport::HostileText& hostile) {
              juce::SystemClipboard::copyTextToClipboard (hostile.text());
              processor.pasteStateFromClipboard();
          },
          [&] { EXPECT_NEAR (processor.params.mix->getValue(), 0.3f, 1.0e-6f); },
          [&] { EXPECT_NEAR (processor.params.mix->getValue(), 0.123f, 1.0e-6f); },
          isNoString };
    };

    const Route routes[] = {
        hostStateRoute ("host state", "Ondrel_SETTINGS"),
        hostStateRoute ("host state, tag in other letter case", "ONDREL_settings"),
        presetFileRoute ("preset file", "Ondrel_SETTINGS"),
        // A preset file must hold "<Ondrel_" as it is before it is read at all.
        presetFileRoute ("preset file, tag in other letter case", "Ondrel_Settings"),
        clipboardRoute ("clipboard", "Ondrel_SETTINGS"),
        clipboardRoute ("clipboard, tag in other letter case", "ondrel_settings"),
        { "global settings file", "TERVALO_GLOBAL_SETTINGS", "TV-AccelerateGUI", "1", 256 * 1024, [] {},
          [] (const testsupport::HostileText& hostile) { ASSERT_TRUE (settingsFile ("Tervalo.tvs").replaceWithData (hostile.bytes.getData(), hostile.bytes.getSize())); },
          [] {
              SettingsStore store;
              // A refused global file must load as an element with no attributes, so the flag
              // keeps its default of false.
              EXPECT_EQ (store.loadGlobal()->getNumAttributes(), 0);
              EXPECT_FALSE (store.getGlobalBool ("TV-AccelerateGUI", false));
          },
          [] { EXPECT_TRUE (SettingsStore().getGlobalBool ("TV-AccelerateGUI", false)); } },
        { "product settings file", "Ondrel_GLOBAL_SETTINGS", "GuiScaling", "0.75", 256 * 1024, [] {},
          [] (const testsupport::HostileText& hostile) { ASSERT_TRUE (settingsFile ("Ondrel.tvs").replaceWithData (hostile.bytes.getData(), hostile.bytes.getSize())); },
          [] {
              SettingsStore store;
              // A refused product file also loads with no attributes, and GuiScaling falls back to
              // the default 1.0 given here.
              EXPECT_EQ (store.loadProduct()->getNumAttributes(), 0);
              EXPECT_EQ (store.getProductDouble ("GuiScaling", 1.0), 1.0);
          },
          [] { EXPECT_EQ (SettingsStore().getProductDouble ("GuiScaling", 1.0), 0.75); } },
        { "news cache", "TERVALO_NEWS_ITEMS", "version", "9.9", kestrin::newsdocument::maxBytes, [] {},
          [] (const testsupport::HostileText& hostile) {
              testsupport::newsCacheFile().getParentDirectory().createDirectory();
              ASSERT_TRUE (testsupport::newsCacheFile().replaceWithData (hostile.bytes.getData(), hostile.bytes.getSize()));
          },
          [] {
              // The refused port means no download can add entries, so only parseNewsFile reading
              // the cache can produce one.
              kestrin::PluginNotifications news ("ondrl", testsupport::loopbackNewsOptions (testsupport::LoopbackHttpServer::refusedPort()));
              news.parseNewsFile();
              EXPECT_EQ (news.getNumEntries(), 0);
              EXPECT_EQ (news.getUnread(), 0);
          },
          [&] {
              kestrin::PluginNotifications news ("ondrl", testsupport::loopbackNewsOptions (testsupport::LoopbackHttpServer::refusedPort()));
              news.parseNewsFile();
              // A taken cache gives exactly one entry, and its title reports version 9.9 as newer.
              ASSERT_EQ (news.getNumEntries(), 1);
              EXPECT_EQ (news.getEntries()[0].title, newerVersionTitle);
          } },
        // The download's own cap on an answer is lower than the cache's.
        { "news download", "TERVALO_NEWS_ITEMS", "version", "9.9", kestrin::NewsDownload::maxResponseBytes, [] {},
          [&] (const testsupport::HostileText& hostile) { downloaded = entriesAfterDownloading (hostile.bytes); },
          [&] {
              // A refused answer gives no entries and leaves no cache file, since
              // entriesAfterDownloading deleted the cache before the pass.
              EXPECT_TRUE (downloaded.isEmpty());
              EXPECT_FALSE (testsupport::newsCacheFile().exists()) << "a refused answer replaced the cache";
          },
          [&] {
              ASSERT_EQ (downloaded.size(), 1);
              EXPECT_EQ (downloaded[0].title, newerVersionTitle);
          },
          isNoStringOrHasAMark },
    };

    for (const auto& route : routes)
    {
        if (juce::String (route.name).startsWith ("clipboard") && ! hasDisplay())
            continue; // the system clipboard needs a display

        // The secret file is rewritten with this route's value before its texts, so a text that
        // pulled its value from the file would show as taken where its table row says refused.
        writeBytes (secretFile, route.value);
        for (const auto& hostile : testsupport::hostileTexts (route.tag, route.attribute, route.value, secretFile, fifoPath))
        {
            // Texts this route cannot carry as they are are skipped, not counted as refusals.
            if (route.cannotCarry && route.cannotCarry (hostile))
                continue;

            // A text is expected to be taken only when its row says so, it fits this route's cap,
            // and no check ahead of the parser refuses it; e.g. a 300 KiB text marked taken is
            // refused by a settings route (256 KiB cap) but taken by the host state route (1 MiB).
            const auto expectTaken = hostile.taken && hostile.bytes.getSize() <= route.maxBytes
                                     && ! (route.refusesUnread && route.refusesUnread (hostile.bytes));
            SCOPED_TRACE (juce::String (route.name) + ": " + hostile.name + (expectTaken ? " (taken)" : " (refused)"));
            // prepare must run before every text, because the previous text may have changed the
            // processor or a file.
            route.prepare();
            route.deliver (hostile);
            expectTaken ? route.expectTaken() : route.expectUnchanged();
        }
    }

#if ! JUCE_WINDOWS
    // Across all routes and texts, nothing may have opened the FIFO.
    EXPECT_EQ (fifo.readersSeen(), 0) << "a text made the plug-in open the FIFO its entity names";
#endif
}

//==============================================================================
TEST (HostileFiles, AFifoOrDeviceInPlaceOfAFileReadAtConstructionIsNeitherOpenedNorWaitedFor)
{
    if (const auto reason = testsupport::whyFifosCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;
#if ! JUCE_WINDOWS
    // These are the four files read when the news object, the settings store and the processor are
    // built.
    const juce::File initPreset (SettingsStore().getPresetsFolder() + "/Init.tvp");
    const juce::File productSettings = settingsFile ("Ondrel.tvs");
    const juce::File globalSettings = settingsFile ("Tervalo.tvs");
    const auto newsCache = testsupport::newsCacheFile();

    // The first round puts a FIFO in each place and the second a link to /dev/zero; either way,
    // construction must neither block nor read.
    for (const bool asDevice : { false, true })
    {
        SCOPED_TRACE (asDevice ? "a link to /dev/zero" : "a FIFO");
        std::vector<std::unique_ptr<testsupport::WatchedFifo>> fifos;
        for (const auto& place : { initPreset, productSettings, globalSettings, newsCache })
        {
            if (asDevice)
            {
                // Whatever stands there from an earlier round is removed so the link can be made.
                place.deleteFile();
                ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (place, true));
            }
            else
            {
                // Each FIFO would hand a reader a state with Mix 0.1, so a read would show in the
                // mix check below as well as in the count.
                fifos.push_back (std::make_unique<testsupport::WatchedFifo> (place, "<Ondrel_SETTINGS Mix=\"0.1\"/>"));
                ASSERT_TRUE (fifos.back()->isMade());
            }
        }

        // The global file would switch the news off; in its place they are on (the default),
        // so only the news object, which can talk to a loopback port, is built with it.
        {
            // The news object lives only in this block, so it is gone before the settings and the
            // processor are checked.
            kestrin::PluginNotifications news ("ondrl", testsupport::loopbackNewsOptions (testsupport::LoopbackHttpServer::refusedPort()));
            news.checkAndStart();
            EXPECT_EQ (news.getNumEntries(), 0);
        }
        // A global file that cannot be read counts as empty, so the flag keeps its default of
        // false.
        EXPECT_FALSE (SettingsStore().getGlobalBool ("TV-AccelerateGUI", false));

        // News is off while the processor is built, so it starts no download of its own.
        testsupport::NewsSwitch newsOff (false);
        {
            OndrelProcessor processor;
            // A scale of 1.0 and a mix of 1.0 are the defaults, showing that neither the product
            // file nor the init preset was read.
            EXPECT_EQ (processor.getUiScale(), 1.0);
            EXPECT_EQ (processor.params.mix->getValue(), 1.0f) << "the init preset was not read";
            EXPECT_TRUE (processor.saveGuiSettings()) << "a save replaces what stands in the file's place";
        }
        // After the save, a regular file stands in the product file's place, not the link.
        EXPECT_TRUE (productSettings.existsAsFile() && ! productSettings.isSymbolicLink());

        // In the FIFO round, no FIFO may have had a reader; in the link round the list is empty.
        for (const auto& fifo : fifos)
            EXPECT_EQ (fifo->readersSeen(), 0);
    }
#endif
}
