#include "core/platform/SettingsFile.h"

#include "core/platform/OutsideXml.h"
#include "core/platform/Platform.h"

namespace settingsfile
{
namespace
{
/** Folders of the set-aside names tried before giving up; a person does not make more. */
constexpr int maxSetAsideNames = 100;

juce::MemoryBlock textOf (const juce::XmlElement& document)
{
    juce::MemoryOutputStream text;
    document.writeTo (text);
    return text.getMemoryBlock();
}

bool readerTakes (const juce::MemoryBlock& text, size_t maxBytes)
{
    return static_cast<bool> (outsidexml::parse (text.getData(), text.getSize(), maxBytes));
}

/** What the file's place holds as the save happens. */
struct OnDisk
{
    /** Something a save in its place would lose: a text the reader or the store refuses, or
        anything there that cannot be read, which may hold anything. */
    bool refused = false;
    /** What the reader built, when it took the text. */
    std::unique_ptr<juce::XmlElement> element;
};

OnDisk lookAtTheFile (const juce::File& file, const Rules& rules)
{
    OnDisk onDisk;
    const auto start = platform::readStartOfRegularFile (file, rules.maxBytes);
    if (! start.readable)
    {
        // Nothing there, or a link to nothing, holds nothing to lose.
        onDisk.refused = file.exists();
        return onDisk;
    }

    if (start.bytes.isEmpty() && ! start.hasMore)
        return onDisk; // an empty file, as loading makes one

    if (! start.hasMore)
        onDisk.element = outsidexml::parse (start.bytes.getData(), start.bytes.getSize(), rules.maxBytes).element;

    onDisk.refused = onDisk.element == nullptr || (rules.isSettingsDocument && ! rules.isSettingsDocument (*onDisk.element));
    return onDisk;
}

bool holdsMoreThanOwnValues (const juce::XmlElement& onDisk, const Rules& rules)
{
    const auto own = rules.ownValuesOnly (onDisk);
    return ! own->isEquivalentTo (&onDisk, true);
}

SaveReport notWritten (SaveReport report, const juce::String& problem)
{
    report.written = false;
    report.wroteOwnValuesOnly = false;
    report.problem = problem;
    return report;
}
} // namespace

juce::File setAsideName (const juce::File& file)
{
    const auto plainName = file.getFileName() + refusedSuffix;
    auto candidate = file.getSiblingFile (plainName);

    // A folder of the name is the user's: it is never replaced, the next name is taken.
    for (int number = 2; candidate.isDirectory() && number <= maxSetAsideNames; ++number)
        candidate = file.getSiblingFile (plainName + "-" + juce::String (number));
    return candidate;
}

SaveReport save (const juce::File& file, const juce::XmlElement& document, const Rules& rules)
{
    SaveReport report;

    // A text the reader refuses would lose every value at the next load, and with it at the
    // next save. Where a value this product never writes (one of another's that JUCE's writer
    // escapes past the cap, or one more than the reader takes) is what stops the whole, the
    // product's own values are written and the file holding the rest is set aside below.
    auto text = textOf (document);
    if (! readerTakes (text, rules.maxBytes))
    {
        if (! rules.onlyThisProductWrites || ! rules.ownValuesOnly)
            return notWritten (report, "the settings written out would be more than the reader takes back");

        text = textOf (*rules.ownValuesOnly (document));
        if (! readerTakes (text, rules.maxBytes))
            return notWritten (report, "this product's own settings written out would be more than the reader takes back");
        report.wroteOwnValuesOnly = true;
    }

    // Judged now, not when the settings were loaded: another process may have set the file
    // aside and written a good one since, which must not be moved over the one set aside.
    const auto onDisk = lookAtTheFile (file, rules);
    const auto wouldLoseValues = report.wroteOwnValuesOnly && onDisk.element != nullptr && holdsMoreThanOwnValues (*onDisk.element, rules);
    if (onDisk.refused || wouldLoseValues)
    {
        if (! rules.onlyThisProductWrites)
            return notWritten (report, "the file holds settings the reader refuses, which are left for whoever wrote them");

        const auto aside = setAsideName (file);
        if (! platform::renameReplacing (file, aside))
            return notWritten (report, "what is in the file's place could not be set aside as " + aside.getFullPathName());
        report.setAsideAs = aside;
    }

    if (! platform::replaceFileWithData (file, text.getData(), text.getSize()))
        return notWritten (report, "the file could not be written");

    report.written = true;
    return report;
}
} // namespace settingsfile
