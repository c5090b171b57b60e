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
/** A bound for waits on something that is bound to come: far beyond any real wait, even on a
    loaded machine under Wine, so that it only turns a fault into a failure instead of a hang. */
constexpr int waitBoundMs = 30000;

/** Runs the message loop (timers, async calls) on the calling message thread until `done`
    says so or the time is up. Returns whether `done` was reached. */
inline bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = waitBoundMs)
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

/** Runs the message loop for a while. The messages already waiting (async calls, action
    messages) are delivered first, however long that takes: on a loaded machine the time can
    be up before the loop has come to them. */
inline void runMessageLoopFor (int milliseconds)
{
    for (int delivered = 0; delivered < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++delivered)
    {
    }

    runMessageLoopUntil ({}, milliseconds);
}
} // namespace testsupport
