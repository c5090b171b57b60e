/*
 * One opener per process; tests assign through the returned reference to replace it.
 */
#include "news/WebLinks.h"

namespace kestrin
{
std::function<void (const juce::URL&)>& webLinkOpener()
{
    static std::function<void (const juce::URL&)> opener = [] (const juce::URL& url) { openWebLink (url.toString (true)); };
    return opener;
}
} // namespace kestrin
