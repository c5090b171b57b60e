/*
 * Checks NewsServer's address rules through its public functions: which addresses each kind of
 * server may visit, how a plug-in name becomes a download address, and how a redirect's Location
 * is resolved against the address that answered. Every test walks a table under SCOPED_TRACE, so a
 * failure names its row.
 */
#include <gtest/gtest.h>

#include "news/NewsServer.h"

using kestrin::NewsServer;

TEST (NewsServer, TheProductServerIsVisitedOverHttpsOnly)
{
    // The product server builds its addresses on https, so its own address for "ondrl" has to pass
    // its own mayVisit check.
    const auto server = NewsServer::tervalo();
    EXPECT_TRUE (server.addressFor ("ondrl").startsWith ("https://"));
    EXPECT_TRUE (server.addressFor ("ondrl").endsWith ("/ondrl.tvn"));
    EXPECT_TRUE (server.mayVisit (server.addressFor ("ondrl")));

    struct Row
    {
        const char* address;
        bool allowed;
    };
    const Row rows[] = {
        { "https://news.tervalo.com/plugins/ondrl.tvn", true },
        { "HTTPS://mirror.example.org/x.tvn", true },
        { "https://cdn.example.org:8443/x.tvn?a=1", true },
        { "http://news.tervalo.com/plugins/ondrl.tvn", false },
        { "http://127.0.0.1/news/ondrl.tvn", false },
        { "ftp://news.tervalo.com/ondrl.tvn", false },
        { "file:///etc/passwd", false },
        { "https://user@news.tervalo.com/x", false },
        { "https:///x", false },
        { "https://news.tervalo.com/a b", false },
        { "/plugins/ondrl.tvn", false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.address);
        EXPECT_EQ (server.mayVisit (row.address), row.allowed);
    }
}

TEST (NewsServer, ALoopbackServerStaysOn127001)
{
    const auto server = NewsServer::loopback (8123);
    EXPECT_EQ (server.addressFor ("ondrl"), "http://127.0.0.1:8123/news/ondrl.tvn");

    struct Row
    {
        const char* address;
        bool allowed;
    };
    const Row rows[] = {
        { "http://127.0.0.1:8123/news/ondrl.tvn", true },
        { "https://127.0.0.1:9/x", true },
        { "http://localhost:8123/news/ondrl.tvn", false },
        { "http://127.0.0.1.example.org/x", false },
        { "http://127.0.0.1@example.org/x", false },
        { "http://example.org/127.0.0.1", false },
        { "https://news.tervalo.com/plugins/ondrl.tvn", false },
        { "http://127.0.0.1:80x/x", false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.address);
        EXPECT_EQ (server.mayVisit (row.address), row.allowed);
    }
}

TEST (NewsServer, RedirectLocationsResolveAgainstTheAnsweringAddress)
{
    struct Row
    {
        const char* from;
        const char* location;
        const char* resolved;
    };
    const Row rows[] = {
        { "https://a.org/news/x.tvn", "https://b.org/y.tvn", "https://b.org/y.tvn" },
        { "https://a.org/news/x.tvn", "http://b.org/y.tvn", "http://b.org/y.tvn" },
        { "https://a.org/news/x.tvn", "//b.org/y.tvn", "https://b.org/y.tvn" },
        { "https://a.org:8443/news/x.tvn", "/other/y.tvn", "https://a.org:8443/other/y.tvn" },
        { "https://a.org/news/x.tvn?q=1", "y.tvn", "https://a.org/news/y.tvn" },
        { "https://a.org", "y.tvn", "https://a.org/y.tvn" },
        { "https://a.org/news/x.tvn", "  /z  ", "https://a.org/z" },
        { "https://a.org/news/x.tvn", "file:///etc/passwd", "file:///etc/passwd" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.from) + " -> " + row.location);
        EXPECT_EQ (NewsServer::resolveRedirect (row.from, row.location), row.resolved);
    }
}
