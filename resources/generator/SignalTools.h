#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

/** Small, dependency-free building blocks for synthesising the embedded sounds. */
namespace generator
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;

using Signal = std::vector<double>;

/** A seeded random source whose sequence is fixed by its own algorithm (splitmix64), unlike
    the standard library's distributions, so one seed gives the same sound on every platform. */
class NoiseSource
{
public:
    explicit NoiseSource (std::uint64_t seed) : state (seed) {}

    double nextUniform();
    double nextBipolar() { return 2.0 * nextUniform() - 1.0; }
    double nextGaussian();
    Signal gaussian (int frames);

private:
    std::uint64_t state;
};

/** A direct-form I biquad with the familiar cookbook designs. */
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    static Biquad lowPass (double sampleRate, double frequency, double q);
    static Biquad highPass (double sampleRate, double frequency, double q);
    static Biquad bandPass (double sampleRate, double frequency, double q);
    static Biquad peak (double sampleRate, double frequency, double q, double gainDb);
    static Biquad highShelf (double sampleRate, double frequency, double gainDb);

    /** Takes the coefficients of `design` and keeps this filter's state, for swept filters. */
    void retune (const Biquad& design);
    double process (double x);
};

using FilterChain = std::vector<Biquad>;

/** Filters a one-shot signal from rest, e.g. an impulse response or a single note. */
void filterFromRest (Signal& signal, FilterChain chain);

/** Filters a loop so that its end flows into its start: a first pass only settles the filter
    state, the second pass is kept. Needs filters whose ringing dies well within the loop. */
void filterLoop (Signal& loop, FilterChain chain);

/** Adds `voice` times `gain` into `loop` from frame `start` on, wrapping past the loop's end,
    so a note that rings over the seam continues at the loop's start. */
void addWrapped (Signal& loop, const Signal& voice, int start, double gain);

double rms (const Signal& signal);
double peak (const Signal& signal);
void scale (Signal& signal, double gain);
double midiNoteToHz (double note);
} // namespace generator
