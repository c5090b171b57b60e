/*
 * Tests ValueSmoother's linear ramp: the default start value, a ramp of length steps that lands
 * exactly on the target, a repeated target that keeps the running countdown, the length taken from
 * rate times seconds, and an instant jump when that length is zero.
 */
#include <gtest/gtest.h>

#include "dsp/ValueSmoother.h"

TEST (ValueSmoother, HoldsItsStartValueUntilATargetIsSet)
{
    ValueSmoother smoother;
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (smoother.next(), 0.01f);
    EXPECT_FALSE (smoother.isSmoothing());
}

TEST (ValueSmoother, RampLandsExactlyOnTheTargetAtTheLastStep)
{
    ValueSmoother smoother;
    smoother.current = smoother.target = 0.0f;
    smoother.setTarget (1.0f);

    // At 44100 Hz the ramp has 441 steps, so step i sits at i / 441.
    for (int i = 1; i < 441; ++i)
        EXPECT_NEAR (smoother.next(), i / 441.0f, 1.0e-5f) << "step " << i;

    EXPECT_EQ (smoother.next(), 1.0f);
    EXPECT_EQ (smoother.countdown, 0);
    EXPECT_EQ (smoother.next(), 1.0f);
    EXPECT_EQ (smoother.countdown, 0);
}

TEST (ValueSmoother, SameTargetDoesNotRestartTheRamp)
{
    ValueSmoother smoother;
    smoother.current = smoother.target = 0.0f;
    smoother.setTarget (1.0f);
    for (int i = 0; i < 100; ++i)
        smoother.next();

    smoother.setTarget (1.0f);
    // 441 steps minus the 100 already taken.
    EXPECT_EQ (smoother.countdown, 341);
}

TEST (ValueSmoother, RampLengthDependsOnThePrecisionOfTheTime)
{
    ValueSmoother smoother;
    // 0.01f is a hair below 0.01, so 44100 times it falls just short of 441.
    smoother.reset (44100.0, 0.01f);
    EXPECT_EQ (smoother.length, 440);
    smoother.reset (44100.0, 0.01);
    EXPECT_EQ (smoother.length, 441);
}

TEST (ValueSmoother, ZeroLengthJumpsAtOnce)
{
    ValueSmoother smoother;
    // 50 Hz for 10 ms gives 0.5 samples, a length of 0.
    smoother.reset (50.0, 0.01);
    ASSERT_EQ (smoother.length, 0);
    smoother.setTarget (0.7f);
    EXPECT_EQ (smoother.current, 0.7f);
    EXPECT_EQ (smoother.next(), 0.7f);
}
