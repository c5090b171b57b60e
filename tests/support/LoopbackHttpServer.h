#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport
{
/** A small HTTP server on 127.0.0.1 for the news tests. It answers each request with the
    scripted answer for its path and records the paths. It serves one connection at a time,
    waits a bounded time for each request, and stops by itself after its lifetime even when
    a test forgets it. */
class LoopbackHttpServer
{
public:
    struct Answer
    {
        std::string bytes;        // the whole raw response, sent as it stands, then the connection closes
        bool neverAnswer = false; // keep the connection open and say nothing
    };
    using Script = std::function<Answer (const juce::String& path)>;

    explicit LoopbackHttpServer (Script script, int lifetimeMs = 30000);
    ~LoopbackHttpServer();

    int getPort() const noexcept { return port; }
    juce::StringArray getRequestPaths() const;

    /** A complete answer with the given status, extra header lines and body. */
    static Answer reply (int status, const std::string& body, const std::string& extraHeaders = {});
    static Answer ok (const std::string& body) { return reply (200, body); }
    static Answer redirect (const std::string& location) { return reply (302, {}, "Location: " + location + "\r\n"); }
    static Answer silence() { return { {}, true }; }

    /** A loopback port on which nothing listens, so a connection there is refused. */
    static int refusedPort();

private:
    void serve (int lifetimeMs);
    void handle (std::intptr_t connection);

    Script script;
    std::intptr_t listener = -1; // a socket handle: an int on POSIX systems, a SOCKET on Windows
    int port = 0;
    std::atomic<bool> stopping { false };
    std::vector<std::intptr_t> heldConnections;
    mutable std::mutex pathsLock;
    juce::StringArray requestPaths;
    std::thread thread;
};
} // namespace testsupport
