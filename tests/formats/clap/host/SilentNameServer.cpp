#include "SilentNameServer.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <dlfcn.h>
#include <netdb.h>

namespace
{
// Plain atomics only: a lookup may still hang while the process exits, so nothing here may
// need destroying.
std::atomic<bool> silenceSwitchedOn { false };
std::atomic<int> lookupsStarted { 0 };
std::atomic<int> lookupsLetGo { 0 };
std::atomic<int> lookupsReturned { 0 };

int hangUntilLetGo()
{
    const auto ticket = ++lookupsStarted;

    // Bounded, far beyond any test, so a forgotten lookup never holds a process for good.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (10);
    while (lookupsLetGo.load() < ticket && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    ++lookupsReturned;
    return EAI_AGAIN;
}
} // namespace

namespace silent_name_server
{
void switchOn() { silenceSwitchedOn = true; }
int hangingCount() { return lookupsStarted.load() - lookupsReturned.load(); }
void letGo (int count) { lookupsLetGo = count; }
int returnedCount() { return lookupsReturned.load(); }
} // namespace silent_name_server

extern "C" int getaddrinfo (const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (silenceSwitchedOn)
        return hangUntilLetGo();

    using Lookup = int (*) (const char*, const char*, const addrinfo*, addrinfo**);
    static const auto systemLookup = reinterpret_cast<Lookup> (dlsym (RTLD_NEXT, "getaddrinfo"));
    return systemLookup != nullptr ? systemLookup (node, service, hints, result) : EAI_FAIL;
}
