#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrin
{
/** The translucent cover with a caption and animated dots that hides the window while its
    images are rebuilt. The owner sizes it to the window, shows it and runs its timer; the dots
    go one, two, three, none, one tick each, and carry on where they were at the next showing. */
class LoadingOverlay : public juce::Component,
                       public juce::Timer
{
public:
    LoadingOverlay() = default;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    static constexpr auto caption = "Loading";

    juce::String dots;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingOverlay)
};
} // namespace kestrin
