/*
 * Builds the options popup anew each time it is shown, ticking items from the current state of the
 * processor and of the global settings. The chosen option is carried out through the functions in
 * `options`. One MenuBuilder numbers every item across all submenus and wraps each action so it
 * runs only while the window exists. Preferences are saved either through the processor's GUI
 * settings or straight into the global settings file, which is read again just before writing. The
 * echo level goes into the host state instead.
 */
#include "editor/OptionsMenu.h"

#include "core/OndrelProcessor.h"
#include "core/platform/SettingsKeys.h"
#include "editor/DesktopHooks.h"
#include "editor/EmbeddedArt.h"
#include "editor/KestrinLookAndFeel.h"
#include "editor/OndrelEditor.h"
#include "editor/OndrelPluginWindow.h"
#include "editor/ReelSpeed.h"
#include "editor/WindowLayout.h"
#include "news/PluginNotifications.h"

namespace kestrin
{
namespace
{
    /** Fills menus whose items act on one window. Every item gets its own id: JUCE triggers
        only items with an id other than 0. */
    class MenuBuilder
    {
    public:
        // Holds the window through a safe pointer, so items shown after the window closes do
        // nothing.
        explicit MenuBuilder (OndrelPluginWindow& w) : window (&w) {}

        using Action = std::function<void (OndrelPluginWindow&)>;

        void add (juce::PopupMenu& menu, const juce::String& text, bool ticked, Action action)
        {
            juce::PopupMenu::Item item (text);
            // One counter for the whole menu keeps ids unique across submenus, starting at 1.
            item.itemID = nextId++;
            item.isTicked = ticked;
            // The action runs only while the window exists; if it was destroyed while the menu was
            // open, choosing an item is ignored.
            item.action = [safeWindow = window, action = std::move (action)]
            {
                if (auto* w = safeWindow.getComponent())
                    action (*w);
            };
            menu.addItem (std::move (item));
        }

    private:
        juce::Component::SafePointer<OndrelPluginWindow> window;
        int nextId = 1;
    };

    std::unique_ptr<juce::Drawable> globalSettingsIcon (const OndrelPluginWindow& window)
    {
        const auto svg = embeddedArt::find ("gears_svg");
        auto icon = juce::Drawable::createFromImageData (svg.data, svg.size);
        // Black in the icon takes the label text colour of the window's look and feel, so the icon
        // matches the menu text.
        if (icon != nullptr)
            icon->replaceColour (juce::Colours::black, window.findColour (juce::Label::textColourId));
        return icon;
    }

    juce::PopupMenu globalSettingsMenu (MenuBuilder& builder, const OndrelProcessor& processor)
    {
        // "Off" is ticked only when neither flag is set. Each choice sets at most one of the two
        // flags, so no more than one item is ticked after a choice here.
        const bool onPlayback = processor.isClearOnHostPlayback();
        const bool onReset = processor.isClearOnHostReset();
        juce::PopupMenu clearBuffer;
        builder.add (clearBuffer, "Off", ! onPlayback && ! onReset, [] (auto& w) { options::setClearBuffer (w, false, false); });
        builder.add (clearBuffer, "Host Playback", onPlayback, [] (auto& w) { options::setClearBuffer (w, true, false); });
        builder.add (clearBuffer, "Host Reset", onReset, [] (auto& w) { options::setClearBuffer (w, false, true); });

        juce::PopupMenu startStop;
        // Ticked when start and stop act on the wet signal only, that is, when they do not act on
        // the whole output.
        builder.add (startStop, "Wet Only", ! processor.isStartStopOnOutput(), options::toggleWetOnly);
        startStop.addSeparator();
        builder.add (startStop, "Tape Start", processor.isTapeStartEnabled(), options::toggleTapeStart);
        builder.add (startStop, "Tape Stop", processor.isTapeStopEnabled(), options::toggleTapeStop);

        juce::PopupMenu global;
        global.addSubMenu ("Clear Buffer", clearBuffer);
        global.addSubMenu ("Start / Stop", startStop);
        builder.add (global, "Animation", processor.isAnimationEnabled(), options::toggleAnimation);
        builder.add (global, "Doppler (Echo)", processor.isDopplerOn(), options::toggleDoppler);
        return global;
    }

