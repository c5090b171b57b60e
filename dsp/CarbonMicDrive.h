#pragma once

#include "dsp/EffectProcessor.h"
#include "dsp/ValueSmoother.h"

namespace kestrin
{
/** The level-dependent, asymmetric colour of a carbon microphone: a fixed input gain, a
    quadratic term whose sign never flips (even harmonics and an offset that grows with level)
    and a make-up gain that follows the drive. */
class CarbonMicDrive : public FrameEffect<CarbonMicDrive>
{
public:
    CarbonMicDrive() noexcept;

    void prepare (double sampleRate, double blockSize) override;

    void processFrame (float& left, float& right) noexcept
    {
        const auto amount = drive.next();
        const auto inputGain = 3.0f * inputDrive.next() + 1.0f;
        // The drive ramp advances twice per sample, so the make-up gain runs one step ahead.
        const auto makeUpGain = 2.0f * drive.next() + 1.0f;

        const auto colour = [amount, inputGain, makeUpGain] (float x)
        {
            x *= inputGain;
            return (amount * (x * x) + (1.0f - amount) * x) * makeUpGain;
        };

        left = colour (left);
        right = colour (right);
    }

    /** The drive of the microphone switched on; off it is 0. */
    static constexpr float driveWhenOn = 0.38f * 0.6f;

    ValueSmoother drive;
    ValueSmoother inputDrive;
};
} // namespace kestrin
