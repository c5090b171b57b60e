#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

namespace kestrin
{
/** The Standalone app's own settings (the audio device, the window's place, the plug-in's
    state), which JUCE's StandaloneFilterWindow keeps in the PropertySet it is handed. They stay
    in the file JUCE's PropertiesFile has always used and in its XML format, so the settings
    users have load as before: a `PROPERTIES` element holding one `VALUE` element per key, its
    value in the `val` attribute or, when the value is itself XML (the audio setup), as the
    VALUE's child element.

    The file is read with the one outside reader and its caps, never with JUCE's reader, which
    opens any file a document type names. A file that cannot be read this way gives no settings
    (the app's defaults) and is set aside under the name of refusedFile() at the first save,
    never overwritten in place. A save writes only what the reader takes back, by replacing the
    name, so it never writes through a link planted there. As with JUCE's PropertiesFile, a
    change is saved a few seconds later and on destruction. */
class StandaloneSettings : public juce::PropertySet,
                           private juce::Timer
{
public:
    explicit StandaloneSettings (const juce::File& file);
    ~StandaloneSettings() override;

    /** Where JUCE's Standalone app keeps its settings: `~/.config/<name>.settings` on Linux,
        `%APPDATA%\<name>\<name>.settings` on Windows. */
    static juce::File defaultFile (const juce::String& applicationName);

    /** The name a refused file is set aside under, beside the settings file. */
    static juce::File refusedFile (const juce::File& settingsFile);

    /** Holds the plug-in's state (at most 1 MiB of text, base64-encoded) with room to spare. */
    static constexpr size_t maxFileBytes = 2 * 1024 * 1024;

    /** The app writes fewer than ten keys; a file never gives more than this many. */
    static constexpr int maxValues = 256;

    /** The keys whose values JUCE's window decodes beyond plain text: the audio setup with
        JUCE's XML reader, the plug-in's state from base64 into a block of the size its text
        claims. A value of either that the window must not be handed is dropped on loading. */
    static constexpr const char* audioSetupKey = "audioSetup";
    static constexpr const char* pluginStateKey = "filterState";

    /** True when the file held something the reader refused, which the next save sets aside. */
    bool wasRefused() const noexcept { return refusedFileInPlace; }

    /** Writes the file when a value has changed since the last save. */
    bool saveIfNeeded();

    /** Writes the file now. False, with the file as it was, when the text would be larger than
        maxFileBytes or a refused file cannot be set aside or the write fails. */
    bool save();

    const juce::File& getFile() const noexcept { return file; }

private:
    void load();
    bool setRefusedFileAside();
    juce::MemoryBlock documentBytes();

    void propertyChanged() override;
    void timerCallback() override;

    const juce::File file;
    bool needsWriting = false;
    bool refusedFileInPlace = false;

    JUCE_DECLARE_NON_COPYABLE (StandaloneSettings)
};
} // namespace kestrin
