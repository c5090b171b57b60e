/*
 * Runs PluginNotifications against a scripted loopback HTTP server and a news cache on disk. It
 * checks what each pass leaves behind: the cache file, the status text, the entries and the unread
 * flag. Each test writes a known cache, starts a check and waits for the news thread while reading
 * from it as the editor does. The beforeStep hook in the options can hold the thread before a
 * chosen Step, so that destroying the object can be timed while a pass is stuck. An injected clock
 * and the news switch decide whether the cache is parsed at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "news/PluginNotifications.h"
#include "support/HostileInput.h"
#include "support/LoopbackHttpServer.h"
#include "support/NewsFixtures.h"

using kestrin::NewsDownload;
using kestrin::PluginNotifications;
using testsupport::LoopbackHttpServer;

namespace
{
// A good cache from an earlier check: a failed download must leave it exactly as it is.
const juce::String oldCache = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                              "<TERVALO_NEWS_ITEMS version=\"1.2.9\" cat=\"update\"/>\r\n";
// The title of the old cache's single entry; each failing case expects exactly this entry to
// remain.
const juce::String oldTitle = "New Version Available: v.1.2.9";

// Two forms of one document. A body with LF line ends is expected back in the cache with CRLF and
// otherwise byte for byte the same.
const std::string newsWithLf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<TERVALO_NEWS_ITEMS version=\"1.3.0\" cat=\"update notify\">\n"
                               "  <note>ignored</note>\n"
                               "</TERVALO_NEWS_ITEMS>\n";
const std::string newsWithLfAsCrLf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                     "<TERVALO_NEWS_ITEMS version=\"1.3.0\" cat=\"update notify\">\r\n"
                                     "  <note>ignored</note>\r\n"
                                     "</TERVALO_NEWS_ITEMS>\r\n";
// cat "update" without notify gives an entry but does not set the unread flag.
const std::string newsWithCrLf = "<?xml version=\"1.0\"?>\r\n<TERVALO_NEWS_ITEMS version=\"1.2.10\" cat=\"update\"/>\r\n";
// A lower-case root tag still makes a news document, but upper-case "NOTIFY" does not set the
// unread flag.
const std::string newsInOtherCase = "<tervalo_news_items version=\"2.0\" cat=\"NOTIFY\"/>\n";
const std::string newsInOtherCaseAsCrLf = "<tervalo_news_items version=\"2.0\" cat=\"NOTIFY\"/>\r\n";

// 70000 bytes inside a comment make the body large enough to be refused as too large, while it
// stays a well-formed news document; size is the only reason to reject it.
std::string oversizedNews()
{
    return "<TERVALO_NEWS_ITEMS version=\"1.3.0\" cat=\"update\"><!--" + std::string (70000, 'x') + "--></TERVALO_NEWS_ITEMS>";
}

const juce::String notAllowedText = "The news server sent us to an address that is not allowed.";
const juce::String notNewsText = "The news server's answer is not a news document.";
const juce::String tooLargeText = "The news server's answer was too large.";
const juce::String incompleteText = "The news server's answer was incomplete.";

// One row of the scripted table: the server's answer for each requested path (given the server's
// port) and what the pass must leave behind.
struct DownloadCase
{
    const char* name;
    std::function<LoopbackHttpServer::Answer (const juce::String& path, int port)> answer;
    juce::StringArray expectedPaths;
    std::string expectedCache; // empty: the old cache stays
    juce::String expectedStatus;
    juce::StringArray expectedTitles;
    int expectedUnread;
};

// The lambdas take the port so redirect answers can point back at the same server.
std::vector<DownloadCase> downloadCases()
{
    using S = LoopbackHttpServer;
    const juce::StringArray onePath { "/news/ondrl.tvn" };
    const juce::StringArray oldEntry { oldTitle };

    // On success the status is empty and the new body is stored. On each failure the old cache
    // stays on disk and its entry is still listed, with unread 0. The status is then the body text
    // for a 200 carrying an error, the status number for a 404, or a fixed message. Endless
    // redirects expect six requests: the first plus five followed redirects, after which the sixth
    // redirect answer ends the pass.
    return {
        { "200 with LF line ends is stored with CRLF", [] (auto&, int) { return S::ok (newsWithLf); },
          onePath, newsWithLfAsCrLf, "", { "New Version Available: v.1.3.0" }, 1 },
        { "200 with CRLF line ends is stored unchanged", [] (auto&, int) { return S::ok (newsWithCrLf); },
          onePath, newsWithCrLf, "", { "New Version Available: v.1.2.10" }, 0 },
        { "root tag in other case is a news document; keyword in other case is not unread",
          [] (auto&, int) { return S::ok (newsInOtherCase); },
          onePath, newsInOtherCaseAsCrLf, "", { "New Version Available: v.2.0" }, 0 },
        { "404 with Error 404", [] (auto&, int) { return S::reply (404, "Error 404"); },
          onePath, {}, "The news server answered with status 404.", oldEntry, 0 },
        { "200 whose text is Error 404", [] (auto&, int) { return S::ok ("Error 404"); },
          onePath, {}, "Error 404", oldEntry, 0 },
        { "200 with error inside a news document", [] (auto&, int) { return S::ok ("<TERVALO_NEWS_ITEMS version=\"1.3.0\" cat=\"ERROR\"/>"); },
          onePath, {}, "<TERVALO_NEWS_ITEMS version=\"1.3.0\" cat=\"ERROR\"/>", oldEntry, 0 },
        { "malformed XML", [] (auto&, int) { return S::ok ("<TERVALO_NEWS_ITEMS version=\"1.3.0\""); },
          onePath, {}, notNewsText, oldEntry, 0 },
        { "wrong root", [] (auto&, int) { return S::ok ("<OTHER_NEWS_ITEMS_X version=\"1.3.0\"/>"); },
          onePath, {}, notNewsText, oldEntry, 0 },
        { "DOCTYPE with an entity",
          [] (auto&, int) { return S::ok ("<?xml version=\"1.0\"?>\n<!DOCTYPE TERVALO_NEWS_ITEMS [<!ENTITY v \"1.3.0\">]>\n"
                                          "<TERVALO_NEWS_ITEMS version=\"&v;\" cat=\"notify\"/>"); },
          onePath, {}, notNewsText, oldEntry, 0 },
        { "oversized body with its length announced", [] (auto&, int) { return S::ok (oversizedNews()); },
          onePath, {}, tooLargeText, oldEntry, 0 },
        { "oversized body without a length",
          [] (auto&, int) { return S::Answer { "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + oversizedNews(), false }; },
          onePath, {}, tooLargeText, oldEntry, 0 },
        { "truncated body",
          [] (auto&, int) { return S::Answer { "HTTP/1.1 200 OK\r\nContent-Length: 500\r\nConnection: close\r\n\r\n" + newsWithLf, false }; },
          onePath, {}, incompleteText, oldEntry, 0 },
        { "no answer", [] (auto&, int) { return S::silence(); },
          onePath, {}, NewsDownload::unreachableText, oldEntry, 0 },
        { "redirect on the same server is followed",
          [] (const juce::String& path, int port) {
              // Only the first request is redirected; the followed one under /moved/ gets the
              // news, so exactly two paths are recorded.
              return path.startsWith ("/moved/") ? S::ok (newsWithCrLf)
                                                 : S::redirect ("http://127.0.0.1:" + std::to_string (port) + "/moved/ondrl.tvn");
          },
          { "/news/ondrl.tvn", "/moved/ondrl.tvn" }, newsWithCrLf, "", { "New Version Available: v.1.2.10" }, 0 },
        { "relative redirect is followed",
          [] (const juce::String& path, int) { return path == "/news/other.tvn" ? S::ok (newsWithCrLf) : S::redirect ("other.tvn"); },
          { "/news/ondrl.tvn", "/news/other.tvn" }, newsWithCrLf, "", { "New Version Available: v.1.2.10" }, 0 },
        { "redirect to an address the server may not visit",
          [] (auto&, int port) { return S::redirect ("http://localhost:" + std::to_string (port) + "/moved/ondrl.tvn"); },
          onePath, {}, notAllowedText, oldEntry, 0 },
        { "endless redirects", [] (auto&, int) { return S::redirect ("/news/ondrl.tvn"); },
          juce::StringArray ("/news/ondrl.tvn", "/news/ondrl.tvn", "/news/ondrl.tvn", "/news/ondrl.tvn", "/news/ondrl.tvn", "/news/ondrl.tvn"),
          {}, "The news server redirected too often.", oldEntry, 0 },
    };
}

// Windows' WinINet ends a download from a server that never answers at the connection's
// time-out, or when the stream is cancelled; Wine's keeps waiting through both.
constexpr const char* wineKeepsWaitingOnASilentServer =
    "Wine's WinINet keeps waiting on a silent server past its time-out and a cancel";

/** Waits for the news thread while reading what the editor reads, as the editor would. */
bool waitWhileReading (PluginNotifications& news)
{
    // A minute at most: far beyond any download from the loopback server, even under Wine on
    // a loaded machine.
    for (int i = 0; i < 6000 && news.isThreadRunning(); ++i)
    {
        // Copies and counts are taken while the thread may be writing, so the editor's reads
        // overlap a running pass as they would in use.
        const auto entries = news.getEntries();
        juce::ignoreUnused (entries.size(), news.getUnread(), news.getNumEntries());
        juce::Thread::sleep (10);
    }
    // False means the thread was still running after about a minute, and the caller's ASSERT stops
    // the test there.
    return ! news.isThreadRunning();
}
} // namespace

