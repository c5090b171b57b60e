#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

#include "core/BypassCrossfade.h"
#include "core/platform/SettingsStore.h"

#if JUCE_VERSION >= 0x070006
using AAXClientExtensionsBase = juce::AAXClientExtensions;
#else
/** JUCE 7.0.5 has no AAX client extensions; nothing here overrides them, so an empty base
    keeps the class shape of later JUCE versions. */
struct AAXClientExtensionsBase
{
    virtual ~AAXClientExtensionsBase() = default;
};
#endif

/** The framework's processor base: what every product shares. The bypass crossfade, preset and
    lock texts, editor scale and image adjustments, work and dry buffers, the parameters-changed
    flag, the settings store, a random generator and the host transport snapshot. */
class KestrinProcessor : public juce::AudioProcessor,
                         public AAXClientExtensionsBase
{
public:
    explicit KestrinProcessor (const BusesProperties& buses);

    const juce::String getName() const override { return "Ondrel"; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Starts the fade towards bypassed (true) or active (false). */
    virtual void setBypassed (bool shouldBeBypassed);

    // The preset text and the lock list are written by the host's state thread and read by
    // the editor on the message thread, so they are only reached through these guarded calls.
    // Both texts go into every host state, so each keeps only what a state can carry back: its
    // first characters up to its bound, without those XML cannot hold.
    juce::String getPresetName() const;
    void setPresetName (const juce::String& newName);
    juce::String getLockText() const;
    juce::StringArray getLockedParameters() const;
    bool isParameterLocked (const juce::String& parameterName) const;
    /** Replaces the lock list and its text, which is the list joined with "|". A text cut to
        its bound gives the list it still names. */
    void setLocks (const juce::StringArray& names, const juce::String& text);

    /** The state last passed to setBypassed (true: the effect is off). The audio thread writes
        it; the editor's refresh tick reads it. */
    bool isBypassed() const noexcept { return bypassed.load(); }

    // The editor's preferences. The editor writes them on the message thread; the settings
    // files keep them between sessions.

    /** The editor's size as a factor of its design size. */
    double getUiScale() const noexcept { return uiScale.load(); }
    void setUiScale (double newScale) noexcept { uiScale = newScale; }
    /** The editor images' brightness and contrast adjustments, -0.5 to 0.5, 0 unchanged. */
    float getBrightness() const noexcept { return brightness.load(); }
    void setBrightness (float newBrightness) noexcept { brightness = newBrightness; }
    float getContrast() const noexcept { return contrast.load(); }
    void setContrast (float newContrast) noexcept { contrast = newContrast; }
    /** The knobs treat the left and right mouse buttons as swapped. */
    bool isMouseSwapped() const noexcept { return swapMouseButtons.load(); }
    void setSwapMouseButtons (bool shouldSwap) noexcept { swapMouseButtons = shouldSwap; }
    /** The editor draws through OpenGL. */
    bool isGuiAccelerated() const noexcept { return accelerateGui.load(); }
    void setAccelerateGui (bool shouldAccelerate) noexcept { accelerateGui = shouldAccelerate; }

    /** The period of the editor's refresh tick. */
    int getEditorRefreshMs() const noexcept { return editorRefreshMs; }

protected:
    // The audio thread's own: the crossfade, the prepared format, the buffers and the host
    // transport. Only the product's processor reaches them.
    BypassCrossfade crossfade;

    double sampleRate = 44100.0;
    int blockSize = 256;
    // Values no host uses, so that the first valid prepare renders the impulse responses.
    double renderedSampleRate = 22050.123;
    int renderedBlockSize = 542;

    juce::AudioBuffer<float> workBuffer;
    juce::AudioBuffer<float> dryBuffer;
    // Raised by every parameter's change, from any thread; the audio thread takes it.
    std::atomic<bool> parametersChanged { false };

    SettingsStore settings;
    // Used on the constructing thread only.
    juce::Random random;
    juce::AudioPlayHead* playHead = nullptr;
    juce::AudioPlayHead::CurrentPositionInfo position;

private:
    std::atomic<bool> bypassed { false };

    std::atomic<double> uiScale { 1.0 };
    std::atomic<float> brightness { 0.0f };
    std::atomic<float> contrast { 0.0f };
    std::atomic<bool> swapMouseButtons { false };
    std::atomic<bool> accelerateGui { false };
    const int editorRefreshMs = 55;

    mutable juce::CriticalSection textLock;
    juce::String presetName;
    juce::StringArray lockedParameters;
    juce::String lockText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestrinProcessor)
};
