#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's own dispatch step, which its modal loops use; plug-ins build without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testsupport
{
/** Runs the message loop (timers, async calls) on the calling message thread until `done`
    says so or the time is up. Returns whether `done` was reached. */
inline bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! (done && done()))
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

/** Runs the message loop for a while. */
inline void runMessageLoopFor (int milliseconds)
{
    runMessageLoopUntil ({}, milliseconds);
}
} // namespace testsupport
