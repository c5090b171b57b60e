/*
 * Checks the drive effect in two ways: sample by sample at a settled drive, and in blocks blended
 * with the dry signal by a switch smoother's value. makeDrive prepares the effect at 44100 Hz and
 * snaps its drive, and MicSwitch runs the switch at that same rate.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dsp/CarbonMicDrive.h"
#include "support/SwitchSmoother.h"

namespace
{
kestrin::CarbonMicDrive makeDrive (float drive)
{
    kestrin::CarbonMicDrive effect;
    effect.prepare (44100.0, 4096.0);
    effect.drive.setTarget (drive);
    // Without the snap the drive would still be ramping towards its target, and the expected
    // outputs below would not hold.
    effect.drive.snap();
    return effect;
}

struct MicSwitch : testsupport::SwitchSmoother
{
    explicit MicSwitch (bool on) : SwitchSmoother (on, 44100.0) {}
};
} // namespace

TEST (CarbonMicDrive, ColoursAsymmetricallyByDrive)
{
    struct Case
    {
        float drive;
        float input;
        float expected;
    };

    // 0.228 is the drive with the microphone on; 0 leaves only the fixed input gain of 1.3.
    const Case cases[] = { { 0.228f, 0.5f, 0.8709f }, { 0.228f, -0.5f, -0.5904f },
                           { 0.0f, 0.5f, 0.65f }, { 0.0f, -0.25f, -0.325f } };

    // At drive 0.228 the input 0.5 gives 0.8709 but -0.5 gives only -0.5904, so the two signs are
    // coloured differently; at drive 0 both only scale by 1.3.
    for (const auto& c : cases)
    {
        auto effect = makeDrive (c.drive);
        auto left = c.input, right = c.input;
        effect.process (left, right);

        // The expected values are given to four places.
        EXPECT_NEAR (left, c.expected, 5.0e-5f) << "drive " << c.drive << ", input " << c.input;
        // Equal channels in must give equal channels out.
        EXPECT_EQ (left, right);
    }
}

TEST (CarbonMicDrive, SwitchedOffAndSettledLeavesTheBlockAndTheEffectAlone)
{
    auto effect = makeDrive (0.228f);
    effect.drive.setTarget (0.0f); // a ramp that must not move while the switch is off
    // Compared after the block: an off, settled switch must not advance the drive's ramp either.
    const auto countdownBefore = effect.drive.countdown;
    MicSwitch mic (false);

    std::vector<float> left (512, 0.5f), right (512, -0.3f);
    effect.processBlockWithMix (left.data(), right.data(), 512, mic.value);

    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (left[i], 0.5f);
        ASSERT_EQ (right[i], -0.3f);
    }
    EXPECT_EQ (effect.drive.countdown, countdownBefore);
}

TEST (CarbonMicDrive, SwitchingOnFadesFromDryToDriven)
{
    auto effect = makeDrive (0.228f);
    MicSwitch mic (false);
    // Starts the switch's ramp from off towards on.
    mic.flip (true);

    // 441 samples of fade, then the plain driven signal.
    std::vector<float> left (1024, 0.5f), right (1024, 0.5f);
    effect.processBlockWithMix (left.data(), right.data(), 512, mic.value);
    effect.processBlockWithMix (left.data() + 512, right.data() + 512, 512, mic.value);

    // The first sample's weight is just above zero, so it stays close to the dry 0.5.
    EXPECT_NEAR (left[0], 0.5f, 0.01f);
    // The driven value lies above 0.5, so a growing weight makes each fade sample larger than the
    // one before.
    for (size_t i = 1; i < 441; ++i)
        ASSERT_GT (left[i], left[i - 1]) << "at " << i;

    auto reference = makeDrive (0.228f);
    float wetLeft = 0.5f, wetRight = 0.5f;
    reference.process (wetLeft, wetRight);

    // Exact equality: once the fade ends, the mix must hand back the driven value unaltered, as a
    // fresh effect's process gives it.
    for (size_t i = 441; i < left.size(); ++i)
        ASSERT_EQ (left[i], wetLeft) << "at " << i;
}
