#include "formats/standalone/StandaloneSettings.h"

#include "core/platform/JuceBase64.h"
#include "core/platform/OutsideXml.h"
#include "core/platform/SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace kestrin
{
namespace
{
// The names JUCE's PropertiesFile reads and writes.
constexpr const char* propertiesTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

/** Every key JUCE's StandaloneFilterWindow and its plug-in holder write: the values the app
    owns. Any other in the file was put there by someone else. */
constexpr const char* windowKeys[] = { StandaloneSettings::audioSetupKey, StandaloneSettings::pluginStateKey,
                                       "shouldMuteInput", "lastStateFile", "windowX", "windowY" };

bool isWindowKey (const juce::String& key)
{
    for (const auto* windowKey : windowKeys)
        if (key == windowKey)
            return true;
    return false;
}

/** The document with only the VALUEs of the window's keys. */
std::unique_ptr<juce::XmlElement> windowValuesOnly (const juce::XmlElement& document)
{
    auto own = std::make_unique<juce::XmlElement> (document.getTagName());
    for (const auto* value : document.getChildWithTagNameIterator (valueTag))
        if (isWindowKey (value->getStringAttribute (nameAttribute)))
            own->addChildElement (new juce::XmlElement (*value));
    return own;
}

settingsfile::Rules settingsFileRules()
{
    // Only the app writes its settings file.
    settingsfile::Rules rules;
    rules.maxBytes = StandaloneSettings::maxFileBytes;
    rules.onlyThisProductWrites = true;
    rules.isSettingsDocument = [] (const juce::XmlElement& element) { return element.hasTagName (propertiesTag); };
    rules.ownValuesOnly = windowValuesOnly;
    return rules;
}

// JUCE writes a value's element on one line when it hands it out, and reads it back that way.
juce::String singleLineText (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

/** A value as JUCE's PropertiesFile reads it: the VALUE's first child, else its attribute. */
juce::String textOfValue (const juce::XmlElement& value)
{
    if (const auto* child = value.getFirstChildElement())
        return singleLineText (*child);
    return value.getStringAttribute (valueAttribute);
}

/** The value as the app may be handed it, or nothing. A value the one reader takes as XML is
    handed on as JUCE's own writing of the element that reader built. JUCE's window parses the
    audio setup with JUCE's own reader (the one value it asks for as XML), so markup there that
    the one reader refuses is dropped; in other values it is only text. */
std::optional<juce::String> keptValueText (const juce::String& name, const juce::String& text)
{
    if (text.containsChar ('<'))
    {
        if (const auto parsed = outsidexml::parse (text, StandaloneSettings::maxFileBytes))
            return singleLineText (*parsed.element);
        if (name == StandaloneSettings::audioSetupKey)
            return std::nullopt;
    }

    // JUCE decodes the plug-in's state into a block as large as its text claims; a text
    // without a dot it refuses before making anything.
    if (name == StandaloneSettings::pluginStateKey && text.containsChar ('.') && ! jucebase64::claimedBytesWithinText (text))
        return std::nullopt;

    return text;
}

/** Levels of elements, the element's own included; the reader's bound keeps the recursion short. */
int depthOf (const juce::XmlElement& element)
{
    int deepestChild = 0;
    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepestChild = juce::jmax (deepestChild, depthOf (*child));
    return 1 + deepestChild;
}

/** The value as an element to write inside its VALUE, where JUCE's PropertiesFile would write
    one and the whole file stays within the reader's depth bound; otherwise the value is
    written as the attribute, which reads back as the same text. */
std::unique_ptr<juce::XmlElement> valueAsElement (const juce::String& text)
{
    if (! text.containsChar ('<'))
        return {};

    auto parsed = outsidexml::parse (text, StandaloneSettings::maxFileBytes);
    constexpr int levelsAboveTheValue = 2; // PROPERTIES and VALUE
    if (! parsed || depthOf (*parsed.element) > outsidexml::maxDepth - levelsAboveTheValue)
        return {};

    return std::move (parsed.element);
}
} // namespace

StandaloneSettings::StandaloneSettings (const juce::File& settingsFile)
    : file (settingsFile)
{
    load();
}

StandaloneSettings::~StandaloneSettings()
{
    stopTimer();
    saveIfNeeded();
}

juce::File StandaloneSettings::defaultFile (const juce::String& applicationName)
{
    // The options JUCE's own Standalone app gives its PropertiesFile.
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#endif
    return options.getDefaultFile();
}

juce::File StandaloneSettings::refusedFile (const juce::File& settingsFile)
{
    return settingsfile::setAsideName (settingsFile);
}

void StandaloneSettings::load()
{
    const auto parsed = outsidexml::parseFile (file, maxFileBytes);
    if (! parsed || ! parsed.element->hasTagName (propertiesTag))
    {
        // No file at all is a first start; a folder in its place is left alone.
        refusedFileInPlace = file.existsAsFile();
        return;
    }

    auto& values = getAllProperties();
    for (const auto* value : parsed.element->getChildWithTagNameIterator (valueTag))
    {
        const auto name = value->getStringAttribute (nameAttribute);
        if (name.isEmpty() || (values.size() >= maxValues && ! values.containsKey (name)))
            continue;

        // A later value of a name replaces an earlier one, as in JUCE's reading.
        if (const auto text = keptValueText (name, textOfValue (*value)))
            values.set (name, *text);
    }
}

std::unique_ptr<juce::XmlElement> StandaloneSettings::document()
{
    auto document = std::make_unique<juce::XmlElement> (propertiesTag);
    const auto& values = getAllProperties();

    for (int index = 0; index < values.size(); ++index)
    {
        auto* value = document->createNewChildElement (valueTag);
        value->setAttribute (nameAttribute, values.getAllKeys()[index]);

        const auto& text = values.getAllValues()[index];
        if (auto element = valueAsElement (text))
            value->addChildElement (element.release());
        else
            value->setAttribute (valueAttribute, text);
    }
    return document;
}

void StandaloneSettings::keepOnlyWindowValues()
{
    auto& values = getAllProperties();
    for (const auto& key : juce::StringArray (values.getAllKeys()))
        if (! isWindowKey (key))
            values.remove (juce::StringRef (key)); // not a change to save: the file on disk no longer holds it either
}

bool StandaloneSettings::save()
{
    const juce::ScopedLock valuesLock (getLock());
    stopTimer();

    if (! file.getParentDirectory().createDirectory().wasOk())
    {
        lastSave = {};
        lastSave.problem = "the settings folder could not be made";
        return false;
    }

    lastSave = settingsfile::save (file, *document(), settingsFileRules());
    if (! lastSave.written)
        return false;

    // The values of others that did not fit are in the file set aside; what stays in memory
    // is what the file holds, so the next save writes the whole again.
    if (lastSave.wroteOwnValuesOnly)
        keepOnlyWindowValues();

    refusedFileInPlace = false;
    needsWriting = false;
    return true;
}

bool StandaloneSettings::saveIfNeeded()
{
    const juce::ScopedLock valuesLock (getLock());
    return ! needsWriting || save();
}

void StandaloneSettings::propertyChanged()
{
    needsWriting = true;
    // As JUCE's PropertiesFile does, so that a crash loses only the last few seconds.
    constexpr int saveDelayMilliseconds = 3000;
    startTimer (saveDelayMilliseconds);
}

void StandaloneSettings::timerCallback()
{
    saveIfNeeded();
}
} // namespace kestrin
