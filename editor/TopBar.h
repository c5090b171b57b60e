#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "editor/ComboboxSubmenu.h"
#include "editor/KestrinButton.h"
#include "editor/KestrinLabel.h"
#include "editor/KestrinTopBox.h"
#include "news/KestrinTopNotificationAmount.h"

class OndrelProcessor;

/** The 46-pixel strip along the window's upper edge: logo and product name (one click area that
    opens the maker's pages), the preset group (arrows, preset box, save, delete, randomizer) and
    the utility group (notifications with their badge, options, the Bypass switch).

    The bar owns its elements and their images; the window composes it, gives the buttons whose
    actions are the window's their click actions, listens to the preset box and the Bypass switch,
    and rebuilds the bar after an image rebuild. Message thread only, except that rebuild. */
class TopBar : public juce::Component
{
public:
    explicit TopBar (OndrelProcessor&);
    ~TopBar() override;

    /** Decodes the sixteen button images; once per bar, before the first build. */
    void loadTopBarImages();

    /** Places every element and connects the bar's own actions. Runs again after an image
        rebuild without duplicating anything. */
    void build();

    /** Opens the maker's pages menu under the logo area. */
    void showLogoMenu();

    /** Shows the processor's news unread flag on the badge. */
    void refreshNotificationsBadge();

    //==============================================================================
    juce::PopupMenu logoMenu;
    std::array<juce::Image, 16> topBarImages;
    KestrinLabel pluginNameLabel;
    std::unique_ptr<juce::Drawable> logo;
    kestrin::KestrinTopBox presetTopBox, utilityTopBox;
    kestrin::KestrinTopNotificationAmount notificationBadge;
    kestrin::ComboboxSubmenu presetBox;
    kestrin::KestrinButton logoButton, prevPresetButton, nextPresetButton, savePresetButton, deletePresetButton,
        randomizerButton, notificationsButton, optionsButton, bypassButton;

private:
    void buildLogo();
    void buildPresetGroup();
    void buildUtilityGroup();
    void buildBypassSwitch();
    void setUpTopBarButton (kestrin::KestrinButton&, int normalImage, int downImage, juce::Point<int> position,
                            const juce::String& title);

    OndrelProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