TEST (PluginNotifications, EveryScriptedAnswerLeavesTheExpectedCacheStatusEntriesAndFlag)
{
    const testsupport::NewsSwitch newsOn (true);

    for (const auto& testCase : downloadCases())
    {
        SCOPED_TRACE (testCase.name);
        // The silent case is the only one where the server never answers. It is left out under
        // Wine and otherwise gets a time-out of 1000 instead of 30000, so the pass gives up
        // quickly with the unreachable text.
        const auto serverStaysSilent = juce::String (testCase.name) == "no answer";
        if (testsupport::runsUnderWine() && serverStaysSilent)
        {
            std::cout << "case \"no answer\" left out: " << wineKeepsWaitingOnASilentServer << std::endl;
            continue;
        }
        testsupport::writeNewsCache (oldCache);

        // The server exists before its port is known, so the handler reads port by reference. It
        // is set before checkAndStart can send the first request.
        int port = 0;
        LoopbackHttpServer server ([&] (const juce::String& path) { return testCase.answer (path, port); });
        port = server.getPort();

        {
            PluginNotifications news ("ondrl", testsupport::loopbackNewsOptions (port, serverStaysSilent ? 1000 : 30000));
            news.checkAndStart();
            ASSERT_TRUE (waitWhileReading (news));

            EXPECT_EQ (server.getRequestPaths(), testCase.expectedPaths);
            EXPECT_EQ (testsupport::readNewsCache(), testCase.expectedCache.empty() ? oldCache : juce::String (testCase.expectedCache));
            EXPECT_EQ (news.getStatusText(), testCase.expectedStatus);

            juce::StringArray titles;
            for (const auto& entry : news.getEntries())
                titles.add (entry.title);
            EXPECT_EQ (titles, testCase.expectedTitles);
            EXPECT_EQ (news.getUnread(), testCase.expectedUnread);
        }
    }
}

