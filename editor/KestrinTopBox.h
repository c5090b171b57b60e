#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrin
{
/** The rounded box behind a group of the top bar. The second outline belongs to a rectangle
    one pixel taller, so it shows as a line under the box. The owner sets the members and
    repaints. */
class KestrinTopBox : public juce::Component
{
public:
    KestrinTopBox() = default;

    void paint (juce::Graphics&) override;

    int cornerSize = 3;
    juce::Colour fillColour { 0xff1f2020 };
    juce::Colour outlineColour { 0xff000000 };
    juce::Colour secondOutlineColour { 0xff1f2122 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrinTopBox)
};
} // namespace kestrin
