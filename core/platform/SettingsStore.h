#pragma once

#include "core/platform/OutsideXml.h"
#include "core/platform/SettingsFile.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The maker's global settings and this product's own settings, each one XML element in a
    file under the all-users Documents folder, plus the folders for settings, news and
    presets. Several owners keep a store each; they meet only on disk, and the last save wins.

    A save never writes a text the store's own reader would refuse (the next load would keep
    no key at all), and never replaces a file the reader refuses (see settingsfile::save): the
    global file, which all of the maker's products share and another's reader may take, is
    left alone and the change lasts in memory; this product's own file is set aside under a
    name that says so. Where this product's file cannot be written whole because of keys the
    store did not set (another's, which the reader takes at most maxAttributes of, or whose
    values JUCE's writer escapes past the cap), the file is set aside and the keys set since
    the last load are written. */
class SettingsStore
{
public:
    SettingsStore();

    /** A settings file holds a few dozen short attributes; a file larger than this is not ours. */
    static constexpr size_t maxFileBytes = 256 * 1024;

    /** The most attributes a loaded settings element keeps. The global file is shared by all
        of the maker's products, so keys this product does not know are kept too, up to this
        many, however many a hostile file holds: as many as the reader takes on one element. */
    static constexpr int maxAttributes = outsidexml::maxAttributes;

    /** A product file the reader refuses is kept under its name followed by this when the
        store saves over it (see settingsfile::setAsideName). */
    static constexpr auto refusedFileSuffix = settingsfile::refusedSuffix;

    /** The element a parsed settings file gives: a new element of the same tag name holding
        the first maxAttributes attributes of `parsed`, sorted by name ignoring case (names
        equal but for case stay in file order); child elements and text are not kept. Takes
        the attributes out of `parsed` from the front, so it reads each once whatever their
        number. */
    static std::unique_ptr<juce::XmlElement> keptSortedAttributes (juce::XmlElement& parsed);

    juce::String getBaseFolder() const;
    juce::String getSettingsFolder() const;
    juce::String getTempFolder() const;
    juce::String getNewsFolder() const;
    juce::String getPresetsFolder() const;

    juce::String getGlobalFile() const;
    juce::String getProductFile() const;
    juce::String getNewsFile() const;

    /** (Re)load a document from its file, dropping unsaved changes of this store. */
    juce::XmlElement* loadGlobal();
    juce::XmlElement* loadProduct();

    /** Nothing is written when the text would be refused at the next load, or while the file
        holds one the reader refuses; the change stays in this store's memory. */
    void saveGlobal();
    /** False when nothing was written: even the keys set since the last load would be refused
        at the next load, or a refused file could not be set aside, or the write failed. True
        also when only those keys were written (see getLastProductSave). */
    bool saveProduct();

    /** How the last save of each document went, and why not where it was not written. */
    const settingsfile::SaveReport& getLastGlobalSave() const noexcept { return lastGlobalSave; }
    const settingsfile::SaveReport& getLastProductSave() const noexcept { return lastProductSave; }

    bool getGlobalBool (const juce::String& key, bool defaultValue);
    bool getProductBool (const juce::String& key, bool defaultValue);
    /** The default also for a value that is not a finite number ("nan", "inf", "abc"). */
    double getProductDouble (const juce::String& key, double defaultValue);

    void setGlobalInt (const juce::String& key, int value);
    void setProductInt (const juce::String& key, int value);
    void setProductDouble (const juce::String& key, double value);

    const juce::String productName;
    const juce::String makerFolderName;

private:
    std::unique_ptr<juce::XmlElement> productSettings;
    std::unique_ptr<juce::XmlElement> globalSettings;
    /** The product keys this store has set since it loaded the product document. */
    juce::StringArray productKeysSet;
    settingsfile::SaveReport lastGlobalSave, lastProductSave;

    juce::XmlElement& global();
    juce::XmlElement& product();

    static std::unique_ptr<juce::XmlElement> loadDocument (const juce::String& path, const juce::String& defaultTag);
    static settingsfile::Rules globalFileRules();
    settingsfile::Rules productFileRules() const;
};
