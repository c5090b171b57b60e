#include "support/TestEnvironment.h"

#include <cstdlib>
#include <unistd.h>

namespace testsupport
{
namespace
{
    juce::File& home()
    {
        static juce::File folder;
        return folder;
    }
} // namespace

void useFreshHomeFolder()
{
    // ctest runs test processes side by side: the process id keeps their homes apart, where a
    // free-name search could hand two processes the same folder.
    home() = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getNonexistentChildFile ("ondrel-test-home-" + juce::String ((int) getpid()), {}, false);
    home().createDirectory();
    documentsFolder().createDirectory();

    setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DOCUMENTS_DIR", documentsFolder().getFullPathName().toRawUTF8(), 1);
    unsetenv ("http_proxy");
    unsetenv ("https_proxy");
    unsetenv ("HTTPS_PROXY");
    unsetenv ("all_proxy");
    unsetenv ("ALL_PROXY");

    const auto settingsFolder = makerFolder().getChildFile ("Settings");
    settingsFolder.createDirectory();
    settingsFolder.getChildFile ("Tervalo.tvs")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<TERVALO_GLOBAL_SETTINGS TV-pn1=\"0\"/>\n");
}

void removeHomeFolder()
{
    if (home() != juce::File())
        home().deleteRecursively();
}

juce::File homeFolder() { return home(); }
juce::File documentsFolder() { return home().getChildFile ("Documents"); }
juce::File makerFolder() { return documentsFolder().getChildFile ("Tervalo"); }
} // namespace testsupport
