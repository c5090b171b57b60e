#pragma once

#include "dsp/EffectProcessor.h"
#include "dsp/ValueSmoother.h"

namespace kestrin
{
/** The level-dependent, asymmetric colour of a carbon microphone: a fixed input gain, a
    quadratic term whose sign never flips (even harmonics and an offset that grows with level)
    and a make-up gain that follows the drive. */
class CarbonMicDrive : public EffectProcessor
{
public:
    CarbonMicDrive() noexcept;

    void prepare (double sampleRate, double blockSize) override;
    void process (float& left, float& right) override;

    /** The drive of the microphone switched on; off it is 0. */
    static constexpr float driveWhenOn = 0.38f * 0.6f;

    ValueSmoother drive;
    ValueSmoother inputDrive;
};
} // namespace kestrin