TEST (PluginNotifications, RefusedConnectionKeepsCacheAndEntries)
{
    const testsupport::NewsSwitch newsOn (true);
    testsupport::writeNewsCache (oldCache);

    // Nothing listens on the refused port, so the pass ends with the unreachable text and keeps
    // both the cache and the entry parsed from it.
    PluginNotifications news ("ondrl", testsupport::loopbackNewsOptions (LoopbackHttpServer::refusedPort()));
    news.checkAndStart();
    ASSERT_TRUE (waitWhileReading (news));

    EXPECT_EQ (news.getStatusText(), NewsDownload::unreachableText);
    EXPECT_EQ (juce::String (NewsDownload::unreachableText).length(), 68);
    EXPECT_EQ (testsupport::readNewsCache(), oldCache);
    ASSERT_EQ (news.getNumEntries(), 1);
    EXPECT_EQ (news.getEntries()[0].title, oldTitle);
}

TEST (PluginNotifications, NewsSwitchOffNeitherParsesNorDownloads)
{
    // With news off, checkAndStart starts no thread, parses nothing from the cache on disk and
    // sends no request. The 100 ms pause gives a stray request time to reach the server.
    const testsupport::NewsSwitch newsOff (false);
    testsupport::writeNewsCache (newsWithLfAsCrLf);
    LoopbackHttpServer server ([] (const juce::String&) { return LoopbackHttpServer::ok (newsWithCrLf); });

    PluginNotifications news ("ondrl", testsupport::loopbackNewsOptions (server.getPort()));
    news.checkAndStart();

    EXPECT_FALSE (news.isThreadRunning());
    EXPECT_EQ (news.getNumEntries(), 0);
    EXPECT_EQ (news.getUnread(), 0);
    juce::Thread::sleep (100);
    EXPECT_TRUE (server.getRequestPaths().isEmpty());
}

