#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Suspends a processor's audio for the life of the object and resumes it on every way out of
    the scope, an exception included: a throwing parameter listener or an allocation that fails
    inside a host's call ends at that call's guard, and the processor must not stay silent after
    it. Only the outermost one resumes, so an oversampling switch made inside a state load
    leaves processing suspended until the load ends. */
class ScopedProcessingSuspension
{
public:
    explicit ScopedProcessingSuspension (juce::AudioProcessor& processorToSuspend)
        : processor (processorToSuspend), wasSuspended (processorToSuspend.isSuspended())
    {
        processor.suspendProcessing (true);
    }

    ~ScopedProcessingSuspension()
    {
        if (! wasSuspended)
            processor.suspendProcessing (false);
    }

private:
    juce::AudioProcessor& processor;
    const bool wasSuspended;

    JUCE_DECLARE_NON_COPYABLE (ScopedProcessingSuspension)
};
