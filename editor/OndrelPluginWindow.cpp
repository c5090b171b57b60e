#include "editor/OndrelPluginWindow.h"

#include "core/OndrelProcessor.h"
#include "core/SettingsKeys.h"
#include "editor/EmbeddedArt.h"
#include "editor/KestrinKnobBubbles.h"
#include "editor/OndrelEditor.h"
#include "editor/ReelSpeed.h"
#include "editor/WindowLayout.h"

namespace
{
constexpr int loadingDotsPeriodMs = 350;
} // namespace

OndrelPluginWindow::OndrelPluginWindow (OndrelProcessor& owner, OndrelEditor& parentEditor)
    : envelopePopup (&owner),
      processor (&owner),
      editor (&parentEditor),
      sharedData (owner.sharedData)
{
    openGLContext.setRenderer (this);
    openGLContext.setMultisamplingEnabled (true);

    settings.loadGlobal();
    if (settings.getGlobalBool (settingsKeys::accelerateGui, false))
        setOpenGLAttached (true);

    setSize (windowLayout::designWidth, windowLayout::designHeight);
    setOpaque (true);

    images = sharedData->getImages();
    loadTopBarImages();
    buildTopBar();
    buildControls();

    startTimer (refreshTimer, processor->editorRefreshMs);
    if (processor->animationEnabled)
    {
        startTimer (reelSpeedTimer, reelSpeedPeriodMs);
        if (! (processor->params.recStop->getValue() >= 0.5f))
        {
            startTimer (leftReelTimer, reelSpeed::leftBaseMs);
            startTimer (rightReelTimer, reelSpeed::rightBaseMs);
        }
    }

    optionsMenu.setLookAndFeel (processor->lookAndFeel.get());
    logoMenu.setLookAndFeel (processor->lookAndFeel.get());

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
        knob->removeListener (this);
    for (auto* control : switches)
        control->removeListener (this);
    gestures.endAll();

    setLookAndFeel (nullptr);
    optionsMenu.setLookAndFeel (nullptr);
    logoMenu.setLookAndFeel (nullptr);
}

//==============================================================================
void OndrelPluginWindow::setUpDisplayStrip (kestrin::KestrinKnob& knob, const juce::Image& strip, int frames, int x, int y)
{
    addAndMakeVisible (knob);
    knob.bubbleStyle = kestrin::KestrinKnob::DisplayOnly;
    knob.bubbleParent = nullptr;
    knob.setEnabled (false);
    knob.setup (nullptr, strip, frames, x, y);
    // Clicks on the reel images reach the window's hot spots.
    knob.setInterceptsMouseClicks (false, false);
    knob.setDoubleResolution();
}

//==============================================================================
void OndrelPluginWindow::timerCallback (int timerID)
{
    switch (timerID)
    {
        case refreshTimer:
            refreshFromProcessor();
            break;
        case leftReelTimer:
            if (! reelsPaused())
                reelLeft.stepFrameBackward();
            break;
        case rightReelTimer:
            if (! reelsPaused())
                reelRight.stepFrameBackward();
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

    if (envelopePopup.isVisible())
    {
        envelopePopup.attackKnob.refreshFromParameter();
        envelopePopup.releaseKnob.refreshFromParameter();
    }

    updateEchoTimeInterval (false);

    // The knob holds the level within its range, so every level of 1 / 2.1 or more is the last frame.
    meterKnob.setValue (processor->getMeterLevel() * windowLayout::meterGain, juce::dontSendNotification);

    refreshLamps();
    syncToggleButtons();
    stepLockSync();
}

void OndrelPluginWindow::refreshLamps()
{
    const auto tapeState = processor->tapeStartStop.getState();
    const auto tapeHalted = tapeState == TapeStartStop::stopped || tapeState == TapeStartStop::stopping;
    runLamp.setToggleState (! processor->bypassed.load() && ! tapeHalted, juce::dontSendNotification);
    funkLamp.setToggleState (processor->params.funk->getValue() >= 0.5f, juce::dontSendNotification);
    envelopeButton.setToggleState (envelopePopup.isVisible(), juce::dontSendNotification);
    notificationsButton.setToggleState (notificationWindow.isVisible(), juce::dontSendNotification);
    refreshNotificationsBadge();
}

void OndrelPluginWindow::updateEchoTimeInterval (bool force)
{
    const auto synced = echoSyncSwitch.getToggleState();
    if (synced == lastEchoSync && ! force)
        return;

    lastEchoSync = synced;
    // Synced, the knob steps through the note divisions; free, it moves freely.
    echoTimeKnob.setKnobRange (0.0, 1.0, synced ? panelLayout::syncedEchoTimeInterval
                                                : 1.0 / (double) processor->params.echoTime->getNumSteps());
}

void OndrelPluginWindow::stepLockSync()
{
    if (lockSyncTicks < lockSyncTick - 1)
    {
        if (lockSyncTicks >= 0)
            ++lockSyncTicks;
        return;
    }

    applyProcessorLocks();
    lockSyncTicks = -1;
}

void OndrelPluginWindow::updateReelTimers()
{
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
            restartReels (reelSpeed::whileMoving (processor->params.recStopSpeed->getValue(),
                                                  processor->tapeStartStop.getSlowdown()));
            reelPeriodsDirty = true;
            break;
        case TapeStartStop::stopped:
            stopTimer (leftReelTimer);
            stopTimer (rightReelTimer);
            reelPeriodsDirty = true;
            break;
        default:
            break;
    }
}

//==============================================================================
void OndrelPluginWindow::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getEventRelativeTo (this).getPosition();

    // The reels hide a switch for the music loop: set directly, without telling the host.
    if (windowLayout::leftReelHotSpot.contains (position) || windowLayout::rightReelHotSpot.contains (position))
    {
        auto* funk = processor->params.funk;
        funk->setValue (funk->getValue() < 0.5f ? 1.0f : 0.0f);
    }

    // A click elsewhere closes any text entry and the envelope popup.
    for (auto* knob : knobs)
        if (knob->editValueBubble != nullptr)
            knob->editValueBubble->startTimer (100);
    for (auto* knob : { &envelopePopup.attackKnob, &envelopePopup.releaseKnob })
        if (knob->editValueBubble != nullptr)
            knob->editValueBubble->startTimer (100);

    envelopePopup.setShown (false);
    envelopeButton.setToggleState (false, juce::dontSendNotification);
}

//==============================================================================
void OndrelPluginWindow::applyImageAdjustments()
{
    loadingOverlay.setVisible (true);
    loadingOverlay.toFront (false);
    loadingOverlay.startTimer (loadingDotsPeriodMs);

    // The completion runs on the image thread. The window may be gone by then, so it holds a
    // safe pointer; and the lock gives up when the thread is being stopped, so the thread's
    // owner can wait for it on the message thread without a deadlock.
    juce::Component::SafePointer<OndrelPluginWindow> safeWindow (this);
    sharedData->setBrightnessContrast (processor->brightness, processor->contrast, [safeWindow]
    {
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
        if (! lock.lockWasGained())
            return;

        if (auto* window = safeWindow.getComponent())
            window->takeRebuiltImages();
    });
}

void OndrelPluginWindow::takeRebuiltImages()
{
    images = sharedData->getImages();
    buildTopBar();
    buildControls();
    loadingOverlay.stopTimer();
    loadingOverlay.setVisible (false);
}

void OndrelPluginWindow::setOpenGLAttached (bool shouldBeAttached)
{
    if (shouldBeAttached)
        openGLContext.attachTo (*getTopLevelComponent());
    else
        openGLContext.detach();
}