    juce::PopupMenu echoLevelMenu (MenuBuilder& builder, const OndrelProcessor& processor)
    {
        juce::PopupMenu menu;
        builder.add (menu, "Pre Feedback", ! processor.isEchoLevelPost(), [] (auto& w) { options::setEchoLevelPost (w, false); });
        builder.add (menu, "Post Feedback", processor.isEchoLevelPost(), [] (auto& w) { options::setEchoLevelPost (w, true); });
        return menu;
    }

    juce::PopupMenu oversamplingMenu (MenuBuilder& builder, const OndrelProcessor& processor)
    {
        struct Choice
        {
            const char* text;
            int factor;
        };
        static constexpr Choice choices[] = { { "Off", 1 }, { "2x", 2 }, { "4x", 4 }, { "8x", 8 }, { "16x", 16 } };

        juce::PopupMenu menu;
        for (const auto& choice : choices)
            builder.add (menu, choice.text, processor.getOversamplingFactor() == choice.factor,
                         [factor = choice.factor] (auto& w) { w.getProcessor().setOversampling (factor); });
        return menu;
    }

    juce::PopupMenu clipboardMenu (MenuBuilder& builder)
    {
        juce::PopupMenu menu;
        builder.add (menu, "Copy to Clipboard", false, [] (auto& w) { w.getProcessor().copyStateToClipboard(); });
        builder.add (menu, "Paste from Clipboard", false, [] (auto& w) { w.getProcessor().pasteStateFromClipboard(); });
        return menu;
    }

    juce::PopupMenu imageStepMenu (MenuBuilder& builder, float current, bool forBrightness)
    {
        juce::PopupMenu menu;
        // A step is ticked only when its value equals the current one exactly as a float; any
        // other value ticks no step.
        for (const auto& step : options::imageSteps)
            builder.add (menu, step.text, step.value == current, [value = step.value, forBrightness] (auto& w)
            {
                const auto& processor = w.getProcessor();
                // Only the adjusted side takes the step's value; the other keeps the processor's
                // current one. Choosing a brightness step v therefore gives (v, current contrast).
                options::setImageAdjustments (w, forBrightness ? value : processor.getBrightness(),
                                              forBrightness ? processor.getContrast() : value);
            });
        return menu;
    }

    juce::PopupMenu displayMenu (MenuBuilder& builder, const OndrelProcessor& processor)
    {
        juce::PopupMenu menu;
        menu.addSubMenu ("Brightness", imageStepMenu (builder, processor.getBrightness(), true));
        menu.addSubMenu ("Contrast", imageStepMenu (builder, processor.getContrast(), false));
        menu.addSeparator();
        // Zero for both is the reset value.
        builder.add (menu, "Reset", false, [] (auto& w) { options::setImageAdjustments (w, 0.0f, 0.0f); });
        return menu;
    }

