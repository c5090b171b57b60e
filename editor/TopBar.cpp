// The top bar: built in the window's constructor and again after every image rebuild, so every
// step sets its element up afresh and adds nothing twice.

#include "editor/TopBar.h"

#include "core/OndrelProcessor.h"
#include "editor/DesktopHooks.h"
#include "editor/EmbeddedArt.h"
#include "editor/LogoMenu.h"
#include "resources/layout/TopBarLayout.h"

namespace
{
namespace image
{
    // Indices into topBarImages: each button's down image, then its normal image.
    enum : int
    {
        // The order must match the names table in loadTopBarImages, which fills topBarImages index
        // by index; pairs list the down image first, except the bypass pair, which lists its on
        // image first.
        previousDown, previousNormal, nextDown, nextNormal, saveDown, saveNormal, deleteDown, deleteNormal,
        randomizerDown, randomizerNormal, notificationsDown, notificationsNormal, optionsDown, optionsNormal,
        bypassOn, bypassOff
    };
} // namespace image

// Passed to setImageScale for every image button built here, the Bypass switch included.
constexpr int topBarImageScale = 2;
// Row height, in pixels, of the logo popup menu's items.
constexpr int menuItemHeight = 24;

// Called on every build, so the colours are taken from the layout each time and the repaint shows
// them at once.
void colourGroupBox (kestrin::KestrinTopBox& box)
{
    box.fillColour = topBarLayout::colours::boxFill;
    box.outlineColour = topBarLayout::colours::boxOutline;
    box.secondOutlineColour = topBarLayout::colours::boxUnderline;
    box.repaint();
}
} // namespace

TopBar::TopBar (OndrelProcessor& owner)
    : processor (owner)
{
    // Clicks between the elements reach the window: its background closes the popup.
    setInterceptsMouseClicks (false, true);
    // The logo menu gets the processor's look-and-feel; the destructor sets it back to none.
    logoMenu.setLookAndFeel (processor.lookAndFeel.get());
}

TopBar::~TopBar()
{
    logoMenu.setLookAndFeel (nullptr);
}

void TopBar::loadTopBarImages()
{
    static const char* const names[] = { "presetPreviousDown_png", "presetPreviousNormal_png", "presetNextDown_png",
                                         "presetNextNormal_png", "presetSaveDown_png", "presetSaveNormal_png",
                                         "presetDeleteDown_png", "presetDeleteNormal_png", "randomizerDown_png",
                                         "randomizerNormal_png", "notificationsDown_png", "notificationsNormal_png",
                                         "optionsDown_png", "optionsNormal_png", "bypassOn_png", "bypassOff_png" };
    // Adding a name without growing topBarImages, or the reverse, stops the build here.
    static_assert (std::size (names) == std::tuple_size<decltype (topBarImages)>::value);

    for (size_t i = 0; i < topBarImages.size(); ++i)
    {
        const auto png = embeddedArt::find (names[i]);
        // A resource that fails to decode leaves an invalid image in its slot rather than
        // throwing.
        topBarImages[i] = juce::ImageFileFormat::loadFrom (png.data, png.size);
    }
}

void TopBar::build()
{
    buildLogo();
    buildPresetGroup();
    buildUtilityGroup();
    buildBypassSwitch();
    // The menu is filled on each build; its callback hands every chosen address to the desktop
    // hook's browser opener.
    logomenu::fill (logoMenu, [] (const juce::URL& address) { kestrin::desktop::openInBrowser() (address); });
}

void TopBar::buildLogo()
{
    const auto svg = embeddedArt::find (embeddedArt::logo);
    // Assigning destroys any previous drawable, which also takes it out of this component, so a
    // rebuild leaves one logo; unreadable data leaves it null and skips only the logo.
    logo = juce::Drawable::createFromImageData (svg.data, svg.size);
    if (logo != nullptr)
    {
        addAndMakeVisible (*logo);
        // Scales the drawing into the layout's logo rectangle, centred, and recolours its black
        // parts in the bar's text colour.
        logo->setTransformToFit (topBarLayout::logo, juce::RectanglePlacement::centred);
        logo->replaceColour (juce::Colours::black, topBarLayout::colours::text);
    }

    addAndMakeVisible (pluginNameLabel);
    pluginNameLabel.setName ("pluginName"); // the look-and-feel's bold product font
    pluginNameLabel.setBounds (topBarLayout::productName);
    pluginNameLabel.setJustificationType (juce::Justification::left);
    pluginNameLabel.setInterceptsMouseClicks (false, false);
    pluginNameLabel.setText (processor.getName().toUpperCase(), juce::dontSendNotification);
    pluginNameLabel.setColour (juce::Label::textColourId, topBarLayout::colours::text);

    // Imageless, so invisible: the whole area over logo and name opens the menu.
    addAndMakeVisible (logoButton);
    // The position given here is replaced by setBounds on the next line.
    logoButton.setupPushButton ({}, {}, 0, 0, nullptr);
    logoButton.setBounds (topBarLayout::logoArea);
    logoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoButton.onClick = [this] { showLogoMenu(); };
}

