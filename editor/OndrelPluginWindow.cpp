/*
 * Builds and drives the plug-in window. The constructor attaches OpenGL if the global setting asks
 * for it, takes the shared images, builds and wires the top bar, builds the control panel, starts
 * the timers and adds the full-size panels. One MultiTimer callback dispatches by id to the
 * refresh of the controls from the processor, the two reel steppers and the reel-speed tick. An
 * image adjustment shows the loading overlay, then rebuilds the top bar and controls from the new
 * images. The destructor detaches OpenGL and unhooks every listener and gesture before the members
 * are destroyed.
 */
#include "editor/OndrelPluginWindow.h"

#include "core/OndrelProcessor.h"
#include "core/SettingsKeys.h"
#include "editor/KestrinKnobBubbles.h"
#include "editor/OndrelEditor.h"
#include "editor/OptionsMenu.h"
#include "editor/ReelSpeed.h"
#include "editor/WindowLayout.h"
#include "news/OpenNotifications.h"
#include "resources/layout/TopBarLayout.h"

namespace
{
// Each tick of the overlay's timer advances its dots by one step.
constexpr int loadingDotsPeriodMs = 350;
} // namespace

OndrelPluginWindow::OndrelPluginWindow (OndrelProcessor& owner, OndrelEditor& parentEditor)
    : topBar (owner),
      controlPanel (owner, gestures),
      processor (&owner),
      editor (&parentEditor),
      sharedData (owner.sharedData)
{
    openGLContext.setRenderer (this);
    openGLContext.setMultisamplingEnabled (true);

    settings.loadGlobal();
    // A setting that was never saved counts as off, so OpenGL is attached only when asked for.
    if (settings.getGlobalBool (settingsKeys::accelerateGui, false))
        setOpenGLAttached (true);

    setSize (windowLayout::designWidth, windowLayout::designHeight);
    setOpaque (true);

    images = sharedData->getImages();
    topBar.loadTopBarImages();
    buildTopBar();
    connectTopBar();
    buildControls();

    startTimer (refreshTimer, processor->editorRefreshMs);
    if (processor->animationEnabled)
    {
        startTimer (reelSpeedTimer, reelSpeedPeriodMs);
        // RecStop at 0.5 or above counts as stopped, and then the reel timers are not started.
        // Otherwise they start at their base periods, and the first reel-speed tick sets the
        // periods that follow from the tape state.
        if (! (processor->params.recStop->getValue() >= 0.5f))
        {
            startTimer (leftReelTimer, reelSpeed::leftBaseMs);
            startTimer (rightReelTimer, reelSpeed::rightBaseMs);
        }
    }

    optionsMenu.setLookAndFeel (processor->lookAndFeel.get());

    // The panels cover the whole window, in front of everything but the loading overlay.
    for (auto* panel : std::initializer_list<juce::Component*> { &aboutWindow, &notificationWindow, &loadingOverlay })
    {
        addChildComponent (panel);
        panel->setSize (getWidth(), getHeight());
    }

    setLookAndFeel (processor->lookAndFeel.get());
}

OndrelPluginWindow::~OndrelPluginWindow()
{
    // The render thread paints this window's children: it stops before any of them goes.
    openGLContext.detach();

    juce::PopupMenu::dismissAllActiveMenus();
    presetBox.removeChangeListener (this);

    // Closed in the middle of a drag: the knobs go after this window's own parts, so they
    // must not report to it any more, and the host must not keep the parameter touched.
    for (auto* knob : knobs)
        knob->removeListener (&knobTraffic);
    for (auto* control : switches)
        control->removeListener (this);
    gestures.endAll();

    setLookAndFeel (nullptr);
    optionsMenu.setLookAndFeel (nullptr);
}

//==============================================================================
void OndrelPluginWindow::buildTopBar()
{
    // Emptied first so a rebuild after new images holds no pointers left from the previous build.
    // `buildControls` appends the panel's controls after the Bypass switch added below.
    knobs.clear();
    switches.clear();

    addAndMakeVisible (backgroundImage);
    // Stored at twice the design size, so it is drawn at half size.
    backgroundImage.setImage (images.background, juce::RectanglePlacement::stretchToFit);
    backgroundImage.setBounds (0, 0, getWidth(), getHeight());
    backgroundImage.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (topBar);
    topBar.setBounds (0, 0, getWidth(), topBarLayout::height);
    // The top bar is given its full-width strip before it builds its contents.
    topBar.build();
    notificationWindow.setAnchor (topBarLayout::notificationAnchor.x, topBarLayout::notificationAnchor.y);

    // First in the switch list.
    switches.add (&topBar.bypassButton);
}

