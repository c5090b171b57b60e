#include "editor/OndrelPluginWindow.h"

#include "core/OndrelProcessor.h"
#include "editor/OndrelEditor.h"
#include "editor/ReelSpeed.h"
#include "editor/WindowLayout.h"

namespace
{
constexpr auto accelerateGuiKey = "TV-AccelerateGUI";
constexpr int loadingDotsPeriodMs = 350;
} // namespace

OndrelPluginWindow::OndrelPluginWindow (OndrelProcessor& owner, OndrelEditor& parentEditor)
    : processor (&owner),
      editor (&parentEditor),
      sharedData (owner.sharedData)
{
    openGLContext.setRenderer (this);
    openGLContext.setMultisamplingEnabled (true);

    settings.loadGlobal();
    if (settings.getGlobalBool (accelerateGuiKey, false))
        setOpenGLAttached (true);

    setSize (windowLayout::designWidth, windowLayout::designHeight);
    setOpaque (true);

    images = sharedData->getImages();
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

    addChildComponent (loadingOverlay);
    loadingOverlay.setSize (getWidth(), getHeight());

    setLookAndFeel (processor->lookAndFeel.get());
}

OndrelPluginWindow::~OndrelPluginWindow()
{
    // The render thread paints this window's children: it stops before any of them goes.
    openGLContext.detach();

    juce::PopupMenu::dismissAllActiveMenus();
    setLookAndFeel (nullptr);
}

//==============================================================================
void OndrelPluginWindow::buildTopBar()
{
    knobs.clear();

    addAndMakeVisible (backgroundImage);
    // Stored at twice the design size, so it is drawn at half size.
    backgroundImage.setImage (images.background, juce::RectanglePlacement::stretchToFit);
    backgroundImage.setBounds (0, 0, getWidth(), getHeight());
    backgroundImage.setInterceptsMouseClicks (false, false);
}

void OndrelPluginWindow::buildControls()
{
    setUpDisplayStrip (reelLeft, images.leftReel, windowLayout::leftReel.frames, windowLayout::leftReel.x, windowLayout::leftReel.y);
    reelLeft.setKnobRange (0.0, windowLayout::leftReel.frames, 1.0);
    reelLeft.setValue (random.nextInt (windowLayout::leftReel.frames), juce::dontSendNotification);

    setUpDisplayStrip (reelRight, images.rightReel, windowLayout::rightReel.frames, windowLayout::rightReel.x, windowLayout::rightReel.y);
    reelRight.setKnobRange (0.0, windowLayout::rightReel.frames, 1.0);
    reelRight.setValue (random.nextInt (windowLayout::rightReel.frames), juce::dontSendNotification);

    setUpDisplayStrip (meterKnob, images.valve, windowLayout::meter.frames, windowLayout::meter.x, windowLayout::meter.y);
}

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
    // The about panel, once it exists, pauses them too.
    return processor->bypassed.load();
}

void OndrelPluginWindow::refreshFromProcessor()
{
    for (auto* knob : knobs)
        knob->refreshFromParameter();

    // The knob holds the level within its range, so every level of 1 / 2.1 or more is the last frame.
    meterKnob.setValue (processor->getMeterLevel() * windowLayout::meterGain, juce::dontSendNotification);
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
