#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace testsupport
{
namespace
{
int openListener (int& boundPort)
{
    const int socketHandle = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;

    socklen_t length = sizeof (address);
    if (socketHandle < 0
        || ::bind (socketHandle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (socketHandle, 8) != 0
        || ::getsockname (socketHandle, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        if (socketHandle >= 0)
            ::close (socketHandle);
        return -1;
    }

    boundPort = ntohs (address.sin_port);
    return socketHandle;
}

bool waitReadable (int handle, int timeoutMs)
{
    pollfd descriptor { handle, POLLIN, 0 };
    return ::poll (&descriptor, 1, timeoutMs) > 0;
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
    listener = openListener (port);
    if (listener >= 0)
        thread = std::thread ([this, lifetimeMs] { serve (lifetimeMs); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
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

        const int connection = ::accept (listener, nullptr, nullptr);
        if (connection >= 0)
            handle (connection);
    }

    for (const auto connection : heldConnections)
        ::close (connection);
    ::close (listener);
}

void LoopbackHttpServer::handle (int connection)
{
    // Read the request head, a bounded time and size.
    std::string request;
    char chunk[1024];
    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 16384 && waitReadable (connection, 2000))
    {
        const auto received = ::recv (connection, chunk, sizeof (chunk), 0);
        if (received <= 0)
            break;
        request.append (chunk, (size_t) received);
    }

    const auto firstLine = juce::String (request).upToFirstOccurrenceOf ("\r\n", false, false);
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

    for (size_t sent = 0; sent < answer.bytes.size();)
    {
        const auto written = ::send (connection, answer.bytes.data() + sent, answer.bytes.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            break;
        sent += (size_t) written;
    }
    ::shutdown (connection, SHUT_WR);
    ::close (connection);
}

juce::StringArray LoopbackHttpServer::getRequestPaths() const
{
    const std::lock_guard<std::mutex> guard (pathsLock);
    return requestPaths;
}

LoopbackHttpServer::Answer LoopbackHttpServer::reply (int status, const std::string& body, const std::string& extraHeaders)
{
    return { "HTTP/1.1 " + std::to_string (status) + " " + reasonFor (status) + "\r\n"
                 + "Content-Length: " + std::to_string (body.size()) + "\r\n"
                 + "Connection: close\r\n" + extraHeaders + "\r\n" + body,
             false };
}

int LoopbackHttpServer::refusedPort()
{
    int freePort = 0;
    const int handle = openListener (freePort);
    if (handle >= 0)
        ::close (handle);
    return freePort;
}
} // namespace testsupport
