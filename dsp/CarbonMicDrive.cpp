#include "dsp/CarbonMicDrive.h"

namespace kestrin
{
CarbonMicDrive::CarbonMicDrive() noexcept
{
    // The microphone is on in the init preset; prepare() lands both ramps on these at once.
    drive.setTarget (driveWhenOn);
    inputDrive.setTarget (0.1f);
}

void CarbonMicDrive::prepare (double sampleRate, double blockSize)
{
    juce::ignoreUnused (blockSize);
    drive.reset (sampleRate, 0.01);
    inputDrive.reset (sampleRate, 0.01);
}

void CarbonMicDrive::process (float& left, float& right)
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
} // namespace kestrin