TEST (PluginNotifications, ACacheExactly36HoursOldIsParsedAtOnceOneMillisecondOlderIsNot)
{
    const testsupport::NewsSwitch newsOn (true);
    testsupport::writeNewsCache (newsWithLfAsCrLf);
    // The cutoff is measured from the cache file's modification time, read back so the injected
    // clock can sit exactly on it.
    const auto modified = testsupport::newsCacheFile().getLastModificationTime().toMilliseconds();
    const juce::int64 thirtySixHours = 36LL * 3600 * 1000;

    for (const juce::int64 extra : { 0LL, 1LL })
    {
        SCOPED_TRACE (extra);
        auto options = testsupport::loopbackNewsOptions (LoopbackHttpServer::refusedPort());
        // The injected clock puts now at exactly 36 hours after the write, or one millisecond past
        // that.
        options.currentTimeMillis = [=] { return modified + thirtySixHours + extra; };

        PluginNotifications news ("ondrl", options);
        news.checkAndStart();
        // checkAndStart parses a cache at most 36 hours old right away, so its entry and the
        // unread flag are there before the thread ends. At 36 h plus 1 ms nothing is parsed.
        EXPECT_EQ (news.getNumEntries(), extra == 0 ? 1 : 0);
        EXPECT_EQ (news.getUnread(), extra == 0 ? 1 : 0);

        // The download fails, so the stale cache is never parsed.
        ASSERT_TRUE (waitWhileReading (news));
        // The refused download leaves only the stale cache, which is still not parsed after the
        // pass, so the count stays as it was.
        EXPECT_EQ (news.getNumEntries(), extra == 0 ? 1 : 0);
    }
}

TEST (PluginNotifications, UnreadStaysSetUntilClearedAndANewParseWithoutNewsKeepsIt)
{
    testsupport::writeNewsCache (newsWithLfAsCrLf);
    PluginNotifications news ("ondrl", testsupport::loopbackNewsOptions (LoopbackHttpServer::refusedPort()));
    news.parseNewsFile();
    EXPECT_EQ (news.getUnread(), 1);

    // This cache parses to no entries, yet the unread flag from the first parse survives; only
    // clearUnread resets it.
    testsupport::writeNewsCache ("<TERVALO_NEWS_ITEMS version=\"1.2.5\" cat=\"notify\"/>");
    news.parseNewsFile();
    EXPECT_EQ (news.getNumEntries(), 0);
    EXPECT_EQ (news.getUnread(), 1);

    news.clearUnread();
    EXPECT_EQ (news.getUnread(), 0);
}

TEST (PluginNotifications, ACacheWithADoctypeOrOfForeignSizeIsNotParsed)
{
    PluginNotifications news ("ondrl", testsupport::loopbackNewsOptions (LoopbackHttpServer::refusedPort()));

    // The root tag is right, but the DOCTYPE with an entity keeps the cache from yielding entries.
    testsupport::writeNewsCache ("<!DOCTYPE x [<!ENTITY a \"b\">]><TERVALO_NEWS_ITEMS version=\"9\"/>");
    news.parseNewsFile();
    EXPECT_EQ (news.getNumEntries(), 0);

    // 200000 characters of comment make the cache too big, and size alone keeps it from being
    // parsed.
    testsupport::writeNewsCache ("<TERVALO_NEWS_ITEMS version=\"9\"><!--" + juce::String::repeatedString ("x", 200000) + "--></TERVALO_NEWS_ITEMS>");
    news.parseNewsFile();
    EXPECT_EQ (news.getNumEntries(), 0);
}


