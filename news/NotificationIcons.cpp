/*
 * Maps a category's words to one of three icons and builds the chosen icon from SVG text in the
 * embedded resources.
 */
#include "news/NotificationIcons.h"

#include "OndrelBinaryData.h"

namespace kestrin::notificationicons
{
Kind kindFor (const juce::String& category)
{
    // This keyword is checked first, so a category holding both keywords gets the download icon.
    if (category.containsIgnoreCase (downloadKeyword))
        return Kind::download;
    if (category.containsIgnoreCase (faceKeyword))
        return Kind::face;
    return Kind::paper;
}

juce::String embeddedSvg (Kind kind)
{
    const char* name = kind == Kind::download ? "newsDownload_svg"
                     : kind == Kind::face     ? "newsFace_svg"
                                              : "newsPaper_svg";
    int size = 0;
    const auto* data = OndrelBinaryData::getNamedResource (name, size);
    // A missing or empty resource gives empty text, which parseXML rejects, so create then returns
    // null.
    return data != nullptr && size > 0 ? juce::String::fromUTF8 (data, size) : juce::String();
}

std::unique_ptr<juce::Drawable> create (Kind kind)
{
    if (const auto svg = juce::parseXML (embeddedSvg (kind)))
        return juce::Drawable::createFromSVG (*svg);

    return nullptr;
}
} // namespace kestrin::notificationicons
