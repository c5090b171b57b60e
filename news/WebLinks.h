#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kestrin
{
/** True for the links a notification row may open: absolute http or https addresses. Other
    schemes (file, javascript, custom protocol handlers) would run something on the user's
    machine when a news text from the network says so. */
bool isWebLink (const juce::String& link);

/** Opens a link in the default web browser. Tests replace it to see what would open. */
std::function<void (const juce::URL&)>& webLinkOpener();
} // namespace kestrin