namespace
{
/** Whether the server has been asked exactly once within a minute. */
bool waitForOneRequest (LoopbackHttpServer& server)
{
    // Polls every 10 ms for up to 6000 rounds, about a minute, and then demands exactly one
    // request, not several.
    for (int i = 0; i < 6000 && server.getRequestPaths().isEmpty(); ++i)
        juce::Thread::sleep (10);
    return server.getRequestPaths().size() == 1;
}
} // namespace

TEST (PluginNotifications, DestroyingWhileTheServerNeverAnswersCancelsTheDownload)
{
    if (testsupport::runsUnderWine())
        GTEST_SKIP() << wineKeepsWaitingOnASilentServer;

    const testsupport::NewsSwitch newsOn (true);
    LoopbackHttpServer server ([] (const juce::String&) { return LoopbackHttpServer::silence(); });

    // The pass holds this token: it is freed when the pass ends.
    auto token = std::make_shared<int> (0);
    const std::weak_ptr<int> passWatch = token;
    auto options = testsupport::loopbackNewsOptions (server.getPort(), 30000);
    options.beforeStep = [token] (PluginNotifications::Step) {};
    token.reset();

    auto news = std::make_unique<PluginNotifications> ("ondrl", options);
    // Clearing the options drops the test's own copy of the hook, so the token lives only in what
    // the news object and its pass hold.
    options = {};
    news->checkAndStart();
    // One request means the download has started and waits for an answer that never comes.
    ASSERT_TRUE (waitForOneRequest (server));

    // Only the cancelled stream, not the connection's time-out of 30 s, can end the pass soon.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    news.reset();
    // Waits up to 30 s for the pass to free the token. The 15 s bound below tells a cancelled
    // stream apart from one that ran into the 30 s time-out.
    for (int i = 0; i < 3000 && ! passWatch.expired(); ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (passWatch.expired());
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 15000.0) << "well inside the connection's time-out of 30 s";
}

namespace
{
/** Holds the news thread before one of its steps until the test lets it go. */
struct StepGate
{
    // The step before which the hook blocks; every other step passes through.
    PluginNotifications::Step heldStep;
    // The true argument makes both events manual-reset, so once signalled they stay signalled. A
    // released gate lets every later wait through, on any thread.
    juce::WaitableEvent reached { true };
    juce::WaitableEvent released { true };
};
} // namespace

TEST (PluginNotifications, DestroyedWhileAStepIsHeldItLeavesAtOnceAndThePassEndsOnItsOwn)
{
    using Step = PluginNotifications::Step;
    const testsupport::NewsSwitch newsOn (true);

    // Each round holds the pass at one step. The cache check at the end shows that the cache write
    // happens before cacheRead.
    for (const auto step : { Step::download, Step::cacheWrite, Step::cacheRead })
    {
        SCOPED_TRACE ("held before step " + std::to_string ((int) step));
        testsupport::writeNewsCache (oldCache);
        LoopbackHttpServer server ([] (const juce::String&) { return LoopbackHttpServer::ok (newsWithCrLf); });

        auto gate = std::make_shared<StepGate>();
        gate->heldStep = step;
        const std::weak_ptr<StepGate> gateWatch = gate;

        auto news = [&]
        {
            auto options = testsupport::loopbackNewsOptions (server.getPort());
            // The hook signals that the step was reached, then blocks the news thread until
            // released, for 20 s at most.
            options.beforeStep = [gate] (Step reached)
            {
                if (reached != gate->heldStep)
                    return;
                gate->reached.signal();
                gate->released.wait (20000);
            };
            return std::make_unique<PluginNotifications> ("ondrl", std::move (options));
        }();
        news->checkAndStart();
        // Up to 10 s for the thread to reach the held step; only then is the destroy timed.
        ASSERT_TRUE (gate->reached.wait (10000));

        // Never a forced end of the thread (that aborts the process): the destructor leaves the
        // held pass behind.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        news.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0);

        // Let go, the pass sees that it was stopped, ends, and frees its share (and with it the
        // gate) on its own.
        gate->released.signal();
        // With the test's reference dropped, gateWatch expires only when the pass frees the hook's
        // copy.
        gate.reset();
        // Up to 10 s for the released pass to end.
        for (int i = 0; i < 1000 && ! gateWatch.expired(); ++i)
            juce::Thread::sleep (10);
        EXPECT_TRUE (gateWatch.expired());

        // A pass stopped before its write never writes the cache afterwards.
        EXPECT_EQ (testsupport::readNewsCache(), step == Step::cacheRead ? juce::String (newsWithCrLf) : oldCache);
    }
}

