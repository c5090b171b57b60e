#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The maker's global settings and this product's own settings, each one XML element in a
    file under the all-users Documents folder, plus the folders for settings, news and
    presets. Several owners keep a store each; they meet only on disk, and the last save wins. */
class SettingsStore
{
public:
    SettingsStore();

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

    void saveGlobal();
    bool saveProduct();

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

    juce::XmlElement& global();
    juce::XmlElement& product();

    static std::unique_ptr<juce::XmlElement> loadDocument (const juce::String& path, const juce::String& defaultTag);
    static bool saveDocument (const juce::XmlElement* element, const juce::String& path);
};
