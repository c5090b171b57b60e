// The editor preferences and option flags that outlive an instance: kept in the settings
// files, read once at construction, written back whenever the editor asks.

#include "core/OndrelProcessor.h"
#include "core/platform/SettingsKeys.h"

namespace settingsKeys
{
// Product file
constexpr auto uiScale = "GuiScaling";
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
double clampScale (double scale) { return juce::jlimit (0.5, 2.0, scale); }
float clampImageAdjustment (double amount) { return static_cast<float> (juce::jlimit (-0.5, 0.5, amount)); }
} // namespace

void OndrelProcessor::loadGuiSettings()
{
    settings.loadGlobal();
    swapMouseButtons = settings.getGlobalBool (settingsKeys::swapMouseButtons, false);
    accelerateGui = settings.getGlobalBool (settingsKeys::accelerateGui, false);

    settings.loadProduct();
    uiScale = clampScale (settings.getProductDouble (settingsKeys::uiScale, 1.0));
    brightness = clampImageAdjustment (settings.getProductDouble (settingsKeys::brightness, 0.0));
    contrast = clampImageAdjustment (settings.getProductDouble (settingsKeys::contrast, 0.0));

    // The shared images take the saved adjustment now (they are decoded with it on first use).
    if (brightness != 0.0f || contrast != 0.0f)
        sharedData->setBrightnessContrast (brightness, contrast, {});

    animationEnabled = settings.getProductBool (settingsKeys::animation, true);
    clearOnHostPlayback = settings.getProductBool (settingsKeys::clearOnHostPlayback, true);
    clearOnHostReset = settings.getProductBool (settingsKeys::clearOnHostReset, false);
    doppler = settings.getProductBool (settingsKeys::doppler, true);
    tapeStartEnabled = settings.getProductBool (settingsKeys::tapeStart, true);
    tapeStopEnabled = settings.getProductBool (settingsKeys::tapeStop, true);
    startStopOnOutput = settings.getProductBool (settingsKeys::startStopOnOutput, false);

    tapeStartStop.startEnabled = tapeStartEnabled.load();
    tapeStartStop.stopEnabled = tapeStopEnabled.load();
    echo.doppler = doppler.load();
    // Not a saved setting, but the echo must start with the flag the state will save.
    echo.levelPost = echoLevelPost.load();
}

bool OndrelProcessor::saveGuiSettings()
{
    settings.loadProduct();
    settings.setProductDouble (settingsKeys::uiScale, clampScale (uiScale));
    settings.setProductDouble (settingsKeys::brightness, brightness.load());
    settings.setProductDouble (settingsKeys::contrast, contrast.load());

    settings.setProductInt (settingsKeys::animation, animationEnabled ? 1 : 0);
    settings.setProductInt (settingsKeys::clearOnHostPlayback, clearOnHostPlayback ? 1 : 0);
    settings.setProductInt (settingsKeys::clearOnHostReset, clearOnHostReset ? 1 : 0);
    settings.setProductInt (settingsKeys::doppler, doppler ? 1 : 0);
    settings.setProductInt (settingsKeys::tapeStart, tapeStartEnabled ? 1 : 0);
    settings.setProductInt (settingsKeys::tapeStop, tapeStopEnabled ? 1 : 0);
    settings.setProductInt (settingsKeys::startStopOnOutput, startStopOnOutput ? 1 : 0);

    return settings.saveProduct();
}