TEST (PluginNotifications, DestroyedWhileTheDownloadsTeardownBlocksItLeavesAtOnceAndTheNewsThreadTearsDown)
{
    if (testsupport::runsUnderWine())
        GTEST_SKIP() << wineKeepsWaitingOnASilentServer;

    // curl's clean-up of a connection still looking up its server's name waits for that lookup,
    // as long as a silent name server makes it take (about ten seconds): the teardown is held
    // here for as long, and must never fall on the thread that destroys the news.
    using Step = PluginNotifications::Step;
    const testsupport::NewsSwitch newsOn (true);
    testsupport::writeNewsCache (oldCache);
    LoopbackHttpServer server ([] (const juce::String&) { return LoopbackHttpServer::silence(); });

    auto gate = std::make_shared<StepGate>();
    // downloadStop is the teardown of the stopped download; holding it plays the part of a slow
    // clean-up.
    gate->heldStep = Step::downloadStop;
    const std::weak_ptr<StepGate> gateWatch = gate;
    // Shared with the hook, which may outlive a test that failed early.
    const auto heldOnTheDestroyingThread = std::make_shared<std::atomic<bool>> (false);
    // The destroy below runs on this thread, which is the one the hook compares against.
    const auto destroyingThread = std::this_thread::get_id();

    auto options = testsupport::loopbackNewsOptions (server.getPort(), 30000);
    options.beforeStep = [gate, heldOnTheDestroyingThread, destroyingThread] (Step reached)
    {
        if (reached != gate->heldStep)
            return;
        *heldOnTheDestroyingThread = std::this_thread::get_id() == destroyingThread;
        gate->reached.signal();
        gate->released.wait (10000);
    };
    auto news = std::make_unique<PluginNotifications> ("ondrl", std::move (options));
    news->checkAndStart();

    ASSERT_TRUE (waitForOneRequest (server));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    news.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 500.0) << "the destructor only signals";

    ASSERT_TRUE (gate->reached.wait (10000)) << "the stopped download is torn down";
    // The teardown ran on another thread, so the destroy never waited for it.
    EXPECT_FALSE (heldOnTheDestroyingThread->load());

    // Once the teardown ends, the pass ends and frees its share (with the gate) on its own.
    gate->released.signal();
    gate.reset();
    for (int i = 0; i < 1000 && ! gateWatch.expired(); ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (gateWatch.expired());
    // A pass stopped during its download leaves the cache untouched.
    EXPECT_EQ (testsupport::readNewsCache(), oldCache);
}

TEST (PluginNotifications, ANewsFolderThatCannotBeWrittenEndsThePassAtOnce)
{
    const testsupport::NewsSwitch newsOn (true);
    // A plain file where the news folder belongs makes every cache write fail. Deleting the folder
    // first also removes any earlier cache, so there is nothing to parse.
    const auto newsFolder = testsupport::newsCacheFile().getParentDirectory();
    newsFolder.deleteRecursively();
    newsFolder.getParentDirectory().createDirectory();
    ASSERT_TRUE (newsFolder.replaceWithText ("a file where the folder should be"));

    LoopbackHttpServer server ([] (const juce::String&) { return LoopbackHttpServer::ok (newsWithCrLf); });
    {
        PluginNotifications news ("ondrl", testsupport::loopbackNewsOptions (server.getPort()));
        news.checkAndStart();
        // The pass ends with the write error, and with no cache left the list stays empty.
        ASSERT_TRUE (waitWhileReading (news));
        EXPECT_EQ (news.getStatusText(), "The news cache could not be written.");
        EXPECT_EQ (news.getNumEntries(), 0);
    }
}

