#include "EmbeddedAudioDesign.h"
#include "Sounds.h"

#include <cmath>

namespace generator
{
namespace
{
    constexpr double rate = embeddedaudio::responseSampleRate;

    /** Butterworth Q values for a fourth-order filter built from two biquads. */
    constexpr double butterworthQ1 = 0.5412;
    constexpr double butterworthQ2 = 1.3066;

    /** A unit tap at frame 0 plus weaker early reflections (delay in ms, gain). */
    Signal tapsWithReflections (int frames, std::initializer_list<std::pair<double, double>> reflections)
    {
        Signal taps (static_cast<size_t> (frames), 0.0);
        taps[0] = 1.0;
        for (const auto& [delayMs, gain] : reflections)
            taps[static_cast<size_t> (delayMs * 0.001 * rate)] += gain;
        return taps;
    }

    /** A diffuse, exponentially dying ring of the housing, band-limited around `centreHz`. */
    void addBodyRing (Signal& response, std::uint64_t seed, double centreHz, double startMs, double decayMs, double level)
    {
        NoiseSource noise (seed);
        Signal ring = noise.gaussian (static_cast<int> (response.size()));
        filterFromRest (ring, { Biquad::bandPass (rate, centreHz, 1.2) });
        const auto startFrame = static_cast<size_t> (startMs * 0.001 * rate);
        for (size_t i = startFrame; i < response.size(); ++i)
        {
            const double t = static_cast<double> (i - startFrame) / rate;
            response[i] += level * ring[i] * std::exp (-t * 1000.0 / decayMs);
        }
    }

    /** Raised-cosine fade over the last `fraction` of the response, so it ends in silence. */
    void fadeTail (Signal& response, double fraction)
    {
        const auto fadeFrames = static_cast<size_t> (fraction * static_cast<double> (response.size()));
        const size_t fadeStart = response.size() - fadeFrames;
        for (size_t i = fadeStart; i < response.size(); ++i)
            response[i] *= 0.5 + 0.5 * std::cos (pi * static_cast<double> (i - fadeStart + 1) / static_cast<double> (fadeFrames));
    }

    void normaliseToUnitEnergy (Signal& response)
    {
        scale (response, 1.0 / (rms (response) * std::sqrt (static_cast<double> (response.size()))));
    }
} // namespace

Signal makeMicResponse()
{
    // A short reflection inside the mouthpiece gives the carbon capsule its hollow note.
    Signal response = tapsWithReflections (embeddedaudio::micResponseFrames, { { 0.42, 0.25 }, { 0.9, -0.1 } });
    filterFromRest (response, { Biquad::highPass (rate, 300.0, butterworthQ1),
                                Biquad::highPass (rate, 300.0, butterworthQ2),
                                Biquad::lowPass (rate, 3400.0, butterworthQ1),
                                Biquad::lowPass (rate, 3400.0, butterworthQ2),
                                Biquad::lowPass (rate, 3800.0, 0.7071),    // the steep edge of the telephone band
                                Biquad::peak (rate, 1000.0, 2.5, 7.0),   // diaphragm resonance
                                Biquad::peak (rate, 1700.0, 2.0, -3.0),
                                Biquad::peak (rate, 2500.0, 4.0, 5.0),   // carbon granule chamber
                                Biquad::peak (rate, 3100.0, 5.0, 3.0) });
    addBodyRing (response, 0xca4b0ull, 1250.0, 1.0, 9.0, 0.01);
    fadeTail (response, 0.5);
    normaliseToUnitEnergy (response);
    return response;
}

Signal makeSpeakerResponse()
{
    // The rear wave leaking round a small closed box arrives inverted, then once more.
    Signal response = tapsWithReflections (embeddedaudio::speakerResponseFrames, { { 0.55, -0.22 }, { 1.3, 0.1 } });
    filterFromRest (response, { Biquad::highPass (rate, 160.0, 1.3),   // box-tuned bass bump and roll-off
                                Biquad::highPass (rate, 90.0, 0.7071),
                                Biquad::lowPass (rate, 5500.0, 0.8),
                                Biquad::lowPass (rate, 7000.0, 0.6),
                                Biquad::peak (rate, 700.0, 1.0, 2.0),
                                Biquad::peak (rate, 1200.0, 1.5, -3.0),
                                Biquad::peak (rate, 2600.0, 3.0, 4.0) }); // cone break-up
    addBodyRing (response, 0x5be4e2ull, 450.0, 0.8, 6.0, 0.006);
    fadeTail (response, 0.4);
    normaliseToUnitEnergy (response);
    return response;
}
} // namespace generator
