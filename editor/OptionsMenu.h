#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class OndrelPluginWindow;

/** The options menu of the top bar: the option flags, the oversampling factor, the clipboard,
    the per-user preferences of the global settings file, the image adjustments, the window
    size, the maker's web page and the about panel.

    The menu is built afresh right before every showing, so its ticks are those of that moment.
    Every item carries its own action, which finds the window through a safe pointer: an action
    chosen just before the editor closes does nothing. */
namespace kestrin
{
/** Builds the menu from the current state of the processor and of the global settings. */
juce::PopupMenu buildOptionsMenu (OndrelPluginWindow&);

/** Builds the window's `optionsMenu` and shows it under `attachTo`, drawn by the processor's
    look-and-feel. */
void showOptionsMenu (OndrelPluginWindow&, juce::Component& attachTo);

namespace options
{
    /** One step of the brightness and contrast submenus. */
    struct ImageStep
    {
        const char* text;
        float value;
    };
    inline constexpr std::array<ImageStep, 13> imageSteps { {
        { "-30%", -0.3f }, { "-25%", -0.25f }, { "-20%", -0.2f }, { "-15%", -0.15f }, { "-10%", -0.1f },
        { "-5%", -0.05f }, { "0%", 0.0f }, { "+5%", 0.05f }, { "+10%", 0.1f }, { "+15%", 0.15f },
        { "+20%", 0.2f }, { "+25%", 0.25f }, { "+30%", 0.3f },
    } };

    /** The window sizes the menu offers, as editor scales. */
    inline constexpr double smallScale = 0.75;
    inline constexpr double normalScale = 1.0;
    inline constexpr double largeScale = 1.25;

    /** The maker's page that the web page item opens. */
    inline constexpr auto webPageAddress = "https://www.tervalo.com/ondrel";

    // The actions, one per item kind; each saves what the item changes where it belongs.
    void setClearBuffer (OndrelPluginWindow&, bool onHostPlayback, bool onHostReset);
    void toggleWetOnly (OndrelPluginWindow&);
    void toggleTapeStart (OndrelPluginWindow&);
    void toggleTapeStop (OndrelPluginWindow&);
    void toggleAnimation (OndrelPluginWindow&);
    void toggleDoppler (OndrelPluginWindow&);
    void setEchoLevelPost (OndrelPluginWindow&, bool post);
    void setNewsEnabled (OndrelPluginWindow&, bool enabled);
    void toggleSwapMouseButtons (OndrelPluginWindow&);
    void toggleAccelerateGui (OndrelPluginWindow&);
    void setImageAdjustments (OndrelPluginWindow&, float brightness, float contrast);
    void setGuiScale (OndrelPluginWindow&, double scale);
    void showAbout (OndrelPluginWindow&);
} // namespace options
} // namespace kestrin
