#include "news/WebLinks.h"

namespace kestrin
{
bool isWebLink (const juce::String& link)
{
    const auto text = link.trim();
    const auto scheme = text.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    const auto rest = text.fromFirstOccurrenceOf ("://", false, false);

    return text.contains ("://") && (scheme == "http" || scheme == "https")
           && rest.isNotEmpty() && ! rest.startsWithChar ('/')
           && ! text.containsAnyOf (" \t\r\n\\\"");
}

std::function<void (const juce::URL&)>& webLinkOpener()
{
    static std::function<void (const juce::URL&)> opener = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    return opener;
}
} // namespace kestrin
