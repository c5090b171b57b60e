#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/clap/ClapHeaders.h"
#include "formats/clap/ClapParameterList.h"
#include "formats/clap/ParameterEventQueue.h"

namespace kestrin::clap
{
/** The plug-in's own parameter gestures and changes, collected on any thread and sent to the
    host as events from process() or flush().

    When the queue is full (a host that has not drained it for a long time), nothing is lost
    that matters: a value that did not fit is sent as the parameter's latest value, and a
    gesture end that did not fit still closes its gesture. The events sent always pair: no end
    without its begin, no second begin while a gesture is open. */
class PluginParameterEvents
{
public:
    explicit PluginParameterEvents (int numParameters);

    // Any thread.
    void gestureBegan (int parameterIndex) noexcept;
    void valueChanged (int parameterIndex, float normalisedValue) noexcept;
    void gestureEnded (int parameterIndex) noexcept;

    /** The draining thread (the audio thread, or the main thread while inactive): moves what
        is waiting into the host's list. What the list refuses waits for the next drain. */
    void drainTo (const clap_output_events_t* out, const ClapParameterList& parameters) noexcept;

private:
    bool send (const ParameterEvent& event, const clap_output_events_t& out, const ClapParameterList& parameters) noexcept;
    void push (const ParameterEvent& event) noexcept;

    ParameterEventQueue<1024> queue;
    const int numParameters;
    std::unique_ptr<std::atomic<bool>[]> valueLost;
    std::unique_ptr<std::atomic<bool>[]> gestureEndLost;
    // Which gestures the host has been told are open; only the draining thread touches it.
    std::vector<bool> gestureOpen;
};
} // namespace kestrin::clap
