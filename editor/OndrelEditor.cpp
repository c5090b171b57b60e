/*
 * Sizes and scales the host's editor around the single plug-in window. The constructor sets the
 * limits and aspect ratio and sizes the editor from the processor's stored scale. Each resize then
 * works the scale out from the width, stores it in the processor and sets it as the window's
 * transform.
 */
#include "editor/OndrelEditor.h"

#include "core/OndrelProcessor.h"
#include "editor/KestrinLookAndFeel.h"
#include "editor/OndrelPluginWindow.h"
#include "editor/WindowLayout.h"

OndrelEditor::OndrelEditor (OndrelProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (&owner)
{
    saveGuiSettings = [this] { return processor->saveGuiSettings(); };

    setLookAndFeel (&processor->getLookAndFeel());
    setResizable (true, true);
    setResizeLimits (windowLayout::minimumWidth, windowLayout::minimumHeight,
                     windowLayout::maximumWidth, windowLayout::maximumHeight);
    getConstrainer()->setFixedAspectRatio ((double) windowLayout::designWidth / (double) windowLayout::designHeight);

    const auto scale = processor->getUiScale();
    // Truncated: a stored scale of 0.75 gives 712 x 501. The window does not exist yet, so
    // `resized` returns early here.
    setSize ((int) (scale * windowLayout::designWidth), (int) (scale * windowLayout::designHeight));
    setOpaque (true);

    window = std::make_unique<OndrelPluginWindow> (*processor, *this);
    addAndMakeVisible (*window);

    // Applies the scale now that the window exists. A width of 712 stores 712 / 950, about 0.749,
    // not the 0.75 read above.
    applyScale();
    if (! isTimerRunning())
        startTimer (settingsSaveDelayMs);

    // The editor watches the corner for a double click; the window's own clicks pass by.
    if (resizableCorner != nullptr)
        resizableCorner->addMouseListener (this, true);
    window->addMouseListener (this, true);
}

OndrelEditor::~OndrelEditor()
{
    setLookAndFeel (nullptr);
    stopTimer();
    window.reset();
}

double OndrelEditor::scaleForWidth (int width) noexcept
{
    // Width 2000 gives 2.105, which is clamped to 2. Width 300 gives 0.316, which is raised to
    // 0.5.
    return juce::jlimit (windowLayout::minimumScale, windowLayout::maximumScale,
                         (double) width / (double) windowLayout::designWidth);
}

void OndrelEditor::applyScale()
{
    const auto scale = scaleForWidth (getWidth());
    processor->setUiScale (scale);
    window->setTransform (juce::AffineTransform::scale ((float) scale));
    // The transform scales about the origin, so pinning the window at 0,0 keeps it filling the
    // editor from its top-left corner.
    window->setTopLeftPosition (0, 0);
}

void OndrelEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (fillColour));
}

void OndrelEditor::resized()
{
    if (window == nullptr)
        return;

    applyScale();

    // A burst of resizes leads to one save, 1.5 s after its first resize.
    if (! isTimerRunning())
        startTimer (settingsSaveDelayMs);
}

void OndrelEditor::mouseDown (const juce::MouseEvent& event)
{
    // Restarting with the short interval replaces any pending settings save; the reset ends in a
    // save of its own.
    if (resizableCorner != nullptr && event.eventComponent == resizableCorner.get() && event.getNumberOfClicks() >= 2)
        startTimer (sizeResetDelayMs);
}

void OndrelEditor::timerCallback()
{
    if (getTimerInterval() == sizeResetDelayMs)
    {
        processor->setUiScale (1.0);
        setSize (windowLayout::designWidth, windowLayout::designHeight);
        // Called directly because `setSize` calls no `resized` when the editor already has the
        // design size, and the scale must still go back to 1.
        resized();
        repaint();
        if (window != nullptr)
            window->repaint();
    }

    if (saveGuiSettings)
        saveGuiSettings();
    // Both delays are one-shot: every expiry ends the timer.
    stopTimer();
}