void OndrelPluginWindow::connectTopBar()
{
    // The handlers capture `this`. The buttons are members of the top bar, which the window owns,
    // so no handler can run after the window is gone.
    topBar.prevPresetButton.onClick = [this] { selectPreviousPreset(); };
    topBar.savePresetButton.onClick = [this] { openSaveDialog(); };
    topBar.deletePresetButton.onClick = [this] { confirmDeletePreset(); };
    topBar.randomizerButton.onClick = [this] { randomizeParameters(); };
    topBar.notificationsButton.onClick = [this]
    { kestrin::openNotifications (notificationWindow, topBar.notificationBadge, processor->notifications, settings); };
    topBar.optionsButton.onClick = [this] { kestrin::showOptionsMenu (*this, topBar.optionsButton); };
    presetBox.addChangeListener (this);
}

void OndrelPluginWindow::buildControls()
{
    addAndMakeVisible (controlPanel);
    controlPanel.setBounds (getLocalBounds());
    // The window's own `Random` is handed to the panel, so the panel and the randomizer draw from
    // one generator.
    controlPanel.build (images, random, *this);

    knobs.addArray (controlPanel.knobs);
    switches.addArray (controlPanel.switches);

    // The listener lists take each listener once, so a rebuild adds none twice.
    for (auto* knob : knobs)
    {
        knob->addListener (&knobTraffic);
        // Knob action messages reach `actionListenerCallback`, where the lock list is kept.
        knob->addActionListener (this);
    }
    for (auto* control : switches)
        control->addListeners (this, this);
}

//==============================================================================
void OndrelPluginWindow::timerCallback (int timerID)
{
    // The refresh timer keeps running whatever the animation option, so controls stay in step even
    // while the reels are stopped.
    switch (timerID)
    {
        case refreshTimer:
            refreshFromProcessor();
            break;
        case leftReelTimer:
            // While paused, the timers keep running and the frame step is skipped, so the reels
            // resume at the speed they had.
            if (! reelsPaused())
                controlPanel.reelLeft.stepFrameBackward();
            break;
        case rightReelTimer:
            if (! reelsPaused())
                controlPanel.reelRight.stepFrameBackward();
            break;
        case reelSpeedTimer:
            updateReelTimers();
            break;
        default:
            break;
    }
}

bool OndrelPluginWindow::reelsPaused() const
{
    return processor->bypassed.load() || aboutWindow.isVisible();
}

void OndrelPluginWindow::refreshFromProcessor()
{
    for (auto* knob : knobs)
        knob->refreshFromParameter();
    for (auto* control : switches)
        control->refreshFromParameter();

    controlPanel.refreshDisplays();
    // Set without notification so mirroring the panel's visibility never triggers the button's
    // click handler.
    topBar.notificationsButton.setToggleState (notificationWindow.isVisible(), juce::dontSendNotification);
    topBar.refreshNotificationsBadge();

    controlPanel.syncToggleButtons();
    // Counts refresh ticks until the restored locks are shown.
    stepLockSync();
}

void OndrelPluginWindow::stepLockSync()
{
    // `lockSyncTicks` starts at 0, and ticks 1 to 31 raise it to 31. On tick 32, 31 is no longer
    // below 31, so the locks are applied. After that the value is -1, which still passes this test
    // but is never incremented, so the locks are applied once.
    if (lockSyncTicks < lockSyncTick - 1)
    {
        if (lockSyncTicks >= 0)
            ++lockSyncTicks;
        return;
    }

    applyProcessorLocks();
    // Setting the field to 0 again would start a new count of 32 ticks.
    lockSyncTicks = -1;
}

