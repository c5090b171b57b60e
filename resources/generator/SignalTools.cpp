/*
 * Implements the header's building blocks: a splitmix64 random source with Gaussian noise, biquad
 * designs built from shared cookbook terms and normalised by a0, and helpers that run filter
 * chains, mix voices into loops and measure or scale signals. Filter chains are taken by value, so
 * each call filters with its own copy and the caller's filters keep their state.
 */
#include "SignalTools.h"

#include <algorithm>
#include <cmath>

namespace generator
{
double NoiseSource::nextUniform()
{
    state += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // Keeps the top 53 bits of z and scales them into [0, 1).
    return static_cast<double> (z >> 11) * (1.0 / 9007199254740992.0);
}

double NoiseSource::nextGaussian()
{
    // Box-Muller; 1 - u keeps the logarithm away from zero.
    const double u = 1.0 - nextUniform();
    const double v = nextUniform();
    // Only the cosine output is used, so each Gaussian sample costs two uniform draws.
    return std::sqrt (-2.0 * std::log (u)) * std::cos (twoPi * v);
}

Signal NoiseSource::gaussian (int frames)
{
    Signal noise (static_cast<size_t> (frames));
    for (auto& sample : noise)
        sample = nextGaussian();
    return noise;
}

namespace
{
    struct CookbookTerms
    {
        double cosW, alpha;
    };

    CookbookTerms cookbookTerms (double sampleRate, double frequency, double q)
    {
        const double w = twoPi * frequency / sampleRate;
        // alpha = sin(w) / (2q), the term every design below shares.
        return { std::cos (w), std::sin (w) / (2.0 * q) };
    }

    // Dividing every coefficient by a0 lets process run with a0 taken as 1.
    Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        Biquad filter;
        filter.b0 = b0 / a0;
        filter.b1 = b1 / a0;
        filter.b2 = b2 / a0;
        filter.a1 = a1 / a0;
        filter.a2 = a2 / a0;
        return filter;
    }
} // namespace

Biquad Biquad::lowPass (double sampleRate, double frequency, double q)
{
    const auto [c, alpha] = cookbookTerms (sampleRate, frequency, q);
    return normalised ((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::highPass (double sampleRate, double frequency, double q)
{
    const auto [c, alpha] = cookbookTerms (sampleRate, frequency, q);
    return normalised ((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::bandPass (double sampleRate, double frequency, double q)
{
    const auto [c, alpha] = cookbookTerms (sampleRate, frequency, q);
    return normalised (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::peak (double sampleRate, double frequency, double q, double gainDb)
{
    const auto [c, alpha] = cookbookTerms (sampleRate, frequency, q);
    // A is the square root of the linear gain: +4 dB gives A ≈ 1.26.
    const double a = std::pow (10.0, gainDb / 40.0);
    return normalised (1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a);
}

Biquad Biquad::highShelf (double sampleRate, double frequency, double gainDb)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    // The shelf uses a fixed Q of 1/√2.
    const auto [c, alpha] = cookbookTerms (sampleRate, frequency, 1.0 / std::sqrt (2.0));
    const double rootA = 2.0 * std::sqrt (a) * alpha;
    return normalised (a * ((a + 1.0) + (a - 1.0) * c + rootA),
                       -2.0 * a * ((a - 1.0) + (a + 1.0) * c),
                       a * ((a + 1.0) + (a - 1.0) * c - rootA),
                       (a + 1.0) - (a - 1.0) * c + rootA,
                       2.0 * ((a - 1.0) - (a + 1.0) * c),
                       (a + 1.0) - (a - 1.0) * c - rootA);
}

// Only the coefficients change; the history x1, x2, y1, y2 stays.
void Biquad::retune (const Biquad& design)
{
    b0 = design.b0;
    b1 = design.b1;
    b2 = design.b2;
    a1 = design.a1;
    a2 = design.a2;
}

double Biquad::process (double x)
{
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

namespace
{
    void runChain (Signal& signal, FilterChain& chain)
    {
        // Each sample passes through every filter in series before the next sample starts.
        for (auto& sample : signal)
            for (auto& filter : chain)
                sample = filter.process (sample);
    }
} // namespace

void filterFromRest (Signal& signal, FilterChain chain)
{
    runChain (signal, chain);
}

void filterLoop (Signal& loop, FilterChain chain)
{
    // The warm-up pass runs on a copy, so the chain ends holding the state the loop's last samples
    // leave, and the kept pass starts from it.
    Signal settling = loop;
    runChain (settling, chain);
    runChain (loop, chain);
}

void addWrapped (Signal& loop, const Signal& voice, int start, double gain)
{
    const auto length = static_cast<long> (loop.size());
    // The double modulo maps any start, negative too, into [0, length): length 1000, start −30
    // gives 970.
    const long first = ((start % length) + length) % length;
    for (size_t i = 0; i < voice.size(); ++i)
        loop[static_cast<size_t> ((first + static_cast<long> (i)) % length)] += gain * voice[i];
}

double rms (const Signal& signal)
{
    double sum = 0.0;
    for (auto sample : signal)
        sum += sample * sample;
    // An empty signal gives 0 instead of a division by zero.
    return signal.empty() ? 0.0 : std::sqrt (sum / static_cast<double> (signal.size()));
}

double peak (const Signal& signal)
{
    double largest = 0.0;
    for (auto sample : signal)
        largest = std::max (largest, std::abs (sample));
    return largest;
}

void scale (Signal& signal, double gain)
{
    for (auto& sample : signal)
        sample *= gain;
}

double midiNoteToHz (double note)
{
    // MIDI 69 is 440 Hz and each semitone a factor of 2^(1/12): note 40 gives about 82.4 Hz.
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}
} // namespace generator
