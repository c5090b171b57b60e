// The editor preferences and option flags that outlive an instance: kept in the settings
// files, read once at construction, written back whenever the editor asks.

#include "core/OndrelProcessor.h"
#include "core/platform/SettingsKeys.h"
#include "editor/SharedData.h"

namespace settingsKeys
{
// Product file
constexpr auto uiScale = "GuiScaling";
// Each key below names an entry in the product settings file. Each entry is read in
// loadGuiSettings and written in saveGuiSettings under the same key.
constexpr auto brightness = "Brightness";
constexpr auto contrast = "Contrast";
constexpr auto animation = "Animation";
constexpr auto clearOnHostPlayback = "ClrOnStart";
constexpr auto clearOnHostReset = "ClrOnReset";
constexpr auto doppler = "EchoDoppler";
constexpr auto tapeStart = "TapeStart";
constexpr auto tapeStop = "TapeStop";
constexpr auto startStopOnOutput = "TapeStopOnOutput";
} // namespace settingsKeys

namespace
{
// The scale is held to 0.5 to 2 on both load and save. A hand-edited file holding 3.0 gives 2.0,
// and 0.2 gives 0.5.
double clampScale (double scale) { return juce::jlimit (0.5, 2.0, scale); }
// The file's brightness or contrast is held to -0.5 to 0.5 before narrowing to float, so a stored
// 0.8 loads as 0.5.
float clampImageAdjustment (double amount) { return static_cast<float> (juce::jlimit (-0.5, 0.5, amount)); }
} // namespace

// The global file is loaded and read before the product file. The mouse swap and drawing choice
// are shared keys, while the rest belong to this product.
void OndrelProcessor::loadGuiSettings()
{
    settings.loadGlobal();
    setSwapMouseButtons (settings.getGlobalBool (settingsKeys::swapMouseButtons, false));
    setAccelerateGui (settings.getGlobalBool (settingsKeys::accelerateGui, false));

    settings.loadProduct();
    setUiScale (clampScale (settings.getProductDouble (settingsKeys::uiScale, 1.0)));
    setBrightness (clampImageAdjustment (settings.getProductDouble (settingsKeys::brightness, 0.0)));
    setContrast (clampImageAdjustment (settings.getProductDouble (settingsKeys::contrast, 0.0)));

    // The shared images take the saved adjustment now (they are decoded with it on first use).
    if (getBrightness() != 0.0f || getContrast() != 0.0f)
        sharedData->setBrightnessContrast (getBrightness(), getContrast(), {});

    // These flags are read as booleans here but written as 0 or 1 ints by saveGuiSettings, so each
    // key must keep both sides in step.
    setAnimationEnabled (settings.getProductBool (settingsKeys::animation, true));
    setClearOnHostPlayback (settings.getProductBool (settingsKeys::clearOnHostPlayback, true));
    setClearOnHostReset (settings.getProductBool (settingsKeys::clearOnHostReset, false));
    setDoppler (settings.getProductBool (settingsKeys::doppler, true));
    setTapeStartEnabled (settings.getProductBool (settingsKeys::tapeStart, true));
    setTapeStopEnabled (settings.getProductBool (settingsKeys::tapeStop, true));
    setStartStopOnOutput (settings.getProductBool (settingsKeys::startStopOnOutput, false));
}

// The product file is loaded before any key is set, so the save starts from what is on disk. Only
// the product keys below are written; the global mouse and drawing keys are never saved here.
bool OndrelProcessor::saveGuiSettings()
{
    settings.loadProduct();
    settings.setProductDouble (settingsKeys::uiScale, clampScale (getUiScale()));
    // Brightness and contrast are written as they stand, unclamped; loadGuiSettings clamps them
    // again when it reads them back.
    settings.setProductDouble (settingsKeys::brightness, getBrightness());
    settings.setProductDouble (settingsKeys::contrast, getContrast());

    settings.setProductInt (settingsKeys::animation, isAnimationEnabled() ? 1 : 0);
    settings.setProductInt (settingsKeys::clearOnHostPlayback, isClearOnHostPlayback() ? 1 : 0);
    settings.setProductInt (settingsKeys::clearOnHostReset, isClearOnHostReset() ? 1 : 0);
    settings.setProductInt (settingsKeys::doppler, isDopplerOn() ? 1 : 0);
    settings.setProductInt (settingsKeys::tapeStart, isTapeStartEnabled() ? 1 : 0);
    settings.setProductInt (settingsKeys::tapeStop, isTapeStopEnabled() ? 1 : 0);
    settings.setProductInt (settingsKeys::startStopOnOutput, isStartStopOnOutput() ? 1 : 0);

    // The result is whatever saveProduct reports for writing the product file.
    return settings.saveProduct();
}