TEST (PluginNotifications, AFifoInPlaceOfTheCacheIsNeverReadAndTheDownloadReplacesIt)
{
    if (const auto reason = testsupport::whyFifosCannotBeMade(); ! reason.empty())
        GTEST_SKIP() << reason;
#if ! JUCE_WINDOWS
    const testsupport::NewsSwitch newsOn (true);
    // The FIFO stands where the cache file belongs and counts the readers that open it.
    const testsupport::WatchedFifo fifo (testsupport::newsCacheFile(), "<TERVALO_NEWS_ITEMS version=\"9.9\"/>");
    ASSERT_TRUE (fifo.isMade());
    LoopbackHttpServer server ([] (const juce::String&) { return LoopbackHttpServer::ok (newsWithCrLf); });

    PluginNotifications news ("ondrl", testsupport::loopbackNewsOptions (server.getPort()));
    news.checkAndStart();
    // Right after checkAndStart nothing has been parsed from the FIFO.
    EXPECT_EQ (news.getNumEntries(), 0) << "nothing parsed from the FIFO";
    ASSERT_TRUE (waitWhileReading (news));

    // No reader ever opened the FIFO, yet the download replaced it with a cache file holding the
    // new body, which was then parsed into one entry.
    EXPECT_EQ (fifo.readersSeen(), 0);
    EXPECT_EQ (testsupport::readNewsCache(), juce::String (newsWithCrLf));
    ASSERT_EQ (news.getNumEntries(), 1);
    EXPECT_EQ (news.getEntries()[0].title, "New Version Available: v.1.2.10");
#endif
}

TEST (PluginNotifications, DestroyingInstancesWhoseDownloadTeardownsHangReturnsAtOnceEveryTime)
{
    if (testsupport::runsUnderWine())
        GTEST_SKIP() << wineKeepsWaitingOnASilentServer;

    // A host destroys its instances one after the other on its own thread: with a name server
    // that never answers, every teardown hangs, and no destroy may wait for one.
    using Step = PluginNotifications::Step;
    const testsupport::NewsSwitch newsOn (true);
    LoopbackHttpServer server ([] (const juce::String&) { return LoopbackHttpServer::silence(); });

    auto gate = std::make_shared<StepGate>();
    gate->heldStep = Step::downloadStop;
    const std::weak_ptr<StepGate> gateWatch = gate;

    // Eight instances share one server and one gate.
    constexpr int instanceCount = 8;
    std::vector<std::unique_ptr<PluginNotifications>> instances;
    for (int i = 0; i < instanceCount; ++i)
    {
        auto options = testsupport::loopbackNewsOptions (server.getPort(), 30000);
        // Each hook blocks at the download teardown until the shared gate is released, for 20 s at
        // most. No reached signal is needed here.
        options.beforeStep = [gate] (Step reached)
        {
            if (reached == gate->heldStep)
                gate->released.wait (20000);
        };
        instances.push_back (std::make_unique<PluginNotifications> ("ondrl", std::move (options)));
        instances.back()->checkAndStart();
    }

    // Waits up to a minute for all eight downloads to reach the server, so each destroy meets a
    // download in flight.
    for (int i = 0; i < 6000 && server.getRequestPaths().size() < instanceCount; ++i)
        juce::Thread::sleep (10);
    ASSERT_EQ (server.getRequestPaths().size(), instanceCount) << "every download is waiting for its answer";

    // A destroy that only signals takes microseconds (benchmarks/NewsDestroyBenchmark.cpp); one
    // that waited for its pass would take the whole hang, seconds. The bound lies between them,
    // clear of what a sanitizer and a loaded machine add.
    double slowestDestroyMs = 0.0;
    for (auto& instance : instances)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        instance.reset();
        // Only the slowest destroy is kept, because one that waited for its pass would take
        // seconds.
        slowestDestroyMs = std::max (slowestDestroyMs, juce::Time::getMillisecondCounterHiRes() - started);
    }
    // By now the vector holds only null pointers, so clearing it frees nothing more.
    instances.clear();
    EXPECT_LT (slowestDestroyMs, 1000.0);

    // One signal frees all eight hooks at once, as the event is manual-reset.
    gate->released.signal();
    gate.reset();
    // Up to 20 s for all eight passes to end and free their copies of the gate.
    for (int i = 0; i < 2000 && ! gateWatch.expired(); ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (gateWatch.expired()) << "every pass ends on its own once its teardown ends";
}
