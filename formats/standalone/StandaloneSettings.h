#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "core/platform/SettingsFile.h"

#include <memory>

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
    (the app's defaults). A save writes only what the reader takes back, by replacing the name,
    so it never writes through a link planted there; whatever is in the file's place then that
    the reader refuses is set aside under the name of refusedFile(), never overwritten (see
    settingsfile::save). Where the values cannot all be written within the cap because of keys
    the window never writes (JUCE's writer escapes an accented letter to three times its
    size), the file is set aside, the window's values are written and the others dropped
    from memory, so the window's later saves go through. As with JUCE's PropertiesFile, a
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

    /** The name a refused file is set aside under now, beside the settings file. */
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

    /** True when the file held something the reader refused when it was loaded, and no save
        has written the file since. */
    bool wasRefused() const noexcept { return refusedFileInPlace; }

    /** How the last save went, and why not where it was not written. */
    const settingsfile::SaveReport& getLastSave() const noexcept { return lastSave; }

    /** Writes the file when a value has changed since the last save. */
    bool saveIfNeeded();

    /** Writes the file now. False, with the file as it was, when even the window's values
        would be larger than maxFileBytes, or a refused file cannot be set aside, or the write
        fails; getLastSave says why. True also when only the window's values were written. */
    bool save();

    const juce::File& getFile() const noexcept { return file; }

private:
    void load();
    std::unique_ptr<juce::XmlElement> document();
    void keepOnlyWindowValues();

    void propertyChanged() override;
    void timerCallback() override;

    const juce::File file;
    bool needsWriting = false;
    bool refusedFileInPlace = false;
    settingsfile::SaveReport lastSave;

    JUCE_DECLARE_NON_COPYABLE (StandaloneSettings)
};
} // namespace kestrin