void OndrelPluginWindow::updateReelTimers()
{
    // With animation off the reel timers stay as they were set when the option was switched off,
    // which is stopped.
    if (! processor->animationEnabled)
        return;

    auto restartReels = [this] (reelSpeed::Periods periods)
    {
        startTimer (leftReelTimer, periods.leftMs);
        startTimer (rightReelTimer, periods.rightMs);
    };

    switch (processor->tapeStartStop.getState())
    {
        case TapeStartStop::running:
        {
            const auto echoTime = processor->params.echoTime->getValue();
            const auto echoBypass = processor->params.echoBypass->getValue() >= 0.5f;
            // While running, the reel periods are worked out again only when echo time or echo
            // bypass changed, or after a ramp or a standstill marked them dirty. Restarting a
            // timer starts its countdown over, so restarting on every 130 ms tick would hold back
            // reels with longer periods.
            if (echoTime != lastEchoTime || echoBypass != lastEchoBypass || reelPeriodsDirty)
            {
                lastEchoTime = echoTime;
                lastEchoBypass = echoBypass;
                reelPeriodsDirty = false;
                restartReels (reelSpeed::whileRunning (echoTime, echoBypass));
            }
            break;
        }
        case TapeStartStop::starting:
        case TapeStartStop::stopping:
            // During a ramp the periods are reset on every reel-speed tick, so they follow the
            // changing slowdown.
            restartReels (reelSpeed::whileMoving (processor->params.recStopSpeed->getValue(),
                                                  processor->tapeStartStop.getSlowdown()));
            // Marked so the first running tick after the ramp sets the running periods again, even
            // if echo time and echo bypass are unchanged.
            reelPeriodsDirty = true;
            break;
        case TapeStartStop::stopped:
            stopTimer (leftReelTimer);
            stopTimer (rightReelTimer);
            // A later start must recompute the periods, because the timers are stopped here.
            reelPeriodsDirty = true;
            break;
        default:
            break;
    }
}

//==============================================================================
void OndrelPluginWindow::mouseDown (const juce::MouseEvent& event)
{
    // Position in the window's own 950 x 669 coordinates, whatever scale the editor applies, so
    // the hot spots need no scaling.
    const auto position = event.getEventRelativeTo (this).getPosition();

    // The reels hide a switch for the music loop: set directly, without telling the host.
    if (windowLayout::leftReelHotSpot.contains (position) || windowLayout::rightReelHotSpot.contains (position))
    {
        auto* funk = processor->params.funk;
        // Flips the value: below 0.5 becomes 1, anything else becomes 0.
        funk->setValue (funk->getValue() < 0.5f ? 1.0f : 0.0f);
    }

    // A click elsewhere closes any text entry and the envelope popup.
    for (auto* knob : knobs)
        if (knob->editValueBubble != nullptr)
            knob->editValueBubble->startTimer (100);
    // The envelope popup's two knobs are not in `knobs`, so their bubbles are closed separately.
    for (auto* knob : { &controlPanel.envelopePopup.attackKnob, &controlPanel.envelopePopup.releaseKnob })
        if (knob->editValueBubble != nullptr)
            knob->editValueBubble->startTimer (100);

    // Runs on every click in the window, including clicks on the reel hot spots.
    controlPanel.closeEnvelopePopup();
}

//==============================================================================
void OndrelPluginWindow::applyImageAdjustments()
{
    // Brought in front of the about and news panels, which were added before it.
    loadingOverlay.setVisible (true);
    loadingOverlay.toFront (false);
    loadingOverlay.startTimer (loadingDotsPeriodMs);

    // The completion runs on the image thread. The window may be gone by then, so it holds a
    // safe pointer; and the lock gives up when the thread is being stopped, so the thread's
    // owner can wait for it on the message thread without a deadlock.
    juce::Component::SafePointer<OndrelPluginWindow> safeWindow (this);
    // The rebuild uses the brightness and contrast already stored in the processor, so callers set
    // those first.
    sharedData->setBrightnessContrast (processor->brightness, processor->contrast, [safeWindow]
    {
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
        if (! lock.lockWasGained())
            return;

        // If the window was closed during the rebuild, the new images are left for the next window
        // to read.
        if (auto* window = safeWindow.getComponent())
            window->takeRebuiltImages();
    });
}

void OndrelPluginWindow::takeRebuiltImages()
{
    // Reads the rebuilt images from the shared data, not from the callback.
    images = sharedData->getImages();
    topBar.loadTopBarImages();
    // This order is needed: `buildTopBar` empties the control lists, then `buildControls` refills
    // them. The top bar's click handlers and the preset box listener stay as they were, so
    // `connectTopBar` is not repeated.
    buildTopBar();
    buildControls();
    loadingOverlay.stopTimer();
    loadingOverlay.setVisible (false);
}

void OndrelPluginWindow::setOpenGLAttached (bool shouldBeAttached)
{
    // Attaches to the outermost parent at the time of the call, so the context renders that whole
    // hierarchy.
    if (shouldBeAttached)
        openGLContext.attachTo (*getTopLevelComponent());
    else
        openGLContext.detach();
}
