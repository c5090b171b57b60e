#include "core/KestrinProcessor.h"

KestrinProcessor::KestrinProcessor (const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      random (1)
{
    crossfade.setTimes (44100.0, 10.0);
    random.setSeedRandomly();
}

bool KestrinProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto inputs = layouts.inputBuses.isEmpty() ? 0 : layouts.getMainInputChannels();
    const auto outputs = layouts.outputBuses.isEmpty() ? 0 : layouts.getMainOutputChannels();

    return (inputs == 1 && (outputs == 1 || outputs == 2))
        || (inputs == 2 && outputs == 2);
}

void KestrinProcessor::setBypassed (bool shouldBeBypassed)
{
    bypassed = shouldBeBypassed;
    crossfade.setTarget (shouldBeBypassed);
}

juce::String KestrinProcessor::getPresetName() const
{
    const juce::ScopedLock lock (textLock);
    return presetName;
}

void KestrinProcessor::setPresetName (const juce::String& newName)
{
    const juce::ScopedLock lock (textLock);
    presetName = newName;
}

juce::String KestrinProcessor::getLockText() const
{
    const juce::ScopedLock lock (textLock);
    return lockText;
}

juce::StringArray KestrinProcessor::getLockedParameters() const
{
    const juce::ScopedLock lock (textLock);
    return lockedParameters;
}

bool KestrinProcessor::isParameterLocked (const juce::String& parameterName) const
{
    const juce::ScopedLock lock (textLock);
    return lockedParameters.contains (parameterName);
}

void KestrinProcessor::setLocks (const juce::StringArray& names, const juce::String& text)
{
    const juce::ScopedLock lock (textLock);
    lockedParameters = names;
    lockText = text;
}
