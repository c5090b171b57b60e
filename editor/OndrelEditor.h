#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class OndrelProcessor;
class OndrelPluginWindow;

/** The editor the host embeds. It draws nothing itself: it holds the one plug-in window, laid
    out at the 950 x 669 design size and scaled as a whole to the editor's size. It owns the
    size rules (host-resizable, corner resizer, limits, fixed aspect), keeps the processor's
    scale in step with its width, resets the size on a double click on the corner, and saves
    the GUI settings shortly after it opens and after every burst of resizing.

    One timer serves both delays, told apart by its interval. */
class OndrelEditor : public juce::AudioProcessorEditor,
                     private juce::Timer
{
public:
    explicit OndrelEditor (OndrelProcessor&);
    ~OndrelEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    OndrelPluginWindow* getWindow() const noexcept { return window.get(); }

    /** Writes the GUI settings; the processor's save unless a test replaces it. */
    std::function<bool()> saveGuiSettings;

    static constexpr juce::uint32 fillColour = 0xff2c2c2d;
    static constexpr int settingsSaveDelayMs = 1500;
    static constexpr int sizeResetDelayMs = 100;

    /** The scale a width stands for, held within 0.5 .. 2 whatever size the host imposes. */
    static double scaleForWidth (int width) noexcept;

    // The timer is private; tests look at it through these.
    bool isDelayPending() const noexcept { return isTimerRunning(); }
    int getPendingDelayMs() const noexcept { return getTimerInterval(); }
    void timerCallback() override;

private:
    void applyScale();

    std::unique_ptr<OndrelPluginWindow> window;
    OndrelProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrelEditor)
};
