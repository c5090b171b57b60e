/*
 * Builds the lock menu items, the padlock icons and the badge, and carries out lock answers for
 * knobs and switches. LockableControl holds references to its control and to the window's
 * broadcaster, and both must outlive it. placeLockBadge is meant to be called once the control
 * sits in its panel, and updateBadge after each lock change. Lock and Unlock change this control
 * and then tell the window; Lock All and Unlock All only send a message, and the window applies
 * them to every control.
 */
#include "editor/ParameterLock.h"

#include "editor/EmbeddedArt.h"

namespace kestrin::parameterLock
{
std::unique_ptr<juce::Drawable> padlockIcon (bool closed, juce::Colour colour)
{
    const auto svg = embeddedArt::find (closed ? "padlockClosedIcon_svg" : "padlockOpenIcon_svg");
    auto icon = juce::Drawable::createFromImageData (svg.data, svg.size);
    // If the artwork is missing or unreadable there is no icon, and the item is shown without one.
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);
    return icon;
}

void addLockItems (juce::PopupMenu& menu, bool locked, juce::Colour iconColour)
{
    juce::PopupMenu::Item lockItem (locked ? "Unlock" : "Lock");
    lockItem.itemID = locked ? unlockId : lockId;
    lockItem.image = padlockIcon (locked, iconColour);
    menu.addItem (std::move (lockItem));
    menu.addSeparator();
    menu.addItem (lockAllId, "Lock All");
    menu.addItem (unlockAllId, "Unlock All");
}

juce::Image badgeImage()
{
    const auto png = embeddedArt::find ("padlockClosed_png");
    return juce::ImageCache::getFromMemory (png.data, (int) png.size);
}

void placeBadge (juce::ImageComponent& badge, juce::Component& control, const juce::Image& image)
{
    badge.setVisible (false);
    if (auto* parent = control.getParentComponent())
    {
        parent->addChildComponent (badge);
        // The badge is placed in the parent's coordinates: a control at (40, 60) gets its badge at
        // (42, 62), 13 px square.
        badge.setBounds (control.getX() + badgeInset, control.getY() + badgeInset, badgeSize, badgeSize);
    }
    else
    {
        control.addChildComponent (badge);
        badge.setBounds (badgeInset, badgeInset, badgeSize, badgeSize);
    }
    badge.setImage (image, juce::RectanglePlacement::centred);
    // Clicks on the badge's corner reach the control under it.
    badge.setInterceptsMouseClicks (false, false);
}

juce::PopupMenu::Options menuOptionsAt (juce::Component& target, juce::Point<int> screenPosition)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&target)
        .withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 })
        .withStandardItemHeight (24);
}
} // namespace kestrin::parameterLock

namespace kestrin
{
LockableControl::LockableControl (juce::Component& controlToBadge, juce::ActionBroadcaster& messagesToWindow)
    : badgeImage (parameterLock::badgeImage()),
      control (controlToBadge),
      messages (messagesToWindow)
{
    lockBadge.setVisible (false);
    lockBadge.setInterceptsMouseClicks (false, false);
}

void LockableControl::makeLockExempt()
{
    lockEnabled = false;
    // Staying locked keeps the control out of whatever skips locked controls, while the false
    // lockEnabled keeps the badge hidden.
    locked = true;
    updateBadge();
}

void LockableControl::placeLockBadge()
{
    parameterLock::placeBadge (lockBadge, control, badgeImage);
    // A rebuilt panel keeps showing the locks its controls hold.
    updateBadge();
}

void LockableControl::updateBadge()
{
    // The badge usually sits in the parent, so hiding the control does not hide it; this check
    // does.
    lockBadge.setVisible (lockEnabled && locked && control.isVisible());
}

void LockableControl::addLockItems (juce::PopupMenu& menu) const
{
    parameterLock::addLockItems (menu, locked, control.findColour (juce::Label::textColourId));
}

bool LockableControl::handleLockMenuItem (int itemId)
{
    switch (itemId)
    {
        case parameterLock::lockId:
            applyLock (true);
            messages.sendActionMessage (parameterLock::updateMessage);
            return true;
        case parameterLock::unlockId:
            applyLock (false);
            messages.sendActionMessage (parameterLock::updateMessage);
            return true;
        case parameterLock::lockAllId:
            messages.sendActionMessage (parameterLock::lockAllMessage);
            return true;
        case parameterLock::unlockAllId:
            messages.sendActionMessage (parameterLock::unlockAllMessage);
            return true;
        default:
            return false;
    }
}
} // namespace kestrin