void TopBar::buildPresetGroup()
{
    using namespace topBarLayout;

    addAndMakeVisible (presetTopBox);
    presetTopBox.setBounds (presetGroupBox);
    colourGroupBox (presetTopBox);

    setUpTopBarButton (prevPresetButton, image::previousNormal, image::previousDown, previousPreset, "Prev Preset");
    setUpTopBarButton (nextPresetButton, image::nextNormal, image::nextDown, nextPreset, "Next Preset");
    // Of the preset buttons, only this one gets its click action in the bar.
    nextPresetButton.onClick = [this] { presetBox.selectNextEntry(); };

    addAndMakeVisible (presetBox);
    // Placed from the next arrow's right edge, so that arrow must be set up first.
    presetBox.setBounds (nextPresetButton.getRight(), presetBoxY, presetBoxWidth, presetBoxHeight);
    presetBox.showAsCurrent (processor.getPresetName(), false, false);
    presetBox.setTitle ("Preset Box");
    presetBox.setLookAndFeelAll (processor.lookAndFeel.get());

    const auto boxRight = presetBox.getRight();
    // These three hang off the box's right edge, so moving or widening the box moves them too.
    setUpTopBarButton (savePresetButton, image::saveNormal, image::saveDown, { boxRight + saveOffset, presetBoxY },
                       "Save Preset");
    setUpTopBarButton (deletePresetButton, image::deleteNormal, image::deleteDown, { boxRight + deleteOffset, presetBoxY },
                       "Delete Preset");
    setUpTopBarButton (randomizerButton, image::randomizerNormal, image::randomizerDown,
                       { boxRight + randomizerOffset, presetBoxY }, "Randomizer");
}

void TopBar::buildUtilityGroup()
{
    using namespace topBarLayout;

    addAndMakeVisible (utilityTopBox);
    utilityTopBox.setBounds (utilityGroupBox);
    colourGroupBox (utilityTopBox);

    setUpTopBarButton (notificationsButton, image::notificationsNormal, image::notificationsDown, notifications,
                       "Notifications");
    // Shown on while the news panel is open (the refresh tick keeps it so).
    notificationsButton.setToggleable (true);

    addAndMakeVisible (notificationBadge);
    notificationBadge.setBounds (badge);
    notificationBadge.setInterceptsMouseClicks (false, false);
    // Each build shows the count as it is now instead of waiting for the next refresh.
    refreshNotificationsBadge();

    setUpTopBarButton (optionsButton, image::optionsNormal, image::optionsDown, options, "Options");
}

void TopBar::setUpTopBarButton (kestrin::KestrinButton& button, int normalImage, int downImage, juce::Point<int> position,
                                const juce::String& title)
{
    addAndMakeVisible (button);
    // normalImage and downImage must be image:: values, indices below 16 into topBarImages.
    button.setupPushButton (topBarImages[(size_t) normalImage], topBarImages[(size_t) downImage], position.x, position.y, nullptr);
    button.setImageScale (topBarImageScale);
    button.setTitle (title);
}

void TopBar::buildBypassSwitch()
{
    // Locked for good, so presets and the randomizer never move it.
    addAndMakeVisible (bypassButton);
    // Binds the switch to the processor's bypass parameter, with the off image passed before the
    // on image.
    bypassButton.setupSwitch (processor.params.bypass, topBarImages[image::bypassOff], topBarImages[image::bypassOn],
                              topBarLayout::bypass.x, topBarLayout::bypass.y);
    bypassButton.makeLockExempt();
    bypassButton.setImageScale (topBarImageScale);
    bypassButton.setTitle ("Bypass");
}

void TopBar::refreshNotificationsBadge()
{
    const auto unread = processor.notifications.getUnread();
    // Setting the count only when it differs lets a frequent refresh leave an unchanged badge
    // untouched.
    if (notificationBadge.getCount() != unread)
        notificationBadge.setCount (unread);
}

void TopBar::showLogoMenu()
{
    // The menu opens from the invisible logo button, which covers both the logo and the name.
    const auto options = juce::PopupMenu::Options().withTargetComponent (&logoButton).withStandardItemHeight (menuItemHeight);
    // Each item carries its own action.
    kestrin::desktop::showMenu() (logoMenu, options, [] (int) {});
}
