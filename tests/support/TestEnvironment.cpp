#include "support/TestEnvironment.h"

#include "core/platform/Platform.h"
#include "support/SystemCalls.h"

#include <iostream>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX // std::min and std::max stay functions
 #endif
 #include <windows.h>
#else
 #include <unistd.h>
#endif

namespace testsupport
{
namespace
{
    juce::File& home()
    {
        static juce::File folder;
        return folder;
    }

    int processId()
    {
#if JUCE_WINDOWS
        return (int) GetCurrentProcessId();
#else
        return (int) getpid();
#endif
    }
} // namespace

void useFreshHomeFolder()
{
    // ctest runs test processes side by side: the process id keeps their homes apart, where a
    // free-name search could hand two processes the same folder.
    home() = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getNonexistentChildFile ("ondrel-test-home-" + juce::String (processId()), {}, false);
    home().createDirectory();

#if ! JUCE_WINDOWS
    documentsFolder().createDirectory();
    setEnvironmentVariable ("HOME", home().getFullPathName());
    setEnvironmentVariable ("XDG_DOCUMENTS_DIR", documentsFolder().getFullPathName());
#endif
    for (const auto* proxy : { "http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        setEnvironmentVariable (proxy, {});

    if (! resetMakerFolder())
        std::cerr << "The maker folder " << makerFolder().getFullPathName() << " could not be set up.\n";
}

bool resetMakerFolder()
{
    // On Windows the folder is the shared all-users one: the test processes take turns on it,
    // and each test begins as on a clean machine all the same.
    const auto maker = makerFolder();
    if (! maker.deleteRecursively())
        return false;

    const auto settingsFolder = maker.getChildFile ("Settings");
    return settingsFolder.createDirectory()
           && settingsFolder.getChildFile ("Tervalo.tvs")
                  .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<TERVALO_GLOBAL_SETTINGS TV-pn1=\"0\"/>\n");
}

void removeHomeFolder()
{
    if (home() != juce::File())
        home().deleteRecursively();
#if JUCE_WINDOWS
    makerFolder().deleteRecursively();
#endif
}

juce::File homeFolder() { return home(); }

juce::File documentsFolder()
{
#if JUCE_WINDOWS
    return juce::File (platform::getAllUsersDocumentsPath());
#else
    return home().getChildFile ("Documents");
#endif
}

juce::File makerFolder() { return documentsFolder().getChildFile ("Tervalo"); }

bool runsUnderWine()
{
#if JUCE_WINDOWS
    // Wine's ntdll exports its version; Windows' own does not.
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

bool isRealWindows()
{
#if JUCE_WINDOWS
    return ! runsUnderWine();
#else
    return false;
#endif
}
} // namespace testsupport