    juce::PopupMenu windowSizeMenu (MenuBuilder& builder, const OndrelProcessor& processor)
    {
        // The editor keeps the scale its width stands for (0.75 becomes 712 / 950), so the
        // ranges around each size are wide enough for that.
        const auto scale = processor.getUiScale();
        juce::PopupMenu menu;
        // Small covers 0.5 up to below 0.99, Standard 0.99 to 1.01, and Big above 1.01 up to 2, so
        // a stored 0.749 still ticks Small. A scale outside 0.5 to 2 ticks none.
        builder.add (menu, "Small", scale >= 0.5 && scale < 0.99, [] (auto& w) { options::setGuiScale (w, options::smallScale); });
        builder.add (menu, "Standard", scale >= 0.99 && scale <= 1.01, [] (auto& w) { options::setGuiScale (w, options::normalScale); });
        builder.add (menu, "Big", scale > 1.01 && scale <= 2.0, [] (auto& w) { options::setGuiScale (w, options::largeScale); });
        return menu;
    }
} // namespace

juce::PopupMenu buildOptionsMenu (OndrelPluginWindow& window)
{
    auto& processor = window.getProcessor();
    // The single builder serves every submenu below, which is what keeps the ids distinct.
    MenuBuilder builder (window);
    juce::PopupMenu menu;

    menu.addSubMenu ("Global Settings", globalSettingsMenu (builder, processor), true, globalSettingsIcon (window));
    menu.addSubMenu ("Echo Level", echoLevelMenu (builder, processor));
    menu.addSubMenu ("Oversampling", oversamplingMenu (builder, processor));
    menu.addSeparator();
    menu.addSubMenu ("Copy/Paste Preset", clipboardMenu (builder));
    menu.addSeparator();

    // Read again so the tick shows a switch another instance saved since this window opened. An
    // unset switch counts as on.
    window.settings.loadGlobal();
    const auto newsEnabled = window.settings.getGlobalBool (PluginNotifications::newsSwitchKey, true);
    // The action writes the opposite of the state read when the menu was built, not the state when
    // the item is chosen.
    builder.add (menu, "Notifications", newsEnabled, [newsEnabled] (auto& w) { options::setNewsEnabled (w, ! newsEnabled); });
    builder.add (menu, "Swap Mouse Buttons", processor.isMouseSwapped(), options::toggleSwapMouseButtons);
    menu.addSeparator();

    // The processor's flag is refreshed from the global file before ticking. The toggle below
    // flips that refreshed value, so both agree with what another instance saved.
    processor.setAccelerateGui (window.settings.getGlobalBool (settingsKeys::accelerateGui, false));
    builder.add (menu, "OpenGL Rendering", processor.isGuiAccelerated(), options::toggleAccelerateGui);
    menu.addSubMenu ("Image Adjustments", displayMenu (builder, processor));
    menu.addSubMenu ("Window Size", windowSizeMenu (builder, processor));
    menu.addSeparator();
    builder.add (menu, "Visit Website", false, [] (auto&) { desktop::openInBrowser() (juce::URL (options::webPageAddress)); });
    builder.add (menu, "About", false, options::showAbout);
    return menu;
}

void showOptionsMenu (OndrelPluginWindow& window, juce::Component& attachTo)
{
    // Replaces the previous menu stored in the window. The window clears this menu's look and feel
    // when it is destroyed.
    window.optionsMenu = buildOptionsMenu (window);
    window.optionsMenu.setLookAndFeel (&window.getProcessor().getLookAndFeel());
    // Each item runs its own action; the menu needs no answer.
    desktop::showMenu() (window.optionsMenu, juce::PopupMenu::Options().withTargetComponent (attachTo), [] (int) {});
}

//==============================================================================
namespace options
{
    namespace
    {
        void saveGlobalInt (OndrelPluginWindow& window, const char* key, bool value)
        {
            // Read again first, so switches another instance saved meanwhile survive.
            window.settings.loadGlobal();
            // The switch is stored as the integer 1 or 0.
            window.settings.setGlobalInt (key, value ? 1 : 0);
            window.settings.saveGlobal();
        }
    } // namespace

    void setClearBuffer (OndrelPluginWindow& window, bool onHostPlayback, bool onHostReset)
    {
        auto& processor = window.getProcessor();
        processor.setClearOnHostPlayback (onHostPlayback);
        processor.setClearOnHostReset (onHostReset);
        // These choices are preferences saved with the processor's GUI settings, not with the host
        // state.
        processor.saveGuiSettings();
    }

    void toggleWetOnly (OndrelPluginWindow& window)
    {
        auto& processor = window.getProcessor();
        processor.setStartStopOnOutput (! processor.isStartStopOnOutput());
        processor.saveGuiSettings();
    }

    void toggleTapeStart (OndrelPluginWindow& window)
    {
        auto& processor = window.getProcessor();
        processor.setTapeStartEnabled (! processor.isTapeStartEnabled());
        processor.saveGuiSettings();
    }

    void toggleTapeStop (OndrelPluginWindow& window)
    {
        auto& processor = window.getProcessor();
        processor.setTapeStopEnabled (! processor.isTapeStopEnabled());
        processor.saveGuiSettings();
    }

