#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Saving a settings file (the plug-in's own and shared ones, the Standalone app's) so that the
    next load never loses what it held. The text is judged by the one outside reader with the
    file's cap before it is written, and the file on disk is judged when the save happens, never
    earlier: another process may have replaced it since it was loaded. */
namespace settingsfile
{
/** A file set aside keeps its name followed by this (or by this, a dash and a number, where a
    folder has the plain name). */
inline constexpr auto refusedSuffix = ".refused";

/** What a store tells the save about its file. */
struct Rules
{
    /** The cap its reader reads the file with. */
    size_t maxBytes = 0;

    /** False for a file that other products write too: a file there that our reader refuses
        is another's to keep, and is left alone; nothing is written. True for a file only this
        product writes: whatever is there that the reader refuses is set aside, and written
        afresh. */
    bool onlyThisProductWrites = false;

    /** Whether an element the reader built from the file is a settings document of this
        store at all (another is set aside like a text the reader refuses). None: any is. */
    std::function<bool (const juce::XmlElement&)> isSettingsDocument;

    /** For a file only this product writes: the document with only the values this product
        puts there. When the whole document cannot be written within the cap (a value of
        another's grows when escaped, or there are more values than the reader takes), this is
        written instead and the file on disk that holds more is set aside first. None: the
        whole document or nothing. */
    std::function<std::unique_ptr<juce::XmlElement> (const juce::XmlElement&)> ownValuesOnly;
};

/** How a save went. */
struct SaveReport
{
    bool written = false;

    /** The whole document did not fit: only the values of `Rules::ownValuesOnly` were written.
        What the file on disk held besides them is in the file set aside. */
    bool wroteOwnValuesOnly = false;

    /** Where the file on disk was moved before the save, if it was. */
    juce::File setAsideAs;

    /** Why nothing was written, for a person to read. Empty when written. */
    juce::String problem;
};

/** The name the file is set aside under: its name and refusedSuffix, or the first of
    "-2", "-3"... after that which no folder has. A file or a link of that name is replaced. */
juce::File setAsideName (const juce::File& file);

/** Writes the document to the file by replacing the name (never through a link), as JUCE's
    writer writes it (XML declaration, lines wrapped at 60 columns), following the rules. */
SaveReport save (const juce::File& file, const juce::XmlElement& document, const Rules& rules);
} // namespace settingsfile
