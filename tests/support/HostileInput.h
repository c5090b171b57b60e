#pragma once

#include <juce_core/juce_core.h>

#include "core/platform/OutsideXml.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <pthread.h>
 #include <sys/inotify.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace testsupport
{
/** A text from outside, as bytes, with what every route must make of it: either refuse it and
    change nothing, or read it whole, so that the route's attribute holds the route's value. */
struct HostileText
{
    juce::String name;
    juce::MemoryBlock bytes;
    /** Read (where the route's byte cap lets it in); otherwise refused. */
    bool taken = false;

    /** True when a juce::String holds exactly these bytes (UTF-8 without a NUL byte), so that a
        route that hands on a string (the clipboard, a download) can carry them. */
    bool isText() const
    {
        const auto* data = static_cast<const char*> (bytes.getData());
        return std::memchr (data, 0, bytes.getSize()) == nullptr
               && juce::CharPointer_UTF8::isValidString (data, (int) bytes.getSize());
    }

    juce::String text() const { return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()); }
};

/** The bytes of a text as UTF-16 behind its byte-order mark. */
inline juce::MemoryBlock utf16Of (const juce::String& text, bool bigEndian)
{
    juce::MemoryOutputStream out;
    const auto writeUnit = [&] (juce::uint16 unit) { bigEndian ? out.writeShortBigEndian ((short) unit) : out.writeShort ((short) unit); };
    writeUnit (0xfeff);
    for (auto character : text)
    {
        if (character >= 0x10000)
        {
            writeUnit ((juce::uint16) (0xd800 + ((character - 0x10000) >> 10)));
            writeUnit ((juce::uint16) (0xdc00 + ((character - 0x10000) & 0x3ff)));
        }
        else
        {
            writeUnit ((juce::uint16) character);
        }
    }
    return out.getMemoryBlock();
}

/** Texts where a check and a parser could read differently, written for a route whose element
    is `tag` and which keeps a setting in `attribute`: a text that is taken sets it to `value`,
    while a decoy that must never be read would set it to "0.9". The external entities name
    `secretFile` (whose whole text is `value`) and `fifo` (where a test may keep a FIFO that
    notices any reader). */
