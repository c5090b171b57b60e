/*
 * Runs a one-thread HTTP server on the loopback interface. The constructor binds a free port and
 * starts serve, which polls the listener and passes each accepted connection to handle, one after
 * another. handle reads the request head, records its path under pathsLock so getRequestPaths can
 * read it from another thread, and then sends the scripted bytes or holds the connection open. The
 * loop ends when the destructor sets stopping or the lifetime runs out. Held connections and the
 * listener are closed only then, on the server thread.
 */
#include "support/LoopbackHttpServer.h"

#if JUCE_WINDOWS
 #include <winsock2.h>
 #include <ws2tcpip.h>
#else
 #include <arpa/inet.h>
 #include <netinet/in.h>
 #include <poll.h>
 #include <sys/socket.h>
 #include <unistd.h>
#endif

#include <chrono>

namespace testsupport
{
namespace
{
// The BSD socket calls, with Winsock's names where they differ.
#if JUCE_WINDOWS
using NativeSocket = SOCKET;
using SendLength = int;
constexpr int sendFlags = 0;
constexpr int shutdownSending = SD_SEND;
void closeSocket (std::intptr_t handle) { ::closesocket ((NativeSocket) handle); }
int pollSockets (pollfd* descriptors, int count, int timeoutMs) { return ::WSAPoll (descriptors, (ULONG) count, timeoutMs); }
void startSockets()
{
    static const bool started = [] { WSADATA data; return ::WSAStartup (MAKEWORD (2, 2), &data) == 0; }();
    juce::ignoreUnused (started);
}
#else
using NativeSocket = int;
using SendLength = size_t;
constexpr int sendFlags = MSG_NOSIGNAL;
constexpr int shutdownSending = SHUT_WR;
void closeSocket (std::intptr_t handle) { ::close ((NativeSocket) handle); }
int pollSockets (pollfd* descriptors, int count, int timeoutMs) { return ::poll (descriptors, (nfds_t) count, timeoutMs); }
void startSockets() {}
#endif

// After the casts, both platforms' failure values compare equal to this: socket gives -1 on POSIX,
// and on Windows it gives Winsock's invalid socket, which has all bits set.
constexpr std::intptr_t noSocket = -1;

std::intptr_t openListener (int& boundPort)
{
    startSockets();
    const auto socketHandle = ::socket (AF_INET, SOCK_STREAM, 0);
    const auto handle = socketHandle == (NativeSocket) noSocket ? noSocket : (std::intptr_t) socketHandle;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port. getsockname then reads back which one it was, and
    // the caller gets it through boundPort.
    address.sin_port = 0;

    socklen_t length = sizeof (address);
    if (handle == noSocket
        || ::bind (socketHandle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (socketHandle, 8) != 0
        || ::getsockname (socketHandle, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        if (handle != noSocket)
            closeSocket (handle);
        return noSocket;
    }

    boundPort = ntohs (address.sin_port);
    return handle;
}

bool waitReadable (std::intptr_t handle, int timeoutMs)
{
    pollfd descriptor {};
    descriptor.fd = (NativeSocket) handle;
    descriptor.events = POLLIN;
    return pollSockets (&descriptor, 1, timeoutMs) > 0;
}

std::string reasonFor (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        default:  return "Status";
    }
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer (Script answers, int lifetimeMs)
    : script (std::move (answers))
{
    // Without a listener no thread starts, so serve never runs, getPort stays 0 and the destructor
    // has nothing to join.
    listener = openListener (port);
    if (listener != noSocket)
        thread = std::thread ([this, lifetimeMs] { serve (lifetimeMs); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // serve checks this flag only between connections, at most every 20 ms while idle, so the join
    // can wait for a connection that is being handled.
    stopping = true;
    if (thread.joinable())
        thread.join();
}

void LoopbackHttpServer::serve (int lifetimeMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (lifetimeMs);

    while (! stopping && std::chrono::steady_clock::now() < deadline)
    {
        if (! waitReadable (listener, 20))
            continue;

        const auto connection = ::accept ((NativeSocket) listener, nullptr, nullptr);
        if (connection != (NativeSocket) noSocket)
            handle ((std::intptr_t) connection);
    }

    // Silent connections stay open until here, so a client waiting on one runs into its own
    // time-out rather than a close.
    for (const auto connection : heldConnections)
        closeSocket (connection);
    closeSocket (listener);
}

void LoopbackHttpServer::handle (std::intptr_t connection)
{
    // Read the request head, a bounded size and a bounded time, far beyond what a client needs
    // to send it even on a loaded machine.
    std::string request;
    char chunk[1024];
    // A 300-byte head that ends in a blank line takes one pass. A client that sends nothing keeps
    // the loop waiting up to 30 s, and the path then comes out empty.
    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 16384 && waitReadable (connection, 30000))
    {
        const auto received = ::recv ((NativeSocket) connection, chunk, sizeof (chunk), 0);
        if (received <= 0)
            break;
        request.append (chunk, (size_t) received);
    }

    const auto firstLine = juce::String (request).upToFirstOccurrenceOf ("\r\n", false, false);
    // The request target sits between the first two spaces, so "GET /news/a HTTP/1.1" gives
    // "/news/a". A line without a space gives an empty path, which is still recorded and passed to
    // the script.
    const auto path = firstLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
    {
        const std::lock_guard<std::mutex> guard (pathsLock);
        requestPaths.add (path);
    }

    const auto answer = script (path);
    if (answer.neverAnswer)
    {
        heldConnections.push_back (connection);
        return;
    }

    // send may take only part of the buffer, so the loop resends the rest and gives up on the
    // first error or zero.
    for (size_t sent = 0; sent < answer.bytes.size();)
    {
        const auto written = ::send ((NativeSocket) connection, answer.bytes.data() + sent, (SendLength) (answer.bytes.size() - sent), sendFlags);
        if (written <= 0)
            break;
        sent += (size_t) written;
    }
    ::shutdown ((NativeSocket) connection, shutdownSending);
    closeSocket (connection);
}

juce::StringArray LoopbackHttpServer::getRequestPaths() const
{
    const std::lock_guard<std::mutex> guard (pathsLock);
    return requestPaths;
}

LoopbackHttpServer::Answer LoopbackHttpServer::reply (int status, const std::string& body, const std::string& extraHeaders)
{
    // Each extra header line must end in CRLF itself. For example, reply (404, "no") gives
    // "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno".
    return { "HTTP/1.1 " + std::to_string (status) + " " + reasonFor (status) + "\r\n"
                 + "Content-Length: " + std::to_string (body.size()) + "\r\n"
                 + "Connection: close\r\n" + extraHeaders + "\r\n" + body,
             false };
}

int LoopbackHttpServer::refusedPort()
{
    // Binds a free loopback port, closes it at once and returns its number, so nothing listens
    // there afterwards. It returns 0 when no socket could be opened.
    int freePort = 0;
    const auto handle = openListener (freePort);
    if (handle != noSocket)
        closeSocket (handle);
    return freePort;
}
} // namespace testsupport
