#pragma once

#include <algorithm>
#include <atomic>

/** A short fade of the whole output around a change that restarts part of the chain (the
    oversampling switch): the audio fades to silence, the change is made while the host holds
    processing, and the audio fades back in from the restarted chain. Without it the output
    would jump to silence and back, and the restarted filters would start with a step.

    The message thread asks for silence and waits until the audio thread reports it; the audio
    thread owns the gain. Only atomics pass between them. */
class SwitchFade
{
public:
    static constexpr double fadeSeconds = 0.01;

    /** Host or message thread, while the host does not process. */
    void prepare (double sampleRate) noexcept
    {
        step = static_cast<float> (1.0 / std::max (1.0, fadeSeconds * sampleRate));
    }

    /** Message thread: start fading out. */
    void requestSilence() noexcept { silenceRequested.store (true, std::memory_order_release); }

    /** Message thread: whether the output has reached silence since the request. */
    bool isSilent() const noexcept { return silent.load (std::memory_order_acquire); }

    /** Message thread, while processing is suspended: fade in again from the next block. */
    void release() noexcept
    {
        silent.store (false, std::memory_order_release);
        silenceRequested.store (false, std::memory_order_release);
    }

    /** Audio thread: applies the fade to the first `numChannels` channels. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept
    {
        const bool toSilence = silenceRequested.load (std::memory_order_acquire);
        if (! toSilence && gain >= 1.0f)
            return;

        for (int i = 0; i < numSamples; ++i)
        {
            gain = toSilence ? std::max (0.0f, gain - step) : std::min (1.0f, gain + step);
            for (int channel = 0; channel < numChannels; ++channel)
                channels[channel][i] *= gain;
        }

        if (toSilence && gain <= 0.0f)
            silent.store (true, std::memory_order_release);
    }

    /** Audio thread (or tests): the gain applied to the last sample. */
    float getGain() const noexcept { return gain; }

private:
    std::atomic<bool> silenceRequested { false };
    std::atomic<bool> silent { false };
    float gain = 1.0f;
    float step = static_cast<float> (1.0 / (fadeSeconds * 44100.0));
};