    void toggleAnimation (OndrelPluginWindow& window)
    {
        auto& processor = window.getProcessor();
        const auto animate = ! processor.isAnimationEnabled();
        processor.setAnimationEnabled (animate);
        // Switching on starts the reels at their base periods, with the reel-speed tick first
        // coming after 250 ms rather than 130 ms.
        if (animate)
        {
            // The reel-speed tick stops the reels again at once while the tape stands.
            window.startTimer (OndrelPluginWindow::reelSpeedTimer, OndrelPluginWindow::reelSpeedPeriodAfterToggleMs);
            window.startTimer (OndrelPluginWindow::leftReelTimer, reelSpeed::leftBaseMs);
            window.startTimer (OndrelPluginWindow::rightReelTimer, reelSpeed::rightBaseMs);
        }
        else
        {
            // Switching off stops all three animation timers; the refresh timer keeps running.
            for (auto id : { OndrelPluginWindow::reelSpeedTimer, OndrelPluginWindow::leftReelTimer, OndrelPluginWindow::rightReelTimer })
                window.stopTimer (id);
        }
        processor.saveGuiSettings();
    }

    void toggleDoppler (OndrelPluginWindow& window)
    {
        auto& processor = window.getProcessor();
        processor.setDoppler (! processor.isDopplerOn());
        processor.saveGuiSettings();
    }

    void setEchoLevelPost (OndrelPluginWindow& window, bool post)
    {
        // Not a preference: the flag travels with the host state and the presets.
        window.getProcessor().setEchoLevelPost (post);
    }

    void setNewsEnabled (OndrelPluginWindow& window, bool enabled)
    {
        // The news thread reads the switch when it next starts; nothing starts or stops now.
        saveGlobalInt (window, PluginNotifications::newsSwitchKey, enabled);
    }

    void toggleSwapMouseButtons (OndrelPluginWindow& window)
    {
        auto& processor = window.getProcessor();
        const auto swap = ! processor.isMouseSwapped();
        processor.setSwapMouseButtons (swap);
        // Saved in the global file, so every instance that loads the global settings afterwards
        // starts with the same choice.
        saveGlobalInt (window, settingsKeys::swapMouseButtons, swap);

        // Pushed straight into the knobs and switches now on screen.
        for (auto* knob : window.knobs)
            knob->swapMouseButtons = swap;
        for (auto* control : window.switches)
            control->swapMouseButtons = swap;
        // The envelope popup's knobs take the flag when the controls are next built.
    }

    void toggleAccelerateGui (OndrelPluginWindow& window)
    {
        auto& processor = window.getProcessor();
        const auto accelerate = ! processor.isGuiAccelerated();
        processor.setAccelerateGui (accelerate);
        saveGlobalInt (window, settingsKeys::accelerateGui, accelerate);
        // OpenGL is attached or detached at once, not only at the next opening.
        window.setOpenGLAttached (accelerate);
    }

    void setImageAdjustments (OndrelPluginWindow& window, float brightness, float contrast)
    {
        auto& processor = window.getProcessor();
        processor.setBrightness (brightness);
        processor.setContrast (contrast);
        processor.saveGuiSettings();
        // Shows the overlay and starts the image rebuild with the values just stored.
        window.applyImageAdjustments();
    }

    void setGuiScale (OndrelPluginWindow& window, double scale)
    {
        auto& processor = window.getProcessor();
        // Stored first, then replaced in `resized` by the scale that the truncated width stands
        // for.
        processor.setUiScale (scale);
        // The editor's resize sets the window's transform and the scale its width stands for.
        window.getEditor().setSize ((int) (windowLayout::designWidth * scale), (int) (windowLayout::designHeight * scale));
        processor.saveGuiSettings();
    }

    void showAbout (OndrelPluginWindow& window)
    {
        // The about panel is already sized to cover the whole window, and the reels pause while it
        // is visible.
        window.aboutWindow.show();
    }
} // namespace options
} // namespace kestrin
