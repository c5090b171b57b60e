/*
 * Maintains the coefficients of the trapezoidal state variable filter. Cutoff, resonance and gain
 * each have a ramp, and updateCoefficients turns the current cutoff, q and gain into g, r and
 * gainUsed before calling updateDerivedCoefficients. Rate changes and resets land the ramps on
 * their targets, and responseAt evaluates the response that the current coefficients give for the
 * selected output.
 */
#include "dsp/StateVariableFilter.h"

#include <algorithm>
#include <cmath>

void StateVariableFilter::setSampleRate (double newSampleRate) noexcept
{
    // An unchanged rate returns early, leaving the ramps mid-glide.
    if (newSampleRate == sampleRate)
        return;

    sampleRate = newSampleRate;
    // Example: 44100 Hz gives min(22000, 22049) = 22000, and 32000 Hz gives 15999, keeping the
    // cutoff below Nyquist where the tangent stays finite.
    maxCutoff = std::min (22000.0f, static_cast<float> ((newSampleRate - 2.0) * 0.5));
    resetRamps();
    updateCoefficients();
}

void StateVariableFilter::setSmoothingTime (float seconds) noexcept
{
    smoothingSeconds = seconds;
    cutoffRamp.reset (sampleRate, smoothingSeconds);
    resonanceRamp.reset (sampleRate, smoothingSeconds);
    gainRamp.reset (sampleRate, smoothingSeconds);
}

void StateVariableFilter::setCutoffImmediate (float hz, bool update) noexcept
{
    cutoff = limitCutoff (hz);
    cutoffRamp.target = cutoff;
    cutoffRamp.snap();

    if (update)
        updateCoefficients();
}

void StateVariableFilter::reset (bool update) noexcept
{
    g = 1.0f;
    r = 1.0f;
    gainUsed = 0.0f;
    updateDerivedCoefficients();

    for (int channel = 0; channel < 2; ++channel)
        s1[channel] = s2[channel] = 0.0f;

    resetRamps();

    if (update)
        updateCoefficients();
}

void StateVariableFilter::updateCoefficients() noexcept
{
    constexpr float twoPi = 6.283185307179586f;
    const auto period = static_cast<float> (1.0 / sampleRate);
    const auto warped = (2.0f / period) * std::tan (twoPi * cutoff * period / 2.0f);
    // This works out to g = tan(pi fc / fs), so at fc = fs / 4 it is 1. r = 1 / (2q) is about
    // 0.707 for q 0.707.
    g = warped * period / 2.0f;
    r = 1.0f / (2.0f * q);
    gainUsed = gain;
    updateDerivedCoefficients();
}

std::complex<double> StateVariableFilter::responseAt (double hz) const noexcept
{
    // The trapezoidal integrators map the analogue prototype onto the unit circle with
    // s = tan (w / 2) / g, so the taps are those of 1 / (s^2 + 2R s + 1).
    const std::complex<double> s { 0.0, std::tan (3.141592653589793 * hz / sampleRate) / static_cast<double> (g) };
    const auto poles = s * s + static_cast<double> (twoR) * s + 1.0;
    // At f = cutoff, s = j and the poles reduce to twoR j, so the low-pass magnitude is 1 / twoR.
    const auto lp = 1.0 / poles;
    const auto bp = s / poles;
    const auto hp = s * s / poles;
    const auto twoRd = static_cast<double> (twoR);

    // The outputs of selectOutput for an input of 1.
    switch (type)
    {
        case lowPass:      return lp;
        case bandPass:     return bp;
        case highPass:     return hp;
        case unitBandPass: return twoRd * bp;
        case bandBoost:    return 1.0 + static_cast<double> (gainUsed) * twoRd * bp;
        case notch:        return 1.0 - twoRd * bp;
        case allPass:      return 1.0 - 2.0 * twoRd * bp;
        case peak:         return lp - hp;
        default:           return {};
    }
}

StateVariableFilter StateVariableFilter::preparedCopyAt (double rate) const noexcept
{
    auto copy = *this;
    // The copy is reset, so its state starts at zero while the original keeps its own.
    copy.setSampleRate (rate);
    copy.reset (true);
    return copy;
}

void StateVariableFilter::resetRamps() noexcept
{
    // Ramps land on their targets; the cutoff follows its ramp so the filter never keeps
    // running at a value from before the reset.
    cutoffRamp.reset (sampleRate, smoothingSeconds);
    resonanceRamp.reset (sampleRate, smoothingSeconds);
    gainRamp.reset (sampleRate, smoothingSeconds);

    // A lower rate may have lowered maxCutoff below the old target.
    cutoffRamp.target = std::clamp (cutoffRamp.target, 0.0f, maxCutoff);
    cutoffRamp.snap();
    cutoff = cutoffRamp.target;
    gain = gainRamp.target;
    q = qFromResonance (resonanceRamp.target);
}
