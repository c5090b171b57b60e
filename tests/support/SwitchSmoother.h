#pragma once

#include "dsp/ValueSmoother.h"

namespace testsupport
{
/** The 10 ms smoother of an on/off switch, as the processor hands it to a unit: settled at the
    switch's first state, and ramping from there when the switch is flipped. */
struct SwitchSmoother
{
    SwitchSmoother (bool on, double sampleRate) noexcept
    {
        value.setTarget (on ? 1.0f : 0.0f);
        value.reset (sampleRate, 0.01);
    }

    void flip (bool on) noexcept { value.setTarget (on ? 1.0f : 0.0f); }

    ValueSmoother value;
};
} // namespace testsupport
