/*
 * Keeps two XML settings documents, the maker's shared one and this product's own, each stored in
 * a file under a folder built on the all-users Documents path. Each folder getter creates its
 * folder when it is missing and follows a linked folder to its target. Loading reads the file with
 * a size cap, falls back to an empty element with a default tag, and keeps a copy with sorted
 * attributes. The getters load a document on first use; the setters change only memory until a
 * save writes the whole element back.
 */
#include "core/SettingsStore.h"

#include "core/OutsideXml.h"
#include "core/Platform.h"

#include <cmath>
#include <optional>

namespace
{
// A settings file holds a few dozen short attributes; anything far larger is not ours.
constexpr size_t maxSettingsFileBytes = 256 * 1024;

/** Follows a linked folder to its target and creates the folder when it is missing. */
juce::String ensureFolder (juce::String path)
{
    juce::File folder (path);

    // A linked folder is swapped for its target, so the returned path and the paths built on it
    // name the real folder.
    if (folder.exists() && platform::isReparsePoint (folder))
    {
        folder = folder.getLinkedTarget();
        path = folder.getFullPathName();
    }

    if (path.isEmpty() || ! folder.exists())
        folder.createDirectory(); // a failure shows later as a failed write

    return path;
}

/** A copy of the element with its attributes sorted by name, ignoring case. */
std::unique_ptr<juce::XmlElement> withSortedAttributes (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    names.sort (true);

    // Only the tag and the attributes are copied, so any child elements of the loaded document are
    // dropped here.
    auto sorted = std::make_unique<juce::XmlElement> (element.getTagName());
    for (const auto& name : names)
        sorted->setAttribute (juce::Identifier (name), element.getStringAttribute (name));
    return sorted;
}

/** The attribute as a finite number, or nothing: text that is not a number (JUCE would read
    "abc" as 0) and "nan" or "inf" never reach a setting. */
std::optional<double> finiteNumber (const juce::XmlElement& element, const juce::String& key)
{
    const auto text = element.getStringAttribute (key).trim();
    const auto* c = text.toRawUTF8();

    // For " -1.5e3 ", the sign, the digits 1 and 5, the 'e' and the 3 are skipped, c reaches the
    // end, and 1500 is returned. "1e" fails at the exponent, and "1.5x" fails because c stops at
    // 'x'.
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
    // A lone sign or dot, as "-" or ".", has no digits and is refused.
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
    // Text left over after the number is refused, and so is any result of the conversion that is
    // not finite.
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

std::unique_ptr<juce::XmlElement> SettingsStore::loadDocument (const juce::String& path, const juce::String& defaultTag)
{
    const juce::File file (path);
    // An empty new file fails to parse, so the caller gets the default tag.
    if (! file.existsAsFile())
        file.create();

    // The file may have been put there by anyone who can write the shared folder.
    auto element = outsidexml::parseFile (file, maxSettingsFileBytes).element;
    if (element == nullptr)
        element = std::make_unique<juce::XmlElement> (defaultTag);

    return withSortedAttributes (*element);
}

bool SettingsStore::saveDocument (const juce::XmlElement* element, const juce::String& path)
{
    return element != nullptr && element->writeTo (juce::File (path));
}

juce::XmlElement* SettingsStore::loadGlobal()
{
    // A reload replaces the element, so a pointer returned by an earlier load no longer refers to
    // the current document.
    globalSettings = loadDocument (getGlobalFile(), "TERVALO_GLOBAL_SETTINGS");
    return globalSettings.get();
}

juce::XmlElement* SettingsStore::loadProduct()
{
    productSettings = loadDocument (getProductFile(), productName + "_GLOBAL_SETTINGS");
    return productSettings.get();
}

juce::XmlElement& SettingsStore::global()
{
    // Lazy loading means the first read or write of a key creates the file if it is missing.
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

// The element is written whole. A save made before any change still rewrites the file, now with
// its attributes sorted and its child elements gone.
void SettingsStore::saveGlobal() { saveDocument (&global(), getGlobalFile()); }
bool SettingsStore::saveProduct() { return saveDocument (&product(), getProductFile()); }

bool SettingsStore::getGlobalBool (const juce::String& key, bool defaultValue) { return global().getBoolAttribute (key, defaultValue); }
bool SettingsStore::getProductBool (const juce::String& key, bool defaultValue) { return product().getBoolAttribute (key, defaultValue); }
double SettingsStore::getProductDouble (const juce::String& key, double defaultValue)
{
    // A missing, empty or non-numeric attribute gives the default.
    return finiteNumber (product(), key).value_or (defaultValue);
}

void SettingsStore::setGlobalInt (const juce::String& key, int value) { global().setAttribute (key, value); }
void SettingsStore::setProductInt (const juce::String& key, int value) { product().setAttribute (key, value); }
void SettingsStore::setProductDouble (const juce::String& key, double value) { product().setAttribute (key, value); }
