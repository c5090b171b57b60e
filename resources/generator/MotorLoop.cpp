#include "EmbeddedAudioDesign.h"
#include "Sounds.h"

#include <cmath>

namespace generator
{
namespace
{
    constexpr double rate = embeddedaudio::loopSampleRate;
    constexpr double motorRms = 0.035; // about -29 dBFS, a background under the hiss

    // Every frequency below completes whole cycles in the 4-second loop, so the loop has no seam.
    constexpr double rotationHz = 24.75;
    constexpr double commutatorBars = 24.0;

    double timeOf (size_t frame) { return static_cast<double> (frame) / rate; }

    /** Magnetic hum: strongest at twice the mains frequency. */
    Signal makeHum (size_t frames)
    {
        struct Partial
        {
            double frequency, amplitude;
        };
        const Partial partials[] = { { 50.0, 0.25 }, { 100.0, 1.0 }, { 200.0, 0.45 }, { 300.0, 0.22 }, { 400.0, 0.12 }, { 600.0, 0.05 } };

        Signal hum (frames, 0.0);
        for (size_t i = 0; i < frames; ++i)
            for (const auto& partial : partials)
                hum[i] += partial.amplitude * std::sin (twoPi * partial.frequency * timeOf (i) + partial.frequency * 0.01);
        return hum;
    }

    /** Commutator whine with a slight wobble at the rotation rate; the wobble's phase returns
        to zero at the loop's end because the rotation frequency fits the loop too. */
    Signal makeWhine (size_t frames)
    {
        const double whineHz = rotationHz * commutatorBars;
        const double wobbleDepth = 0.8;

        Signal whine (frames, 0.0);
        for (size_t i = 0; i < frames; ++i)
        {
            const double t = timeOf (i);
            const double wobble = wobbleDepth * std::sin (twoPi * rotationHz * t);
            const double swell = 1.0 + 0.3 * std::sin (twoPi * 0.5 * t);
            whine[i] = swell * (std::sin (twoPi * whineHz * t + wobble)
                                + 0.35 * std::sin (twoPi * 2.0 * whineHz * t + 2.0 * wobble)
                                + 0.08 * std::sin (twoPi * 3200.0 * t));
        }
        return whine;
    }

    /** Brush and bearing noise that pulses once per revolution, plus low rumble. */
    Signal makeMechanicalTexture (size_t frames)
    {
        NoiseSource noise (0x307012ull);
        Signal brushes = noise.gaussian (static_cast<int> (frames));
        filterLoop (brushes, { Biquad::highPass (rate, 800.0, 0.7071), Biquad::lowPass (rate, 4500.0, 0.7071) });

        Signal rumble = noise.gaussian (static_cast<int> (frames));
        filterLoop (rumble, { Biquad::bandPass (rate, 90.0, 1.5) });

        Signal texture (frames);
        for (size_t i = 0; i < frames; ++i)
        {
            const double revolution = 0.5 + 0.5 * std::cos (twoPi * rotationHz * timeOf (i));
            const double pulse = 0.3 + 0.7 * std::pow (revolution, 6.0);
            texture[i] = pulse * brushes[i] + 1.5 * rumble[i];
        }
        return texture;
    }

    void addScaled (Signal& mix, const Signal& part, double targetRms)
    {
        const double gain = targetRms / rms (part);
        for (size_t i = 0; i < mix.size(); ++i)
            mix[i] += gain * part[i];
    }
} // namespace

Signal makeMotorLoop()
{
    const auto frames = static_cast<size_t> (embeddedaudio::motorLoopFrames);
    Signal loop (frames, 0.0);
    addScaled (loop, makeHum (frames), 1.0);
    addScaled (loop, makeWhine (frames), 0.35);
    addScaled (loop, makeMechanicalTexture (frames), 0.55);
    scale (loop, motorRms / rms (loop));
    return loop;
}
} // namespace generator
