#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrin
{
/** The unread badge on the top bar's notifications button: a small red box with the count,
    drawn only while the count is above 0. */
class KestrinTopNotificationAmount : public juce::Component
{
public:
    KestrinTopNotificationAmount() = default;
    ~KestrinTopNotificationAmount() override = default;

    void setCount (int newCount);
    int getCount() const noexcept { return count; }

    void paint (juce::Graphics&) override;

    int cornerSize = 1;
    juce::Colour backgroundColour { 0xffe74f47 };
    juce::Colour outlineColour { 0xff000000 }; // kept for the look-and-feel's table; not drawn
    juce::Colour textColour { 0xfff2f2f2 };

private:
    int count = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrinTopNotificationAmount)
};
} // namespace kestrin
