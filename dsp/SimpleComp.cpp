#include "dsp/SimpleComp.h"

#include <algorithm>
#include <cmath>

namespace chunkware_simple
{
namespace
{
constexpr double tiny = 1.0e-25;            // keeps the logarithm finite on silence
constexpr double dbPerNeper = 8.685889638065037; // 20 / ln(10)
constexpr double nepersPerDb = 0.11512925464970228; // ln(10) / 20
constexpr double shortestTimeMs = 0.00001;
constexpr double unityGainExponent = 1.0 / 67108864.0; // 2^-26

double positiveTime (double milliseconds) noexcept
{
    return milliseconds > 0.0 ? milliseconds : shortestTimeMs;
}
} // namespace

EnvelopeDetector::EnvelopeDetector (double milliseconds, double rate) noexcept
    : sampleRate (rate), timeMs (milliseconds)
{
    EnvelopeDetector::updateCoefficient();
}

void EnvelopeDetector::setTime (double milliseconds) noexcept
{
    timeMs = milliseconds;
    updateCoefficient();
}

void EnvelopeDetector::setSampleRate (double rate) noexcept
{
    sampleRate = rate;
    updateCoefficient();
}

void EnvelopeDetector::updateCoefficient() noexcept
{
    coefficient = std::exp (-1000.0 / (timeMs * sampleRate));
}

AttRelEnvelope::AttRelEnvelope (double attackMs, double releaseMs, double rate) noexcept
    : attack (attackMs, rate), release (releaseMs, rate)
{
}

void AttRelEnvelope::setAttack (double milliseconds) noexcept
{
    attack.setTime (positiveTime (milliseconds));
}

void AttRelEnvelope::setRelease (double milliseconds) noexcept
{
    release.setTime (positiveTime (milliseconds));
}

void AttRelEnvelope::setSampleRate (double rate) noexcept
{
    attack.setSampleRate (rate);
    release.setSampleRate (rate);
}

SimpleComp::SimpleComp() noexcept
    : AttRelEnvelope (0.05, 500.0)
{
}

void SimpleComp::setRatio (double slope) noexcept
{
    ratio = slope > 0.0 ? slope : 0.000001;
}

void SimpleComp::process (float* left, float* right, int numSamples) noexcept
{
    const auto attackCoefficient = attack.getCoefficient();
    const auto releaseCoefficient = release.getCoefficient();
    const auto quietLevel = levelSurelyBelowThreshold();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto peak = std::max (std::abs ((double) left[i]), std::abs ((double) right[i]));
        const auto overDb = decibelsAboveThreshold (peak + tiny, quietLevel);

        const auto coefficient = overDb > envelopeDb ? attackCoefficient : releaseCoefficient;
        envelopeDb = overDb + coefficient * (envelopeDb - overDb);

        // A non-finite sample must not hold the gain at NaN for good.
        if (! std::isfinite (envelopeDb))
            envelopeDb = initialEnvelopeDb;

        const auto exponent = (ratio - 1.0) * (envelopeDb - tiny) * nepersPerDb;

        // e^x for |x| below 2^-26 rounds to a single-precision gain of exactly 1.
        if (std::abs (exponent) < unityGainExponent)
            continue;

        const auto gain = static_cast<float> (std::exp (exponent));
        left[i] *= gain;
        right[i] *= gain;
    }
}

double SimpleComp::levelSurelyBelowThreshold() const noexcept
{
    // A margin of 1e-9 in level lies far beyond the rounding of the logarithm and of this
    // exponential, so a level below it gives a negative excess however they round. Extreme
    // thresholds, whose rounding errors grow with them, always take the logarithm.
    if (! (std::abs (thresholdDb) < 1000.0))
        return 0.0;

    return std::exp (thresholdDb * nepersPerDb) * (1.0 - 1.0e-9);
}

double SimpleComp::decibelsAboveThreshold (double level, double quietLevel) const noexcept
{
    // Below the threshold the excess is 0: most quiet samples skip the logarithm.
    if (level < quietLevel)
        return tiny;

    auto overDb = std::log (level) * dbPerNeper - thresholdDb;
    if (overDb < 0.0)
        overDb = 0.0;
    return overDb + tiny;
}
} // namespace chunkware_simple
