/*
 * Holds the state every product shares: the crossfade's starting times, the random generator, the
 * accepted channel layouts, and the preset and lock texts. Both texts are trimmed by
 * textAStateCarries before textLock is taken, so the lock covers only the swap. Readers take
 * copies under the same lock.
 */
#include "core/KestrinProcessor.h"

#include "core/StateLimits.h"

namespace
{
/** Characters XML 1.0 holds: JUCE writes the others as character numbers that no reader takes. */
bool canXmlHold (juce::juce_wchar character)
{
    // Tab, newline and carriage return are the only control characters kept. Surrogate code points
    // and 0xfffe and 0xffff fall outside every band.
    return character == '\t' || character == '\n' || character == '\r'
        || (character >= 0x20 && character <= 0xd7ff)
        || (character >= 0xe000 && character <= 0xfffd)
        || (character >= 0x10000 && character <= 0x10ffff);
}

/** The text as a saved state carries it back: at most maxCharacters of those XML holds. */
juce::String textAStateCarries (const juce::String& text, int maxCharacters)
{
    juce::String carried;
    // The reserve is the smaller of the source's UTF-8 size and four bytes per kept character, the
    // most UTF-8 needs for one code point.
    carried.preallocateBytes ((size_t) juce::jmin (text.getNumBytesAsUTF8(), (size_t) maxCharacters * 4));
    int length = 0;
    // The bound counts kept characters, not source characters. With a bound of 2, "a" then a 0x01
    // control then "b" gives "ab".
    for (auto character = text.getCharPointer(); ! character.isEmpty() && length < maxCharacters; ++character)
    {
        if (canXmlHold (*character))
        {
            carried += *character;
            ++length;
        }
    }
    return carried;
}
} // namespace

KestrinProcessor::KestrinProcessor (const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      random (1)
{
    // Until the prepared rate is known, the crossfade is timed as 10 ms at 44.1 kHz.
    crossfade.setTimes (44100.0, 10.0);
    // The fixed seed from the initialiser is replaced at once by a random one.
    random.setSeedRandomly();
}

bool KestrinProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // A layout without a bus counts 0 channels there, and no accepted case has 0. Mono input may
    // feed mono or stereo output, while stereo input needs stereo output.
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
    // Trimming happens before the lock is taken, so scanning a long name never holds textLock.
    auto carried = textAStateCarries (newName, stateLimits::maxPresetTextCharacters);
    const juce::ScopedLock lock (textLock);
    presetName = std::move (carried);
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
    auto carried = textAStateCarries (text, stateLimits::maxLockTextCharacters);
    auto carriedNames = names;
    // When trimming changed the text, the list is rebuilt from what is left, split on "|". For
    // example, "Mix|Output" with a bound of 7 becomes "Mix|Out" and the list {"Mix", "Out"}. An
    // untrimmed text keeps the names exactly as passed.
    if (carried != text)
    {
        carriedNames.clear();
        carriedNames.addTokens (carried, "|", "");
    }

    const juce::ScopedLock lock (textLock);
    lockedParameters = std::move (carriedNames);
    lockText = std::move (carried);
}
