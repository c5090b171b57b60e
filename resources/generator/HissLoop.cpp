#include "EmbeddedAudioDesign.h"
#include "Sounds.h"

#include <cmath>

namespace generator
{
namespace
{
    constexpr double rate = embeddedaudio::loopSampleRate;
    constexpr double hissRms = 0.045; // about -27 dBFS: audible at the default hiss gain of 0.5

    /** Odd mains harmonics from a transformer plus the rectifier's 100 Hz; every frequency
        completes whole cycles in the loop, so the hum joins at the seam. */
    void addMainsHum (Signal& loop)
    {
        struct Partial
        {
            double frequency, amplitude, phase;
        };
        const Partial partials[] = { { 50.0, 0.0050, 0.0 }, { 100.0, 0.0018, 1.1 }, { 150.0, 0.0022, 2.3 }, { 250.0, 0.0008, 0.7 } };

        for (size_t i = 0; i < loop.size(); ++i)
        {
            const double t = static_cast<double> (i) / rate;
            for (const auto& partial : partials)
                loop[i] += partial.amplitude * std::sin (twoPi * partial.frequency * t + partial.phase);
        }
    }
} // namespace

Signal makeHissLoop()
{
    NoiseSource noise (0x5157a11e5ull);
    Signal loop = noise.gaussian (embeddedaudio::hissLoopFrames);

    // Roughly white, a little brighter on top, rolled off below 60 Hz and above 15 kHz.
    filterLoop (loop, { Biquad::highPass (rate, 60.0, 0.7071),
                        Biquad::highShelf (rate, 5000.0, 4.0),
                        Biquad::lowPass (rate, 15000.0, 0.6) });
    scale (loop, hissRms / rms (loop));
    addMainsHum (loop);
    return loop;
}
} // namespace generator
