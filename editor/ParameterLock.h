#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the knobs and switches share for parameter locks: the texts they send to the window,
    the ids and items of their lock menus, and the padlock badge shown over a locked control. */
namespace kestrin::parameterLock
{
/** Action messages from a control to its window. */
constexpr auto updateMessage = "LockParameterUpdate";
constexpr auto lockAllMessage = "LockParameterAll";
constexpr auto unlockAllMessage = "unLockParameterAll";
constexpr auto knobNameMessage = "KestrinKnobName";

/** Menu item ids of the lock menus (and the knob's "Edit Value"). */
enum MenuId
{
    lockId = 1,
    unlockId = 2,
    lockAllId = 3,
    unlockAllId = 4,
    editValueId = 8
};

/** "Unlock" with a closed padlock when locked, else "Lock" with an open one; a separator;
    "Lock All"; "Unlock All". The padlocks are drawn in `iconColour`. */
void addLockItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour);

/** A solid padlock icon, black in the artwork, recoloured. */
std::unique_ptr<juce::Drawable> padlockIcon (bool closed, juce::Colour colour);

/** The closed padlock shown, scaled down, in the badge. */
juce::Image badgeImage();

constexpr int badgeSize = 13;
constexpr int badgeInset = 2;

/** Puts the badge, hidden, at the control's top-left corner (inset by 2) in the control's
    parent, or inside the control when it has no parent yet. The badge takes no clicks. */
void placeBadge (juce::ImageComponent& badge, juce::Component& control, const juce::Image& image);

/** Menu options for a control's lock menu: opened at the mouse, items 24 px high. */
juce::PopupMenu::Options menuOptionsAt (juce::Component& target, juce::Point<int> screenPosition);
} // namespace kestrin::parameterLock

namespace kestrin
{
/** The parameter lock of a knob or a switch, written once for both: whether the control offers
    its lock, whether it holds, the padlock badge over the control, the lock menu's items and
    what its answers do. The control says what locking means for it (`applyLock`); lock changes
    leave as action messages to the window, which keeps the processor's lock list. */
class LockableControl
{
public:
    virtual ~LockableControl() = default;

    /** No lock menu and no badge, and locked for good: presets and the randomizer pass over
        the control. */
    void makeLockExempt();

    bool lockEnabled = false;
    bool locked = false;
    juce::ImageComponent lockBadge;
    juce::Image badgeImage;

protected:
    LockableControl (juce::Component& control, juce::ActionBroadcaster& messages);

    /** Locks or unlocks the control as its own lock menu asks. */
    virtual void applyLock (bool shouldBeLocked) = 0;

    /** Puts the badge at the control's top-left corner and shows it while the lock holds. */
    void placeLockBadge();
    void updateBadge();

    /** The lock items of the control's menu, the padlocks in the control's text colour. */
    void addLockItems (juce::PopupMenu& menu) const;

    /** Carries out a lock item of the menu; false for any other item. */
    bool handleLockMenuItem (int itemId);

private:
    juce::Component& control;
    juce::ActionBroadcaster& messages;
};
} // namespace kestrin
