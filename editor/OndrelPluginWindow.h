#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>

#include "core/SettingsStore.h"
#include "editor/AboutWindow.h"
#include "editor/ComboboxSubmenu.h"
#include "editor/EnvelopePopup.h"
#include "editor/HostGestures.h"
#include "editor/KestrinButton.h"
#include "editor/KestrinKnob.h"
#include "editor/KestrinLabel.h"
#include "editor/KestrinTopBox.h"
#include "editor/Link.h"
#include "editor/LoadingOverlay.h"
#include "editor/PanelLayout.h"
#include "editor/SharedData.h"
#include "news/KestrinTopNotificationAmount.h"
#include "news/NotificationWindow.h"

class OndrelProcessor;
class OndrelEditor;

/** The editor's only child: a 950 x 669 component, scaled as a whole by the editor, that holds
    every visible element of the interface. It listens to every knob and switch and sets their
    parameters (the controls never talk to the host), and receives their lock messages.

    Four timers drive it: a refresh tick that reads the processor back into the controls, two
    timers that step the reel images, and one that sets the reel speeds from the tape state.

    Everything runs on the message thread except the end of an image rebuild, which runs on the
    shared images' thread while it holds the message-manager lock. */
class OndrelPluginWindow : public juce::Component,
                           public juce::MultiTimer,
                           public juce::Slider::Listener,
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
    /** Decodes the top bar's sixteen button images; once per window. */
    void loadTopBarImages();

    /** Sets up the background, empties the control lists and places the top bar: logo and
        product name, the preset group, notifications, options and the Bypass switch, which
        goes first in the switch list. Runs again after an image rebuild without duplicating
        anything. */
    void buildTopBar();

    /** Opens the maker's pages menu under the logo area. */
    void showLogoMenu();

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

    /** Places and binds every panel control from the current shared images, then the captions
        and the envelope popup. Can run again on the same window (after an image rebuild). */
    void buildControls();

    /** Recreates the captions, prepares the envelope popup and colours the state captions. */
    void buildSections();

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
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}
    void actionListenerCallback (const juce::String& message) override;

    /** Rebuilds the processor's lock list and lock text from the locked controls. */
    void updateLockedParameterList();

    /** Lights the caption of each switch's present state. */
    void syncToggleButtons();

    /** Shows the locks the processor holds (restored with its state) on the controls. */
    void applyProcessorLocks();

    //==============================================================================
    AboutWindow aboutWindow;
    kestrin::NotificationWindow notificationWindow;
    juce::ImageComponent backgroundImage;
    juce::PopupMenu logoMenu, optionsMenu;
    std::array<juce::Image, 16> topBarImages;
    KestrinLabel pluginNameLabel;
    std::unique_ptr<juce::Drawable> logo;
    kestrin::KestrinTopBox presetTopBox, utilityTopBox;
    kestrin::KestrinTopNotificationAmount notificationBadge;
    kestrin::ComboboxSubmenu presetBox;
    kestrin::KestrinButton logoButton, prevPresetButton, nextPresetButton, savePresetButton, deletePresetButton,
        randomizerButton, notificationsButton, optionsButton, bypassButton;

    /** Knobs bound to parameters, refreshed every tick, in panel order. */
    juce::Array<kestrin::KestrinKnob*> knobs;
    kestrin::KestrinKnob wowFlutterKnob, dropsKnob, clicksKnob, tiltEqKnob, hissKnob, motorKnob, recStopSpeedKnob,
        echoTimeKnob, echoFeedbackKnob, echoLevelKnob, inputKnob, outputKnob, mixKnob, outputTrimKnob, meterKnob;
    Link echoLink, envelopeLink;
    bool lastEchoSync = false;
    EnvelopePopup envelopePopup;

    /** The Bypass switch, then the panel switches and lamps, in panel order. */
    juce::Array<kestrin::KestrinButton*> switches;
    kestrin::KestrinButton micSwitch, speakerSwitch, noiseEnvSwitch, echoBypassSwitch, echoSyncSwitch, echoWetOnlySwitch,
        monoSwitch, softClipSwitch, recStopSwitch, runLamp, funkLamp, envelopeButton, routingSwitch;
    juce::ImageComponent sticker;
    juce::OwnedArray<juce::ImageComponent> shadows;
    juce::OwnedArray<KestrinLabel> stateCaptions, controlCaptions, sectionTitles;

    /** The two captions that name a switch's states, in colouring order. */
    struct CaptionPair
    {
        panelLayout::Anchor control;
        KestrinLabel* forOff = nullptr;
        KestrinLabel* forOn = nullptr;
    };
    std::array<CaptionPair, panelLayout::numCaptionPairs> captionPairs;
    /** Last state each pair shows; -1 until coloured. */
    std::array<int, panelLayout::numCaptionPairs> mirroredStates { -1, -1, -1, -1, -1, -1, -1, -1, -1 };

    kestrin::KestrinKnob reelLeft, reelRight;
    int lockSyncTicks = 0;
    juce::Random random;
    SettingsStore settings;

    /** The control a caption follows, or null. */
    juce::Component* controlFor (panelLayout::Anchor);
    /** The parameter of the switch a caption follows, or null. */
    juce::AudioProcessorParameter* switchParameterFor (panelLayout::Anchor);

private:
    /** Runs with the message thread blocked, after the shared images were rebuilt. */
    void takeRebuiltImages();

    void refreshFromProcessor();
    void refreshLamps();
    void updateEchoTimeInterval (bool force);
    void stepLockSync();

    void buildBypassSwitch();
    void setUpDisplayStrip (kestrin::KestrinKnob& knob, const juce::Image& strip, int frames, int x, int y);
    void setUpPanelKnob (kestrin::KestrinKnob&, juce::AudioProcessorParameter*, const juce::Image& strip, panelLayout::Place);
    void setUpPanelSwitch (kestrin::KestrinButton&, juce::AudioProcessorParameter*, const juce::Image& offImage,
                           const juce::Image& onImage, panelLayout::Place);
    void finishKnobs();
    void finishSwitches();
    void addShadow (juce::Component& control, panelLayout::Shadow);
    void makeLockExempt();
    void addCaptions();
    void styleCaptions();
    void setFromCaption (panelLayout::Anchor, int state);

    static juce::AudioProcessorParameter* parameterOf (juce::Slider*);

    void buildLogo();
    void buildPresetGroup();
    void buildUtilityGroup();
    void setUpTopBarButton (kestrin::KestrinButton&, int normalImage, int downImage, juce::Point<int> position,
                            const juce::String& title, std::function<void()> action);
    void refreshNotificationsBadge();

    OndrelProcessor* processor;
    OndrelEditor* editor;
    std::shared_ptr<SharedData> sharedData;
    EditorImages images;
    HostGestures gestures;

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
