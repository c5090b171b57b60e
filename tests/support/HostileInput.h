#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace testsupport
{
/** A text that no route may take, with its name for the test's trace. */
struct HostileText
{
    juce::String name;
    juce::String text;
};

/** Texts that must never reach the XML parser, written for a route whose element is `tag`
    and which keeps a setting in `attribute`: had the route taken the text, that setting would
    be `value`. The external entities name `secretFile` (whose whole text is `value`) and
    `fifo` (where a test may keep a FIFO that notices any reader). */
inline std::vector<HostileText> hostileTexts (const juce::String& tag, const juce::String& attribute, const juce::String& value,
                                              const juce::File& secretFile, const juce::File& fifo)
{
    const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    const auto element = [&] (const juce::String& attributeValue) { return "<" + tag + " " + attribute + "=\"" + attributeValue + "\"/>"; };
    const auto withEntities = [&] (const juce::String& entities, const juce::String& attributeValue)
    { return declaration + "<!DOCTYPE " + tag + " [" + entities + "]>" + element (attributeValue); };

    // Six levels of ten copies each: 10^5 copies of the value.
    juce::String tenfold = "<!ENTITY e0 \"" + value + "\">";
    for (int level = 1; level <= 5; ++level)
        tenfold << "<!ENTITY e" << level << " \"" << juce::String::repeatedString ("&e" + juce::String (level - 1) + ";", 10) << "\">";

    const int deep = 100000;
    const auto opening = "<" + tag + " " + attribute + "=\"" + value + "\">";

    return {
        { "a self-naming entity", withEntities ("<!ENTITY a \"x&a;\">", "&a;") },
        { "mutually naming entities", withEntities ("<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">", "&a;") },
        { "nested entities expanding to 10^5 copies", withEntities (tenfold, "&e5;") },
        { "an external entity naming a file", withEntities ("<!ENTITY v SYSTEM \"" + secretFile.getFullPathName() + "\">", "&v;") },
        { "an external entity naming a FIFO", withEntities ("<!ENTITY v SYSTEM \"" + fifo.getFullPathName() + "\">", "&v;") },
        { "an external document type naming a file",
          declaration + "<!DOCTYPE " + tag + " SYSTEM \"" + secretFile.getFullPathName() + "\">" + element ("&v;") },
        { "a declared entity in an otherwise whole element", withEntities ("<!ENTITY v \"" + value + "\">", "&v;") },
        { "an undeclared entity", declaration + element ("&v;") },
        { "cut right after an attribute", declaration + "<" + tag + " " + attribute + "=\"" + value + "\"" },
        { "cut inside a value", declaration + "<" + tag + " " + attribute + "=\"" + value.dropLastCharacters (1) },
        { "cut before \"/>\"", declaration + "<" + tag + " " + attribute + "=\"" + value + "\" " },
        { "cut between \"/\" and \">\"", declaration + "<" + tag + " " + attribute + "=\"" + value + "\"/" },
        { "an unclosed element", declaration + opening },
        { "a second element behind the first", declaration + element (value) + element (value) },
        { "elements nested 10^5 deep",
          declaration + opening + juce::String::repeatedString ("<a>", deep) + juce::String::repeatedString ("</a>", deep) + "</" + tag + ">" },
    };
}

/** JUCE's binary wrapping of a state text (as copyXmlToBinary writes it), with a true length. */
inline juce::MemoryBlock binaryStateOf (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

#if ! JUCE_WINDOWS
/** A FIFO in place of a file, watched: whenever a reader holds it open (only then does an
    open for writing succeed without waiting), the watchdog feeds it a text, closes it and
    counts the reader. A reader that would block forever is so let go at once, and the test
    sees that it opened the FIFO at all. */
class WatchedFifo
{
public:
    explicit WatchedFifo (const juce::File& place, std::string feed = "<x/>")
        : path (place.getFullPathName().toStdString()), text (std::move (feed))
    {
        place.deleteRecursively();
        place.getParentDirectory().createDirectory();
        made = mkfifo (path.c_str(), 0600) == 0;
        if (made)
            watchdog = std::thread ([this] { watch(); });
    }

    ~WatchedFifo()
    {
        stopping = true;
        if (watchdog.joinable())
            watchdog.join();

        // Only the FIFO goes: a file the plug-in has saved in its place stays.
        struct stat status {};
        if (::lstat (path.c_str(), &status) == 0 && S_ISFIFO (status.st_mode))
            ::unlink (path.c_str());
    }

    bool isMade() const noexcept { return made; }
    int readersSeen() const noexcept { return readers.load(); }

private:
    void watch()
    {
        while (! stopping)
        {
            // Once the plug-in has saved a file in the FIFO's place there is nothing to watch.
            struct stat status {};
            if (::lstat (path.c_str(), &status) == 0 && ! S_ISFIFO (status.st_mode))
                return;

            const int descriptor = ::open (path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (descriptor >= 0)
            {
                if (::fstat (descriptor, &status) == 0 && S_ISFIFO (status.st_mode))
                {
                    ++readers;
                    [[maybe_unused]] const auto written = ::write (descriptor, text.data(), text.size());
                }
                ::close (descriptor);
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    const std::string path;
    const std::string text;
    bool made = false;
    std::atomic<bool> stopping { false };
    std::atomic<int> readers { 0 };
    std::thread watchdog;
};
#endif

/** Why a test of FIFOs cannot run here, or empty. */
inline std::string whyFifosCannotBeMade()
{
#if JUCE_WINDOWS
    return "Windows has no FIFOs in its file system; its reads check the handle's type instead";
#else
    return {};
#endif
}
} // namespace testsupport
