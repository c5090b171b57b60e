#include "core/platform/SettingsStore.h"

#include "core/platform/OutsideXml.h"
#include "core/platform/Platform.h"
#include "core/platform/SettingsFile.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
/** Follows a linked folder to its target and creates the folder when it is missing. */
juce::String ensureFolder (juce::String path)
{
    juce::File folder (path);

    if (folder.exists() && platform::isReparsePoint (folder))
    {
        folder = folder.getLinkedTarget();
        path = folder.getFullPathName();
    }

    if (path.isEmpty() || ! folder.exists())
        folder.createDirectory(); // a failure shows later as a failed write

    return path;
}

/** The attribute as a finite number, or nothing: text that is not a number (JUCE would read
    "abc" as 0) and "nan" or "inf" never reach a setting. */
std::optional<double> finiteNumber (const juce::XmlElement& element, const juce::String& key)
{
    const auto text = element.getStringAttribute (key).trim();
    const auto* c = text.toRawUTF8();

    const auto skipDigits = [&c]
    {
        int count = 0;
        for (; *c >= '0' && *c <= '9'; ++c)
            ++count;
        return count;
    };

    if (*c == '+' || *c == '-')
        ++c;
    auto digits = skipDigits();
    if (*c == '.')
    {
        ++c;
        digits += skipDigits();
    }
    if (digits == 0)
        return std::nullopt;

    if (*c == 'e' || *c == 'E')
    {
        ++c;
        if (*c == '+' || *c == '-')
            ++c;
        if (skipDigits() == 0)
            return std::nullopt;
    }

    const auto value = text.getDoubleValue();
    if (*c != 0 || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

} // namespace

SettingsStore::SettingsStore()
    : productName (juce::String ("Ondrel").removeCharacters (" ")),
      makerFolderName (juce::String ("Tervalo").removeCharacters (" "))
{
}

juce::String SettingsStore::getBaseFolder() const
{
    return ensureFolder (platform::getAllUsersDocumentsPath() + "/" + makerFolderName);
}

juce::String SettingsStore::getSettingsFolder() const { return ensureFolder (getBaseFolder() + "/Settings"); }
juce::String SettingsStore::getTempFolder() const { return ensureFolder (getBaseFolder() + "/Temp"); }
juce::String SettingsStore::getNewsFolder() const { return ensureFolder (getTempFolder() + "/News"); }
juce::String SettingsStore::getPresetsFolder() const { return ensureFolder (getBaseFolder() + "/Presets/" + productName); }

juce::String SettingsStore::getGlobalFile() const { return getSettingsFolder() + "/Tervalo.tvs"; }
juce::String SettingsStore::getProductFile() const { return getSettingsFolder() + "/" + productName + ".tvs"; }
juce::String SettingsStore::getNewsFile() const { return getNewsFolder() + "/" + productName + ".tvn"; }

std::unique_ptr<juce::XmlElement> SettingsStore::keptSortedAttributes (juce::XmlElement& parsed)
{
    struct Attribute
    {
        juce::String name, value;
    };
    std::vector<Attribute> kept;
    kept.reserve ((size_t) maxAttributes);

    // JUCE keeps attributes in a list that it walks for every count, index or name asked
    // for. The first attribute is found at once, and so is its name when it is removed: one
    // pass, where asking by index would walk the list once per attribute. Attribute names
    // are never empty, so an empty name means the list is used up.
    while (kept.size() < (size_t) maxAttributes)
    {
        const auto name = parsed.getAttributeName (0);
        if (name.isEmpty())
            break;

        kept.push_back ({ name, parsed.getAttributeValue (0) });
        parsed.removeAttribute (juce::Identifier (name));
    }

    std::stable_sort (kept.begin(), kept.end(), [] (const Attribute& first, const Attribute& second)
                      { return first.name.compareIgnoreCase (second.name) < 0; });

    auto sorted = std::make_unique<juce::XmlElement> (parsed.getTagName());
    for (const auto& attribute : kept)
        if (! sorted->hasAttribute (attribute.name)) // the first of a repeated name, as JUCE reads it
            sorted->setAttribute (juce::Identifier (attribute.name), attribute.value);
    return sorted;
}

std::unique_ptr<juce::XmlElement> SettingsStore::loadDocument (const juce::String& path, const juce::String& defaultTag)
{
    const juce::File file (path);
    platform::createNewFile (file); // only where nothing has the name: never through a link

    // The file may have been put there by anyone who can write the shared folder.
    auto element = outsidexml::parseFile (file, maxFileBytes).element;
    if (element == nullptr)
        element = std::make_unique<juce::XmlElement> (defaultTag);

    return keptSortedAttributes (*element);
}

settingsfile::Rules SettingsStore::globalFileRules()
{
    // Every product of the maker writes the global file: one whose reader takes what ours
    // refuses keeps its keys there, so such a file is left alone and the change lasts in memory.
    settingsfile::Rules rules;
    rules.maxBytes = maxFileBytes;
    rules.onlyThisProductWrites = false;
    return rules;
}

settingsfile::Rules SettingsStore::productFileRules() const
{
    // Only this product writes its own file: a copy set aside loses nothing and lets the
    // settings be saved again. Its own values are the keys this store has set since it loaded.
    settingsfile::Rules rules;
    rules.maxBytes = maxFileBytes;
    rules.onlyThisProductWrites = true;
    rules.ownValuesOnly = [keys = productKeysSet] (const juce::XmlElement& document)
    {
        auto own = std::make_unique<juce::XmlElement> (document.getTagName());
        for (int index = 0; index < document.getNumAttributes(); ++index)
            if (keys.contains (document.getAttributeName (index)))
                own->setAttribute (juce::Identifier (document.getAttributeName (index)), document.getAttributeValue (index));
        return own;
    };
    return rules;
}

juce::XmlElement* SettingsStore::loadGlobal()
{
    globalSettings = loadDocument (getGlobalFile(), "TERVALO_GLOBAL_SETTINGS");
    return globalSettings.get();
}

juce::XmlElement* SettingsStore::loadProduct()
{
    productKeysSet.clear();
    productSettings = loadDocument (getProductFile(), productName + "_GLOBAL_SETTINGS");
    return productSettings.get();
}

juce::XmlElement& SettingsStore::global()
{
    if (globalSettings == nullptr)
        loadGlobal();
    return *globalSettings;
}

juce::XmlElement& SettingsStore::product()
{
    if (productSettings == nullptr)
        loadProduct();
    return *productSettings;
}

void SettingsStore::saveGlobal()
{
    auto& document = global();
    lastGlobalSave = settingsfile::save (juce::File (getGlobalFile()), document, globalFileRules());
}

bool SettingsStore::saveProduct()
{
    auto& document = product();
    lastProductSave = settingsfile::save (juce::File (getProductFile()), document, productFileRules());

    // What the file held besides this product's values is in the copy set aside; memory now
    // holds what the file does, so the next save writes the whole again.
    if (lastProductSave.wroteOwnValuesOnly)
        productSettings = productFileRules().ownValuesOnly (*productSettings);

    return lastProductSave.written;
}

bool SettingsStore::getGlobalBool (const juce::String& key, bool defaultValue) { return global().getBoolAttribute (key, defaultValue); }
bool SettingsStore::getProductBool (const juce::String& key, bool defaultValue) { return product().getBoolAttribute (key, defaultValue); }
double SettingsStore::getProductDouble (const juce::String& key, double defaultValue)
{
    return finiteNumber (product(), key).value_or (defaultValue);
}

void SettingsStore::setGlobalInt (const juce::String& key, int value) { global().setAttribute (key, value); }
void SettingsStore::setProductInt (const juce::String& key, int value)
{
    product().setAttribute (key, value);
    productKeysSet.addIfNotAlreadyThere (key);
}

void SettingsStore::setProductDouble (const juce::String& key, double value)
{
    product().setAttribute (key, value);
    productKeysSet.addIfNotAlreadyThere (key);
}
