/*
 * Makes the label clickable: when onClick is set, hovering shows a pointing cursor and a press
 * calls it.
 */
#include "editor/KestrinLabel.h"

void KestrinLabel::mouseEnter (const juce::MouseEvent&)
{
    if (onClick)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void KestrinLabel::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
