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

    /** The mapping sets 0.228 with the microphone on, 0 with it off. */
    ValueSmoother drive;
    ValueSmoother inputDrive;
};
} // namespace kestrin
