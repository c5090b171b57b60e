#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A connector drawn on the panel between a control and the thing it belongs to: a thin line
    down and to the right, ending in a dot. */
class Link : public juce::Component
{
public:
    Link() = default;

    void paint (juce::Graphics&) override;

    static constexpr juce::uint32 colour = 0xffd2d2d2;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Link)
};
