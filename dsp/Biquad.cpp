/*
 * A two-channel biquad filter. prepare stores the sample rate, caps the frequency, sets the three
 * ramps straight to their targets and computes coefficients. updateCoefficients turns
 * normFrequency, q and gainDb into five coefficients normalized so a0 is 1, using the prewarped k
 * = tan(pi * f / fs) and one formula per type, and gives both channels the same set. setType
 * recomputes at once. setFrequency only moves the frequency ramp's target, given as a fraction of
 * the rate set by prepare. responseAt evaluates the transfer function from channel 0's
 * coefficients.
 */
#include "dsp/Biquad.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793238;
constexpr double sqrtTwo = 1.4142135623730951;
} // namespace

void Biquad::prepare (double newSampleRate, float rampSeconds) noexcept
{
    sampleRate = newSampleRate;
    // The cap stays below Nyquist with some margin: at 44100 Hz, (44100 - 4) / 2 = 22048, so the
    // cap is 22000; at 32000 Hz it is 15998.
    maxFrequency = std::min (22000.0, (newSampleRate - 4.0) * 0.5);
    reset();

    frequencyRamp.reset (newSampleRate, rampSeconds);
    qRamp.reset (newSampleRate, rampSeconds);
    gainRamp.reset (newSampleRate, rampSeconds);

    // A frequency from before prepare may lie above the new rate's cap; it is clamped before it is
    // normalized.
    frequency = std::clamp (frequency, 0.0, maxFrequency);
    normFrequency = frequency / sampleRate;
    // After prepare, q and gain sit at their targets, with no glide from their earlier values.
    q = qTarget;
    gainDb = gainTarget;

    frequencyRamp.target = normFrequency;
    qRamp.target = q;
    gainRamp.target = gainDb;
    frequencyRamp.snap();
    qRamp.snap();
    gainRamp.snap();

    updateCoefficients();
}

void Biquad::reset() noexcept
{
    for (int channel = 0; channel < 2; ++channel)
        z1[channel] = z2[channel] = 0.0;

    updateCoefficients();
}

void Biquad::setType (int newType) noexcept
{
    type = newType;
    updateCoefficients();
}

void Biquad::setFrequency (double hz) noexcept
{
    // Written so that a NaN request lands on the 1 Hz floor instead of in the filter.
    frequency = hz >= 1.0 ? std::min (hz, maxFrequency) : 1.0;
    // A ramp target of 1000 Hz at 48000 Hz is 0.0208333.
    frequencyRamp.setTarget (frequency / sampleRate);
}

std::complex<double> Biquad::responseAt (double hz) const noexcept
{
    // back is e^(-i w), one step of z^-1; numerator and denominator are evaluated by Horner's
    // rule.
    const auto back = std::polar (1.0, -2.0 * pi * hz / sampleRate); // one sample of delay
    return (b0[0] + (b1[0] + b2[0] * back) * back) / (1.0 + (a1[0] + a2[0] * back) * back);
}

