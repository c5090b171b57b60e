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
} // namespace kestrin
