#pragma once

#include <juce_core/juce_core.h>

#include <functional>

#include "core/OpenOnDesktop.h"

namespace kestrin
{
/** Opens a notification's link in the default web browser (only web links open, see
    isWebLink). Tests replace it to see what would open. */
std::function<void (const juce::URL&)>& webLinkOpener();
} // namespace kestrin