void Biquad::updateCoefficients() noexcept
{
    // At 0.5, tan (pi * 0.5) is infinite, so the frequency stays just below half the rate and
    // above zero.
    normFrequency = std::clamp (normFrequency, 4.0e-8, 0.49999999);
    q = std::clamp (q, 0.1, 10.0);

    // v is the linear size of the gain whatever its sign: 6 dB gives about 1.995. The sign only
    // picks the boost or cut formulas.
    const auto v = std::pow (10.0, std::abs (gainDb) / 20.0);
    const auto k = std::tan (pi * normFrequency);
    const auto kk = k * k;
    const auto kOverQ = k / q;
    const auto boost = gainDb >= 0.0;

    switch (type)
    {
        case lowPass:
        {
            // Every formula divides by its own a0 here, so setCoefficients takes only a1 and a2.
            const auto n = 1.0 / (1.0 + kOverQ + kk);
            const auto b0Value = kk * n;
            setCoefficients (b0Value, 2.0 * b0Value, b0Value, 2.0 * (kk - 1.0) * n, (1.0 - kOverQ + kk) * n);
            break;
        }
        case highPass:
        {
            const auto n = 1.0 / (1.0 + kOverQ + kk);
            setCoefficients (n, -2.0 * n, n, 2.0 * (kk - 1.0) * n, (1.0 - kOverQ + kk) * n);
            break;
        }
        case bandPass:
        {
            const auto n = 1.0 / (1.0 + kOverQ + kk);
            setCoefficients (kOverQ * n, 0.0, -kOverQ * n, 2.0 * (kk - 1.0) * n, (1.0 - kOverQ + kk) * n);
            break;
        }
        case notch:
        {
            const auto n = 1.0 / (1.0 + kOverQ + kk);
            const auto b0Value = (1.0 + kk) * n;
            const auto b1Value = 2.0 * (kk - 1.0) * n;
            setCoefficients (b0Value, b1Value, b0Value, b1Value, (1.0 - kOverQ + kk) * n);
            break;
        }
        case peak:
        {
            // A cut is the exact inverse of the boost of the same size.
            const auto numeratorSpread = boost ? v * kOverQ : kOverQ;
            // A boost widens the numerator by v; a cut swaps it into the denominator, so +g and -g
            // dB multiply to a flat response.
            const auto denominatorSpread = boost ? kOverQ : v * kOverQ;
            const auto n = 1.0 / (1.0 + denominatorSpread + kk);
            const auto b1Value = 2.0 * (kk - 1.0) * n;
            setCoefficients ((1.0 + numeratorSpread + kk) * n,
                             b1Value,
                             (1.0 - numeratorSpread + kk) * n,
                             b1Value,
                             (1.0 - denominatorSpread + kk) * n);
            break;
        }
        case lowShelf:
        {
            // At 0 dB, v = 1 and root2v = sqrt 2, so both branches reduce to b = a and a flat
            // response.
            const auto root2v = std::sqrt (2.0 * v);

            if (boost)
            {
                const auto n = 1.0 / (1.0 + sqrtTwo * k + kk);
                setCoefficients ((1.0 + root2v * k + v * kk) * n,
                                 2.0 * (v * kk - 1.0) * n,
                                 (1.0 - root2v * k + v * kk) * n,
                                 2.0 * (kk - 1.0) * n,
                                 (1.0 - sqrtTwo * k + kk) * n);
            }
            else
            {
                const auto n = 1.0 / (1.0 + root2v * k + v * kk);
                setCoefficients ((1.0 + sqrtTwo * k + kk) * n,
                                 2.0 * (kk - 1.0) * n,
                                 (1.0 - sqrtTwo * k + kk) * n,
                                 2.0 * (v * kk - 1.0) * n,
                                 (1.0 - root2v * k + v * kk) * n);
            }
            break;
        }
        case highShelf:
        {
            const auto root2v = std::sqrt (2.0 * v);

            if (boost)
            {
                const auto n = 1.0 / (1.0 + sqrtTwo * k + kk);
                setCoefficients ((v + root2v * k + kk) * n,
                                 2.0 * (kk - v) * n,
                                 (v - root2v * k + kk) * n,
                                 2.0 * (kk - 1.0) * n,
                                 (1.0 - sqrtTwo * k + kk) * n);
            }
            else
            {
                // The cut branch is the boost with numerator and denominator swapped, so it is
                // normalized by the old numerator's constant term.
                const auto n = 1.0 / (v + root2v * k + kk);
                setCoefficients ((1.0 + sqrtTwo * k + kk) * n,
                                 2.0 * (kk - 1.0) * n,
                                 (1.0 - sqrtTwo * k + kk) * n,
                                 2.0 * (kk - v) * n,
                                 (v - root2v * k + kk) * n);
            }
            break;
        }
        default:
            // An unknown type keeps the coefficients it had.
            break;
    }
}

void Biquad::setCoefficients (double newB0, double newB1, double newB2, double newA1, double newA2) noexcept
{
    // Only the coefficients are shared; z1 and z2 keep each channel's own state.
    for (int channel = 0; channel < 2; ++channel)
    {
        b0[channel] = newB0;
        b1[channel] = newB1;
        b2[channel] = newB2;
        a1[channel] = newA1;
        a2[channel] = newA2;
    }
}
