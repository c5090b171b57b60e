#pragma once

/** A processor whose latency-changing settings can wait for its next prepareToPlay.

    A host that may see a new latency only by restarting the plug-in holds such changes while it
    plays: the running setting and its latency stay until the restart, the chosen setting is at
    once what the state holds, and the processor tells its listeners (a non-parameter state
    change) so that the host can be asked for the restart. Other hosts never hold, and a change
    applies at once. */
class LatencyChangeHold
{
public:
    virtual ~LatencyChangeHold() = default;

    /** Main thread. Releasing the hold applies nothing: a waiting change waits for prepareToPlay. */
    virtual void holdLatencyChanges (bool shouldHold) noexcept = 0;

    /** Whether a chosen setting waits for the next prepareToPlay. */
    virtual bool isLatencyChangeWaiting() const noexcept = 0;
};
