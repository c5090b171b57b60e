/*
 * Builds the logo's popup menu from the fixed page table. Each page becomes one item with its
 * embedded icon recoloured and an action that hands the page's address to the caller's opener.
 * Items are numbered from 1 in table order.
 */
#include "editor/LogoMenu.h"

#include "editor/EmbeddedArt.h"
#include "resources/layout/TopBarLayout.h"

namespace logomenu
{
namespace
{
std::unique_ptr<juce::Drawable> iconFor (const Page& page)
{
    const auto svg = embeddedArt::find (page.icon);
    auto icon = juce::Drawable::createFromImageData (svg.data, svg.size);
    // If the resource data does not parse, the null drawable is returned as it is and the item has
    // no image.
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, topBarLayout::colours::menuIcon);
    return icon;
}

juce::PopupMenu::Item itemFor (int id, const Page& page, const std::function<void (const juce::URL&)>& open)
{
    // The menu triggers only items with a non-zero id, even when they carry their own action.
    juce::PopupMenu::Item item (page.text);
    item.itemID = id;
    item.setImage (iconFor (page));
    item.setAction ([open, address = juce::String (page.address)] { open (juce::URL (address)); });
    return item;
}
} // namespace

void fill (juce::PopupMenu& menu, std::function<void (const juce::URL&)> open)
{
    menu.clear();
    int id = 0;
    for (const auto& page : pages)
    {
        menu.addItem (itemFor (++id, page, open));
        // The id is 1 only just after the first page is added, so the separator follows that page
        // alone.
        if (id == 1)
            menu.addSeparator();
    }
}
} // namespace logomenu
