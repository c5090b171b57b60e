#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include "core/SettingsStore.h"
#include "editor/KestrinKnob.h"
#include "editor/LoadingOverlay.h"
#include "editor/SharedData.h"

class OndrelProcessor;
class OndrelEditor;

/** The editor's only child: a 950 x 669 component, scaled as a whole by the editor, that holds
    every visible element of the interface. Four timers drive it: a refresh tick that reads the
    processor back into the controls, two timers that step the reel images, and one that sets
    the reel speeds from the tape state.

    Everything runs on the message thread except the end of an image rebuild, which runs on the
    shared images' thread while it holds the message-manager lock. */
class OndrelPluginWindow : public juce::Component,
                           public juce::MultiTimer,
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

    void paint (juce::Graphics&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback (int timerID) override;

    void newOpenGLContextCreated() override {}
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

    /** The reel-speed tick: sets the reel timers from the tape state. */
    void updateReelTimers();

    /** Sets up the background and empties the control lists; the top bar comes here too. */
    void buildTopBar();

    /** Sets up the panel from the current shared images: reel images and meter. */
    void buildControls();

    /** Shows the loading overlay and has the shared images rebuilt for the processor's
        brightness and contrast; when they are ready the window takes them and hides the
        overlay. Safe to close the editor meanwhile. */
    void applyImageAdjustments();

    /** Attaches the OpenGL context to the top-level component, or detaches it. */
    void setOpenGLAttached (bool shouldBeAttached);
    bool isOpenGLAttached() const noexcept { return openGLContext.isAttached(); }

    /** Whether the reel images stand still although their timers run. */
    bool reelsPaused() const;

    //==============================================================================
    juce::ImageComponent backgroundImage;

    /** Knobs bound to parameters, refreshed every tick, in panel order. */
    juce::Array<kestrin::KestrinKnob*> knobs;
    kestrin::KestrinKnob meterKnob;

    kestrin::KestrinKnob reelLeft, reelRight;
    juce::Random random;
    SettingsStore settings;

private:
    /** Runs with the message thread blocked, after the shared images were rebuilt. */
    void takeRebuiltImages();

    void refreshFromProcessor();
    void setUpDisplayStrip (kestrin::KestrinKnob& knob, const juce::Image& strip, int frames, int x, int y);

    OndrelProcessor* processor;
    OndrelEditor* editor;
    std::shared_ptr<SharedData> sharedData;
    EditorImages images;

public:
    juce::OpenGLContext openGLContext;
    kestrin::LoadingOverlay loadingOverlay;

    float lastEchoTime = 0.0f;
    bool lastEchoBypass = false;
    bool reelPeriodsDirty = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrelPluginWindow)
};
