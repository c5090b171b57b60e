/*
 * Synthesises a four-bar stereo loop by rendering each drum hit, bass note and chord voice as a
 * one-shot signal and adding it into two channel buffers that wrap at the loop's end. One Groove,
 * with its own seeded random source, is shared by the drums, bass and chords in that order, so
 * every hit takes its timing jitter and velocity from one sequence. Adding or reordering any call
 * therefore shifts every later note. Short attacks and end fades keep voices from starting or
 * stopping with a step. finishMaster runs last and saturates, high-passes and levels both channels
 * with one common gain.
 */
#include "EmbeddedAudioDesign.h"
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace generator
{
namespace
{
    constexpr double rate = embeddedaudio::loopSampleRate;
    constexpr int stepsPerBar = 16;
    // Four steps per beat, so one step is a sixteenth note, and every note position is a whole
    // number of steps plus swing and jitter.
    constexpr int framesPerStep = embeddedaudio::musicFramesPerBeat / 4;
    constexpr double swingFraction = 0.12; // late off-beat sixteenths give the groove its push
    constexpr double targetPeak = 0.398;   // -8 dBFS: the codec's overshoot stays well below -6 dBFS

    int framesOf (double seconds) { return static_cast<int> (seconds * rate); }
    double timeOf (int frame) { return frame / rate; }

    /** A short linear fade-in so no note starts with a step. */
    double attack (double t, double seconds) { return std::min (1.0, t / seconds); }

    /** Closes a one-shot voice with a short fade so its cut-off end does not click. */
    void fadeOutEnd (Signal& voice, double seconds)
    {
        // The fade is capped at the voice's length, so a voice shorter than the fade is faded over
        // its whole length.
        const int fadeFrames = std::min (framesOf (seconds), static_cast<int> (voice.size()));
        // Runs backwards from the last sample: i = 0 gives gain 0 on the final frame, and the gain
        // rises along a half cosine to nearly 1 at fadeFrames before the end.
        for (int i = 0; i < fadeFrames; ++i)
            voice[voice.size() - 1 - static_cast<size_t> (i)] *= 0.5 - 0.5 * std::cos (pi * i / fadeFrames);
    }

    Signal renderKick()
    {
        Signal voice (static_cast<size_t> (framesOf (0.45)));
        double phase = 0.0;
        for (int i = 0; i < static_cast<int> (voice.size()); ++i)
        {
            const double t = timeOf (i);
            // The frequency falls from 140 Hz at the start towards 45 Hz with a 35 ms time
            // constant; accumulating phase per frame keeps the wave continuous through the sweep.
            phase += twoPi * (45.0 + 95.0 * std::exp (-t / 0.035)) / rate;
            // Amplitude decays with a 160 ms time constant after a 2 ms ramp, so at 0.45 s it is
            // near e^-2.8, about 6%, before the end fade.
            voice[static_cast<size_t> (i)] = std::sin (phase) * std::exp (-t / 0.16) * attack (t, 0.002);
        }
        fadeOutEnd (voice, 0.02);
        return voice;
    }

    Signal renderSnare (NoiseSource& noise)
    {
        Signal rattle = noise.gaussian (framesOf (0.3));
        filterFromRest (rattle, { Biquad::highPass (rate, 1200.0, 0.7071), Biquad::lowPass (rate, 9000.0, 0.7071) });
        // Normalising the noise to unit RMS makes the 0.5 rattle factor below independent of the
        // filters' gain.
        scale (rattle, 1.0 / rms (rattle));

        Signal voice (rattle.size());
        for (int i = 0; i < static_cast<int> (voice.size()); ++i)
        {
            const double t = timeOf (i);
            // Two decaying sine tones form the drum body, the lower one lasting longer.
            const double body = 0.6 * std::sin (twoPi * 185.0 * t) * std::exp (-t / 0.06)
                                + 0.3 * std::sin (twoPi * 330.0 * t) * std::exp (-t / 0.04);
            voice[static_cast<size_t> (i)] = (body + 0.5 * rattle[static_cast<size_t> (i)] * std::exp (-t / 0.1)) * attack (t, 0.001);
        }
        fadeOutEnd (voice, 0.02);
        return voice;
    }

    Signal renderHat (NoiseSource& noise, double decaySeconds)
    {
        // Six time constants long, so the envelope is down to about e^-6 (0.25%) at the cut: 0.18
        // s for the closed hat, 0.96 s for the open one.
        Signal voice = noise.gaussian (framesOf (6.0 * decaySeconds));
        // A 7 kHz high-pass, then a 4 dB peak at 10 kHz; filtered from rest because each hat is a
        // single hit.
        filterFromRest (voice, { Biquad::highPass (rate, 7000.0, 0.7071), Biquad::peak (rate, 10000.0, 1.0, 4.0) });
        for (int i = 0; i < static_cast<int> (voice.size()); ++i)
        {
            const double t = timeOf (i);
            voice[static_cast<size_t> (i)] *= std::exp (-t / decaySeconds) * attack (t, 0.0005);
        }
        fadeOutEnd (voice, 0.005);
        return voice;
    }

    /** A band-limited sawtooth: harmonics stop below 7 kHz so nothing aliases. */
    double sawtooth (double phase, double frequency)
    {
        // The harmonic count is 7000 / frequency held between 1 and 60: at 82.4 Hz (MIDI 40) it is
        // capped at 60, topping out near 4.9 kHz; at 400 Hz it is 17, topping out at 6.8 kHz.
        const int harmonics = std::max (1, std::min (60, static_cast<int> (7000.0 / frequency)));
        double sum = 0.0;
        for (int k = 1; k <= harmonics; ++k)
            sum += std::sin (k * phase) / k;
        // The sum of sin(k·phase)/k approaches (π − phase)/2, so scaling by 2/π gives a ramp
        // falling from about +1 to −1 each cycle.
        return sum * (2.0 / pi);
    }

    /** A sawtooth through a low-pass whose cutoff falls from `brightHz` towards `darkHz`. */
    Signal renderPluck (double frequency, double holdSeconds, double darkHz, double brightHz, double decaySeconds, double sustain)
    {
        const double releaseSeconds = 0.04;
        Signal voice (static_cast<size_t> (framesOf (holdSeconds + releaseSeconds)));
        Biquad filter = Biquad::lowPass (rate, brightHz, 1.4);
        double phase = 0.0;

        for (int i = 0; i < static_cast<int> (voice.size()); ++i)
        {
            const double t = timeOf (i);
            // Retuning every 32 frames rather than every frame saves filter designs; retune keeps
            // the filter's history, so the sweep does not click.
            if (i % 32 == 0)
                filter.retune (Biquad::lowPass (rate, darkHz + (brightHz - darkHz) * std::exp (-t / 0.06), 1.4));

            // Level falls from 1 towards sustain with decaySeconds as time constant, after a 4 ms
            // attack.
            const double level = (sustain + (1.0 - sustain) * std::exp (-t / decaySeconds)) * attack (t, 0.004);
            // After the hold the note falls with a 10 ms time constant, reaching about e^-4 (1.8%)
            // at the end of the 40 ms release.
            const double release = t < holdSeconds ? 1.0 : std::exp (-(t - holdSeconds) / (releaseSeconds / 4.0));
            voice[static_cast<size_t> (i)] = filter.process (sawtooth (phase, frequency)) * level * release;
            // Wrapping phase to [0, 2π) keeps k·phase in sawtooth small, so sin keeps its
            // precision over long notes.
            phase = std::fmod (phase + twoPi * frequency / rate, twoPi);
        }
        fadeOutEnd (voice, 0.01);
        return voice;
    }

    struct StereoMix
    {
        Signal left, right;

        /** Constant-power pan: -1 is hard left, +1 hard right. */
        void add (const Signal& voice, int start, double gain, double pan)
        {
            // Pan −1 gives angle 0 (left only), 0 gives π/4 (both sides 0.707), +1 gives π/2
            // (right only); cos² + sin² = 1 keeps the power constant.
            const double angle = (pan + 1.0) * pi / 4.0;
            addWrapped (left, voice, start, gain * std::cos (angle));
            addWrapped (right, voice, start, gain * std::sin (angle));
        }
    };

    /** One bar of a drum line: 'X' accent, 'x' normal, 'g' ghost, 'o' open hat, '.' rest. */
    double velocityOf (char symbol)
    {
        // Any other character, '.' included, gives velocity 0, which the callers treat as no hit.
        switch (symbol)
        {
            case 'X': return 1.0;
            case 'x': return 0.65;
            case 'o': return 0.8;
            case 'g': return 0.3;
            default: return 0.0;
        }
    }

    struct Groove
    {
        // One seeded source for all timing and velocity variation, so the loop comes out the same
        // on every run.
        NoiseSource feel { 0x600f1ull };

        /** The frame of a sixteenth step, with swing and a little human looseness. */
        int frameOf (int bar, int step)
        {
            // Odd steps, the off-beat sixteenths, come 12% of a step late.
            const double swing = (step % 2 == 1) ? swingFraction * framesPerStep : 0.0;
            // The jitter is only ever late, from 0 up to 1.5 ms, as nextUniform lies in [0, 1).
            const double looseness = 0.0015 * rate * feel.nextUniform();
            // E.g. bar 1, step 5: 21 steps plus 0.12 of a step plus the jitter, the offset
            // truncated to whole frames.
            return (bar * stepsPerBar + step) * framesPerStep + static_cast<int> (swing + looseness);
        }

        double humanVelocity (double velocity) { return velocity * (0.93 + 0.07 * feel.nextUniform()); }
    };

    void addDrums (StereoMix& mix, Groove& groove)
    {
        // Each string is one bar of sixteen steps; the rows are indexed by bar, so musicBars must
        // not exceed four.
        const std::string kicks[] = { "X..X..X...X.....", "X..X..X...X..x..", "X..X..X...X.....", "X..X..X...X.x.x." };
        const std::string snares[] = { "....X..g.g..X..g", "....X..g.g..X..g", "....X..g.g..X..g", "....X..g.g..X.xX" };
        const std::string hats[] = { "XgxgXgxgXgxgXgxg", "XgxgXgxgXgxgXgog", "XgxgXgxgXgxgXgxg", "XgxgXgxgXgxg...." };

        // The snare and both hats draw from this source in this order, so reordering the renders
        // changes their sound; each voice is rendered once and reused for every hit.
        NoiseSource noise (0xd2a5ull);
        const Signal kick = renderKick();
        const Signal snare = renderSnare (noise);
        const Signal closedHat = renderHat (noise, 0.03);
        const Signal openHat = renderHat (noise, 0.16);

        for (int bar = 0; bar < embeddedaudio::musicBars; ++bar)
            for (int step = 0; step < stepsPerBar; ++step)
            {
                const auto index = static_cast<size_t> (step);
                // Kick in the centre, snare slightly left, hats to the right; each hit takes one
                // timing and one velocity draw from the groove.
                if (const double v = velocityOf (kicks[bar][index]); v > 0.0)
                    mix.add (kick, groove.frameOf (bar, step), 0.9 * groove.humanVelocity (v), 0.0);
                if (const double v = velocityOf (snares[bar][index]); v > 0.0)
                    mix.add (snare, groove.frameOf (bar, step), 0.5 * groove.humanVelocity (v), -0.15);
                // 'o' picks the long open hat, every other non-rest symbol the closed one.
                if (const char symbol = hats[bar][index]; symbol != '.')
                    mix.add (symbol == 'o' ? openHat : closedHat, groove.frameOf (bar, step), 0.16 * groove.humanVelocity (velocityOf (symbol)), 0.35);
            }
    }

    struct BassNote
    {
        // Start step within the bar, MIDI note number, and length in sixteenth steps.
        int step, midiNote, lengthInSteps;
    };

    void addBass (StereoMix& mix, Groove& groove)
    {
        // E, E, A, then E with a chromatic walk up to the B that leads back to the top.
        const std::vector<BassNote> bars[] = {
            { { 0, 40, 2 }, { 3, 40, 1 }, { 6, 52, 1 }, { 7, 40, 1 }, { 10, 43, 1 }, { 11, 45, 2 }, { 14, 50, 1 }, { 15, 52, 1 } },
            { { 0, 40, 2 }, { 3, 40, 1 }, { 6, 52, 1 }, { 7, 50, 1 }, { 10, 47, 1 }, { 11, 45, 1 }, { 13, 43, 1 }, { 14, 45, 1 } },
            { { 0, 45, 2 }, { 3, 45, 1 }, { 6, 57, 1 }, { 7, 45, 1 }, { 10, 48, 1 }, { 11, 50, 2 }, { 14, 55, 1 }, { 15, 57, 1 } },
            { { 0, 40, 2 }, { 3, 40, 1 }, { 6, 52, 1 }, { 7, 40, 1 }, { 10, 43, 1 }, { 12, 44, 1 }, { 13, 45, 1 }, { 14, 46, 1 }, { 15, 47, 1 } },
        };

        for (int bar = 0; bar < embeddedaudio::musicBars; ++bar)
            for (const auto& note : bars[bar])
            {
                // The note stops 0.35 of a step short, e.g. a two-step note holds 1.65 steps,
                // leaving a gap before the next; renderPluck adds its 40 ms release after this.
                const double hold = (note.lengthInSteps - 0.35) * framesPerStep / rate;
                // The cutoff sweeps from 1900 Hz towards 220 Hz and the level settles at 70% with
                // a 120 ms time constant.
                const Signal voice = renderPluck (midiNoteToHz (note.midiNote), hold, 220.0, 1900.0, 0.12, 0.7);
                mix.add (voice, groove.frameOf (bar, note.step), 0.55 * groove.humanVelocity (1.0), 0.0);
            }
    }

    void addChordStabs (StereoMix& mix, Groove& groove)
    {
        const std::vector<int> ninthOnE { 56, 62, 66, 71 };
        const std::vector<int> ninthOnA { 61, 67, 71, 76 };
        const std::vector<int>* chords[] = { &ninthOnE, &ninthOnE, &ninthOnA, &ninthOnE };
        const std::string rhythms[] = { "......X...X.....", "......X.......X.", "......X...X.....", "......X.....X..." };
        const double detuneCents = 7.0;

        for (int bar = 0; bar < embeddedaudio::musicBars; ++bar)
            for (int step = 0; step < stepsPerBar; ++step)
            {
                if (rhythms[bar][static_cast<size_t> (step)] == '.')
                    continue;

                // One timing draw per stab, so all voices of a chord start together.
                const int start = groove.frameOf (bar, step);
                for (int note : *chords[bar])
                    for (double side : { -1.0, 1.0 })
                    {
                        // Each note sounds twice, 7 cents flat and 7 cents sharp, e.g. MIDI 56
                        // becomes 55.93 and 56.07; midiNoteToHz takes fractional notes.
                        const double frequency = midiNoteToHz (note + side * detuneCents / 100.0);
                        const Signal voice = renderPluck (frequency, 0.16, 700.0, 3500.0, 0.08, 0.25);
                        // The flat copy sits 70% left and the sharp copy 70% right; four notes
                        // give eight voices per stab.
                        mix.add (voice, start, 0.07, 0.7 * side);
                    }
            }
    }

    /** Gentle bus saturation for glue; the high-pass after it removes the offset that the
        saturation of the lopsided kick leaves; then the level that leaves headroom for the codec. */
    void finishMaster (StereoMix& mix)
    {
        const double drive = 1.6;
        // One peak across both channels, so the saturation and the final gain keep the left/right
        // balance.
        const double loudestBefore = std::max (peak (mix.left), peak (mix.right));
        for (auto* channel : { &mix.left, &mix.right })
        {
            for (auto& sample : *channel)
                sample = std::tanh (drive * sample / loudestBefore);
            // filterLoop carries the high-pass state round the seam, so the loop's start matches
            // its end.
            filterLoop (*channel, { Biquad::highPass (rate, 25.0, 0.7071) });
        }

        // Peaks are measured again after the high-pass, since filtering can change them; both
        // channels then take the same gain, bringing the louder peak to targetPeak.
        const double loudestAfter = std::max (peak (mix.left), peak (mix.right));
        scale (mix.left, targetPeak / loudestAfter);
        scale (mix.right, targetPeak / loudestAfter);
    }
} // namespace

std::vector<Signal> makeMusicLoop()
{
    const auto frames = static_cast<size_t> (embeddedaudio::musicLoopFrames);
    StereoMix mix { Signal (frames, 0.0), Signal (frames, 0.0) };
    // Created once and passed down so drums, bass and chords share one random sequence in the
    // order called below.
    Groove groove;

    addDrums (mix, groove);
    addBass (mix, groove);
    addChordStabs (mix, groove);
    // Must come last, as it levels the finished sum.
    finishMaster (mix);
    return { mix.left, mix.right };
}
} // namespace generator