inline std::vector<HostileText> hostileTexts (const juce::String& tag, const juce::String& attribute, const juce::String& value,
                                              const juce::File& secretFile, const juce::File& fifo)
{
    const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    const auto element = [&] (const juce::String& attributeValue) { return "<" + tag + " " + attribute + "=\"" + attributeValue + "\"/>"; };
    const auto withEntities = [&] (const juce::String& entities, const juce::String& attributeValue)
    { return declaration + "<!DOCTYPE " + tag + " [" + entities + "]>" + element (attributeValue); };
    const auto withContent = [&] (const juce::String& content)
    { return "<" + tag + " " + attribute + "=\"" + value + "\">" + content + "</" + tag + ">"; };
    const auto withOtherAttributes = [&] (const juce::String& attributes)
    { return "<" + tag + " " + attribute + "=\"" + value + "\" " + attributes + "/>"; };

    // Six levels of ten copies each: 10^5 copies of the value.
    juce::String tenfold = "<!ENTITY e0 \"" + value + "\">";
    for (int level = 1; level <= 5; ++level)
        tenfold << "<!ENTITY e" << level << " \"" << juce::String::repeatedString ("&e" + juce::String (level - 1) + ";", 10) << "\">";

    const int deep = 100000;
    const auto opening = "<" + tag + " " + attribute + "=\"" + value + "\">";
    const auto nested = [] (int depth) { return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth); };
    const auto selfNaming = "<!DOCTYPE " + tag + " [<!ENTITY a \"x&a;\">]>";
    // Built as a std::string: a juce::String grows by exactly what is appended, which would
    // make 10^5 appends quadratic.
    const auto manyAttributes = [] (int count, int firstNumber = 0)
    {
        std::string attributes;
        for (int i = firstNumber; i < firstNumber + count; ++i)
            attributes += " x" + std::to_string (i) + "=\"\"";
        return juce::String (attributes);
    };
    // Empty children, each with a name of its own or all with one.
    const auto emptyChildren = [] (int count, bool distinctNames)
    {
        std::string children;
        for (int i = 0; i < count; ++i)
            children += distinctNames ? "<n" + std::to_string (i) + "/>" : "<b/>";
        return juce::String (children);
    };

    std::vector<HostileText> texts;
    const auto add = [&] (const juce::String& name, const juce::String& text, bool taken)
    { texts.push_back ({ name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), taken }); };
    const auto addBytes = [&] (const juce::String& name, const std::string& bytes, bool taken)
    { texts.push_back ({ name, juce::MemoryBlock (bytes.data(), bytes.size()), taken }); };
    constexpr bool refused = false, taken = true;

    // Declarations, and texts cut short.
    add ("a self-naming entity", withEntities ("<!ENTITY a \"x&a;\">", "&a;"), refused);
    add ("mutually naming entities", withEntities ("<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">", "&a;"), refused);
    add ("nested entities expanding to 10^5 copies", withEntities (tenfold, "&e5;"), refused);
    add ("an external entity naming a file", withEntities ("<!ENTITY v SYSTEM \"" + secretFile.getFullPathName() + "\">", "&v;"), refused);
    add ("an external entity naming a FIFO", withEntities ("<!ENTITY v SYSTEM \"" + fifo.getFullPathName() + "\">", "&v;"), refused);
    add ("an external document type naming a file",
         declaration + "<!DOCTYPE " + tag + " SYSTEM \"" + secretFile.getFullPathName() + "\">" + element ("&v;"), refused);
    add ("a declared entity in an otherwise whole element", withEntities ("<!ENTITY v \"" + value + "\">", "&v;"), refused);
    add ("a document type without entities", "<!DOCTYPE " + tag + ">" + element (value), refused);
    add ("a document type in lower case", "<!doctype " + tag + ">" + element (value), refused);
    add ("cut right after an attribute", declaration + "<" + tag + " " + attribute + "=\"" + value + "\"", refused);
    add ("cut inside a value", declaration + "<" + tag + " " + attribute + "=\"" + value.dropLastCharacters (1), refused);
    add ("cut before \"/>\"", declaration + "<" + tag + " " + attribute + "=\"" + value + "\" ", refused);
    add ("cut between \"/\" and \">\"", declaration + "<" + tag + " " + attribute + "=\"" + value + "\"/", refused);
    add ("an unclosed element", declaration + opening, refused);
    add ("a second element behind the first", declaration + element (value) + element (value), refused);

    // Comment and instruction openers that are also closers for a reader that looks for the
    // closer from the opener's first byte. The first is the text that crashed JUCE's reader
    // behind the old check: the declaration sits in the comment's tail.
    add ("a comment opener that closes, an instruction and a self-naming entity",
         "<!--><?x -->" + selfNaming + element ("&a;") + "<?x ?>" + element (value), refused);
    add ("a comment opener that closes, an instruction and an entity naming a FIFO",
         "<!--><?x --><!DOCTYPE " + tag + " [<!ENTITY v SYSTEM \"" + fifo.getFullPathName() + "\">]>" + element ("&v;") + "<?x ?>"
             + element (value),
         refused);
    add ("a comment opener that closes, hiding a decoy element", "<!--> " + element ("0.9") + " -->" + element (value), taken);
    add ("an instruction opener that closes", "<?>" + element (value), refused);
    add ("an instruction holding a declaration", "<?x " + selfNaming + " ?>" + element (value), taken);
    add ("\"--\" inside a comment", "<!-- a -- b -->" + element (value), refused);
    add ("a comment that ends in \"--->\"", "<!-- a --->" + element (value), refused);

    // Markup inside quoted attribute values.
    add ("a '<' inside a value", "<" + tag + " x=\"" + selfNaming + "\" " + attribute + "=\"" + value + "\"/>", refused);
    add ("closers and quotes inside values", withOtherAttributes ("x='\"--> ?> ]]>' y=\"'/>\""), taken);
    add ("a declaration written with character numbers inside a value",
         withOtherAttributes ("x=\"&#60;!DOCTYPE " + tag + " [&#60;!ENTITY a '&#38;a;'>]>\""), taken);

    // Declarations hidden inside each kind of markup, and where no markup hides them.
    add ("a declaration inside a comment", "<!-- " + selfNaming + " -->" + element (value), taken);
    add ("a declaration inside a CDATA section", withContent ("<![CDATA[" + selfNaming + "]]>"), taken);
    add ("a declaration inside the element", withContent (selfNaming), refused);
    add ("an entity declaration inside the element", withContent ("<!ENTITY a \"x\">"), refused);
    add ("a declaration after the element", element (value) + selfNaming, refused);
    add ("a CDATA section before the element", "<![CDATA[x]]>" + element (value), refused);

    // Byte-order marks and encodings: JUCE's own reading of bytes is the reference.
    const auto document = declaration + element (value);
    add ("a UTF-8 byte-order mark", juce::String::fromUTF8 ("\xef\xbb\xbf") + document, taken);
    add ("two UTF-8 byte-order marks", juce::String::fromUTF8 ("\xef\xbb\xbf\xef\xbb\xbf") + document, refused);
    add ("a UTF-8 byte-order mark after the declaration", declaration + juce::String::fromUTF8 ("\xef\xbb\xbf") + element (value), refused);
    add ("a declaration that names another encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + withContent (juce::String::fromUTF8 ("\xc3\xa9")), taken);
    for (const bool bigEndian : { false, true })
    {
        const auto utf16 = utf16Of (document + juce::String::fromUTF8 ("<!-- \xf0\x9f\x8e\xb5 -->"), bigEndian);
        texts.push_back ({ juce::String ("UTF-16 ") + (bigEndian ? "big" : "little") + "-endian with its byte-order mark", utf16, taken });
    }
    for (const bool bigEndian : { false, true })
    {
        // XML knows UTF-16 only by its mark; JUCE read such bytes as UTF-8 and stopped at the first NUL.
        auto unmarked = utf16Of (document, bigEndian);
        unmarked.removeSection (0, 2);
        texts.push_back ({ juce::String ("UTF-16 ") + (bigEndian ? "big" : "little") + "-endian without its byte-order mark", unmarked, refused });
    }
    addBytes ("a UTF-16 byte-order mark in front of UTF-8", "\xff\xfe" + document.toStdString(), refused);
    {
        auto loneSurrogate = utf16Of (element (value), false);
        loneSurrogate.append ("\x00\xd8", 2);
        texts.push_back ({ "UTF-16 with a lone surrogate", loneSurrogate, refused });
    }
    addBytes ("Windows-1252 bytes, which JUCE reads as such", declaration.toStdString() + "<!-- F\xfcr -->" + element (value).toStdString(), taken);

    // NUL bytes, which no text may hold.
    addBytes ("a NUL byte after the element", element (value).toStdString() + std::string (1, '\0'), refused);
    addBytes ("a NUL byte inside a value",
              "<" + tag.toStdString() + " " + attribute.toStdString() + "=\"" + value.toStdString() + std::string (1, '\0') + "\"/>", refused);
    addBytes ("a NUL byte before a declaration", element (value).toStdString() + std::string (1, '\0') + selfNaming.toStdString(), refused);

    // White space that XML does not count as such.
    add ("a form feed between tag and attribute", "<" + tag + "\f" + attribute + "=\"" + value + "\"/>", refused);
    add ("a vertical tab before the element", "\v" + element (value), refused);
    add ("a no-break space between tag and attribute",
         "<" + tag + juce::String::fromUTF8 ("\xc2\xa0") + attribute + "=\"" + value + "\"/>", refused);
    add ("a no-break space before the element", juce::String::fromUTF8 ("\xc2\xa0") + element (value), refused);
    add ("an ideographic space between attributes",
         withOtherAttributes (juce::String::fromUTF8 ("x=\"1\"\xe3\x80\x80y=\"2\"")), refused);

    // References to entities nobody declared, and to characters XML does not allow.
    add ("an undeclared entity", declaration + element ("&v;"), refused);
    add ("an undeclared entity in the text", withContent ("&nbsp;"), refused);
    add ("a predefined entity in upper case", element ("&AMP;"), refused);
    add ("an entity without its semicolon", element ("&amp"), refused);
    for (const auto* reference : { "&#0;", "&#1;", "&#xD800;", "&#xFFFE;", "&#x110000;", "&#99999999999;" })
        add (juce::String ("a reference to the invalid character ") + reference, element (value + reference), refused);

    // Nesting beyond the bound, hidden inside each kind of markup and in the open.
    add ("elements nested 10^5 deep", declaration + opening + nested (deep) + "</" + tag + ">", refused);
    add ("elements nested exactly to the bound", withContent (nested (outsidexml::maxDepth - 1)), taken);
    add ("elements nested one beyond the bound", withContent (nested (outsidexml::maxDepth)), refused);
    add ("nesting inside a comment", withContent ("<!-- " + nested (1000) + " -->"), taken);
    add ("nesting inside an instruction", withContent ("<?x " + nested (1000) + " ?>"), taken);
    add ("nesting inside a CDATA section", withContent ("<![CDATA[" + nested (1000) + "]]>"), taken);
    add ("nesting written with character numbers inside a value",
         withOtherAttributes ("x=\"" + juce::String::repeatedString ("&#60;a>", 1000) + "\""), taken);

    // Many and large attributes.
    add ("attributes up to the bound", withOtherAttributes (manyAttributes (outsidexml::maxAttributes - 1)), taken);
    add ("one attribute beyond the bound", withOtherAttributes (manyAttributes (outsidexml::maxAttributes)), refused);
    add ("10^5 attributes", withOtherAttributes (manyAttributes (100000)), refused);
    add ("an attribute given twice", "<" + tag + " " + attribute + "=\"" + value + "\" " + attribute + "=\"0.9\"/>", refused);
    add ("a 1 MiB attribute value", withOtherAttributes ("x=\"" + juce::String::repeatedString ("x", 1 << 20) + "\""), taken);

    // Many elements and many names. The route's tag and attribute are two of the names.
    add ("distinct names up to the bound", withContent (emptyChildren (outsidexml::maxDistinctNames - 2, true)), taken);
    add ("one distinct name beyond the bound", withContent (emptyChildren (outsidexml::maxDistinctNames - 1, true)), refused);
    {
        juce::String attributeNames;
        for (int first = 0; first < outsidexml::maxDistinctNames; first += outsidexml::maxAttributes / 2)
            attributeNames << "<b" << manyAttributes (outsidexml::maxAttributes / 2, first) << "/>";
        add ("distinct attribute names beyond the bound", withContent (attributeNames), refused);
    }
    add ("elements up to the bound", withContent (emptyChildren (outsidexml::maxElements - 1, false)), taken);
    add ("one element beyond the bound", withContent (emptyChildren (outsidexml::maxElements, false)), refused);
    add ("elements and runs of text one beyond the bound", withContent (juce::String::repeatedString ("<b/>x", outsidexml::maxElements / 2)), refused);

    return texts;
}

/** JUCE's binary wrapping of a state text (as copyXmlToBinary writes it), with a true length. */
inline juce::MemoryBlock binaryStateOf (const juce::MemoryBlock& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getSize());
    out.write (text.getData(), text.getSize());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock binaryStateOf (const juce::String& text)
{
    return binaryStateOf (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

#if ! JUCE_WINDOWS
/** A FIFO in place of a file, watched: no reader that opens it goes unseen, however briefly it
    holds it open, and a reader that would block forever is let go.

    The kernel reports every close of the FIFO by a reader (inotify's IN_CLOSE_NOWRITE, watched
    from before the constructor returns; the watchdog only ever opens it for writing), so a
    reader that opens and closes at once is seen as surely as one that stays. The watchdog
    waits in a blocking open for writing, which the kernel ends as soon as a reader has opened
    the FIFO since the wait began, even one blocked in its own open or one already gone; it
    feeds that reader a text and closes, so a reader that waits gets its end of file and the
    test sees that it opened the FIFO at all, and a reader that still holds it is seen too.

    The watchdog holds the FIFO itself (not its path) through /proc/self/fd: a file the plug-in
    saves in the FIFO's place is no FIFO to watch, and the destructor wakes the waiting open by
    opening that same FIFO for reading. */
class WatchedFifo
{
public:
    explicit WatchedFifo (const juce::File& place, std::string feed = "<x/>")
        : path (place.getFullPathName().toStdString()), text (std::move (feed))
    {
        place.deleteRecursively();
        place.getParentDirectory().createDirectory();
        if (mkfifo (path.c_str(), 0600) != 0)
            return;
        // O_PATH opens neither end: no reader, no writer, and no open the kernel reports.
        fifoHandle = ::open (path.c_str(), O_PATH | O_CLOEXEC);
        closes = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        made = fifoHandle >= 0 && closes >= 0 && inotify_add_watch (closes, handlePath().c_str(), IN_CLOSE_NOWRITE) >= 0;
        if (made)
            watchdog = std::thread ([this] { watch(); });
    }

    ~WatchedFifo()
    {
        if (watchdog.joinable())
        {
            stopping = true;
            // A reader of our own ends the watchdog's waiting open.
            const int wake = ::open (handlePath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            watchdog.join();
            if (wake >= 0)
                ::close (wake);
        }
        for (const int descriptor : { fifoHandle, closes })
            if (descriptor >= 0)
                ::close (descriptor);

        // Only the FIFO goes: a file the plug-in has saved in its place stays.
        struct stat status {};
        if (::lstat (path.c_str(), &status) == 0 && S_ISFIFO (status.st_mode))
            ::unlink (path.c_str());
    }

    bool isMade() const noexcept { return made; }

    /** How many readers have opened the FIFO, at least: 0 exactly when none has. (The kernel
        merges reports of closes that follow each other unread, so two may count as one.) */
    int readersSeen() const
    {
        const std::lock_guard<std::mutex> lock (countLock);
        alignas (inotify_event) char events[4096];
        for (;;)
        {
            const auto length = ::read (closes, events, sizeof (events));
            if (length <= 0)
                break;
            for (ssize_t offset = 0; offset < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (events + offset);
                if ((event->mask & IN_CLOSE_NOWRITE) != 0)
                    ++readerCloses;
                offset += (ssize_t) (sizeof (inotify_event) + event->len);
            }
        }
        return std::max (readerCloses, watchdogWakings.load());
    }

private:
    std::string handlePath() const { return "/proc/self/fd/" + std::to_string (fifoHandle); }

    void watch()
    {
        // A reader may be gone by the time the text is written: the write then fails with
        // EPIPE instead of ending the process.
        sigset_t brokenPipe;
        sigemptyset (&brokenPipe);
        sigaddset (&brokenPipe, SIGPIPE);
        pthread_sigmask (SIG_BLOCK, &brokenPipe, nullptr);

        const auto fifo = handlePath();
        while (! stopping)
        {
            const int descriptor = ::open (fifo.c_str(), O_WRONLY | O_CLOEXEC);
            if (descriptor < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (stopping)
            {
                ::close (descriptor); // woken by the destructor's own reader
                return;
            }
            ++watchdogWakings;
            [[maybe_unused]] const auto written = ::write (descriptor, text.data(), text.size());
            ::close (descriptor);
            waitUntilNoReaderHoldsIt (fifo);
        }
    }

    /** A reader still holding the FIFO open would end the next waiting open at once: wait
        until it has let go (or the test ends). */
    void waitUntilNoReaderHoldsIt (const std::string& fifo)
    {
        while (! stopping)
        {
            const int descriptor = ::open (fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (descriptor < 0)
                return; // ENXIO: no reader holds it
            ::close (descriptor);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    const std::string path;
    const std::string text;
    int fifoHandle = -1;
    int closes = -1; // the inotify descriptor that reports every close of the FIFO by a reader
    bool made = false;
    std::atomic<bool> stopping { false };
    std::atomic<int> watchdogWakings { 0 };
    mutable std::mutex countLock;
    mutable int readerCloses = 0;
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
