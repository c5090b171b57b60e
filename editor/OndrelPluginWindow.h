#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include "core/SettingsStore.h"
#include "editor/AboutWindow.h"
#include "editor/ControlPanel.h"
#include "editor/HostGestures.h"
#include "editor/KnobTraffic.h"
#include "editor/LoadingOverlay.h"
#include "editor/SharedData.h"
#include "editor/TopBar.h"
#include "news/NotificationWindow.h"

class OndrelProcessor;
class OndrelEditor;

/** The editor's only child: a 950 x 669 component, scaled as a whole by the editor, that holds
    every visible element of the interface. It composes the top bar and the control panel over
    the background, with the about, news and loading panels in front. It listens to every knob
    and switch and sets their parameters (the controls never talk to the host), receives their
    lock messages and keeps the processor's lock list; the preset actions and the randomizer are
    its own.

    Four timers drive it: a refresh tick that reads the processor back into the controls, two
    timers that step the reel images, and one that sets the reel speeds from the tape state.

    Everything runs on the message thread except the end of an image rebuild, which runs on the
    shared images' thread while it holds the message-manager lock. */
class OndrelPluginWindow : public juce::Component,
                           public juce::MultiTimer,
                           public juce::Button::Listener,
                           public juce::ChangeListener,
                           public juce::ActionListener,
                           public juce::OpenGLRenderer
{
public:
    OndrelPluginWindow (OndrelProcessor&, OndrelEditor&);
    ~OndrelPluginWindow() override;

    enum TimerId
    {
        refreshTimer = 0,
        leftReelTimer = 1,
        rightReelTimer = 2,
        reelSpeedTimer = 3
    };

    static constexpr int reelSpeedPeriodMs = 130;
    /** The reel-speed period after the animation option switches the reels on again. */
    static constexpr int reelSpeedPeriodAfterToggleMs = 250;
    /** The locks restored with the state show on this refresh tick after opening (about 1.76 s):
        by then a host has normally restored the state. */
    static constexpr int lockSyncTick = 32;

    void paint (juce::Graphics&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback (int timerID) override;

    void newOpenGLContextCreated() override {}
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

    //==============================================================================
    /** Sets up the background, empties the control lists and builds the top bar, whose Bypass
        switch goes first in the switch list. Runs again after an image rebuild without
        duplicating anything. */
    void buildTopBar();

    //==============================================================================
    // Preset actions.
    /** Selects the previous entry of the preset box, from the first (or none) to the last. */
    void selectPreviousPreset();
    /** Loads the preset the box now shows; a refused file leaves every parameter as it was
        and shows why. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void openSaveDialog();
    /** Saves into the chosen file (an empty path means the dialog was cancelled). */
    void saveChosenPreset (const juce::File& chosen);
    void confirmDeletePreset();
    /** Moves the preset the user confirmed to the trash (result 1) and rescans the box. */
    void deletePreset (const juce::File& preset, int result);
    /** Where the save dialog starts: the current preset file itself, unless it is a factory
        preset or gone, else the same name in the user folder. */
    juce::File saveDialogStartFile() const;

    /** Gives every unlocked knob a random value and every unlocked switch a random state,
        except Output Trim, Routing and RecStop. */
    void randomizeParameters();

    /** Builds the control panel from the current shared images and takes its knobs and
        switches into the control lists, listening to them. Runs again after an image rebuild
        (after `buildTopBar`). */
    void buildControls();

    /** The reel-speed tick: sets the reel timers from the tape state. */
    void updateReelTimers();

    /** Shows the loading overlay and has the shared images rebuilt for the processor's
        brightness and contrast; when they are ready the window takes them and hides the
        overlay. Safe to close the editor meanwhile. */
    void applyImageAdjustments();

    /** Attaches the OpenGL context to the top-level component, or detaches it. */
    void setOpenGLAttached (bool shouldBeAttached);
    bool isOpenGLAttached() const noexcept { return openGLContext.getTargetComponent() != nullptr; }

    /** Whether the reel images stand still although their timers run. */
    bool reelsPaused() const;

    OndrelProcessor& getProcessor() const noexcept { return *processor; }
    OndrelEditor& getEditor() const noexcept { return *editor; }

    //==============================================================================
    // Parameter traffic and locks.
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void actionListenerCallback (const juce::String& message) override;

    /** Rebuilds the processor's lock list and lock text from the locked controls. */
    void updateLockedParameterList();

    /** Shows the locks the processor holds (restored with its state) on the controls. */
    void applyProcessorLocks();

    //==============================================================================
    AboutWindow aboutWindow;
    kestrin::NotificationWindow notificationWindow;
    juce::ImageComponent backgroundImage;
    juce::PopupMenu optionsMenu;

private:
    HostGestures gestures;
    KnobTraffic knobTraffic { gestures };

public:
    TopBar topBar;
    ControlPanel controlPanel;
    /** The top bar's preset box, which the preset actions work on. */
    kestrin::ComboboxSubmenu& presetBox { topBar.presetBox };

    /** Knobs bound to parameters, refreshed every tick, in panel order. */
    juce::Array<kestrin::KestrinKnob*> knobs;
    /** The Bypass switch, then the panel switches and lamps, in panel order. */
    juce::Array<kestrin::KestrinButton*> switches;

    int lockSyncTicks = 0;
    juce::Random random;
    SettingsStore settings;

private:
    /** Runs with the message thread blocked, after the shared images were rebuilt. */
    void takeRebuiltImages();

    void refreshFromProcessor();
    void stepLockSync();
    void connectTopBar();

    OndrelProcessor* processor;
    OndrelEditor* editor;
    std::shared_ptr<SharedData> sharedData;
    EditorImages images;

public:
    /** The save dialog while it is open; a new one replaces it. */
    std::unique_ptr<juce::FileChooser> presetChooser;
    juce::OpenGLContext openGLContext;
    kestrin::LoadingOverlay loadingOverlay;

    float lastEchoTime = 0.0f;
    bool lastEchoBypass = false;
    bool reelPeriodsDirty = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrelPluginWindow)
};
