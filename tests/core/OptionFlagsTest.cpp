// The option flags as a listener hears them: one render with the option on, one with it off,
// and what comes out differs as the option says.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "support/ProcessorFixture.h"

using testsupport::levelDb;
using testsupport::makeSignal;
using testsupport::setParameter;

namespace
{
// At 48 kHz a block of 480 samples is 10 ms, so every event time used below (0.1, 0.2, 0.3 and
// 0.35 s, i.e. 4800, 9600, 14400 and 16800 samples) falls exactly on a block start, which the
// `start == ...` checks in the tests need in order to fire at all.
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

// Rounds to the nearest sample instead of truncating, so a product such as 0.35 * 48000 that lands
// a hair below 16800 in floating point still gives 16800 and matches a block start.
int samples (double seconds)
{
    return (int) std::lround (seconds * rate);
}

/** A prepared processor with its noise sources off; `adjust` runs ahead of the preparation. */
std::unique_ptr<OndrelProcessor> quietProcessor (const std::function<void (OndrelProcessor&)>& adjust)
{
    // Each test builds a fresh processor per case, so the on and off renders share no state.
    auto processor = std::make_unique<OndrelProcessor>();
    // The fixed seed makes whatever randomness is left identical between the two renders being
    // compared.
    processor->setRandomSeed (testsupport::fixedSeed);
    auto& p = processor->params;
    // Hiss, motor, clicks, drops and wow/flutter are zeroed so that a level difference can only
    // come from the option under test.
    for (auto* parameter : { p.hiss, p.motor, p.clicks, p.drops, p.wowFlutter })
        setParameter (parameter, 0.0f);
    // `adjust` runs before prepareToPlay, so a setting made there is already in place when the
    // processor prepares; the Tape Start test relies on this to begin with the tape standing at
    // Stop rather than moving into it.
    adjust (*processor);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

/** Processes the buffer in place, block by block; `beforeBlock` runs ahead of each block with
    its first sample and `afterBlock` after it. */
void run (OndrelProcessor& processor, juce::AudioBuffer<float>& buffer, const std::function<void (int start)>& beforeBlock = {},
          const std::function<void (int start)>& afterBlock = {})
{
    // One empty MIDI buffer serves every block.
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The block refers to the caller's channel data from `start` onward without allocating, so
        // processing writes straight back into `buffer`; two channels are assumed, and the last
        // block is shorter when the length is not a multiple of 480.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, buffer.getNumSamples() - start));
        // A parameter set here takes effect in the block that starts at `start`; `afterBlock` then
        // reads what that one block did.
        if (beforeBlock)
            beforeBlock (start);
        processor.processBlock (block, midi);
        if (afterBlock)
            afterBlock (start);
    }
}

juce::AudioBuffer<float> tone (double seconds)
{
    // A 1 kHz sine at amplitude 0.25 (about -12 dBFS), identical on both channels because the
    // channel index is ignored.
    return makeSignal (2, samples (seconds), [] (int, int i) { return 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate); });
}

juce::AudioBuffer<float> impulse (int at, double seconds)
{
    // A single sample of 0.1 at index `at` on both channels, zero elsewhere, so the direct sound
    // and each echo show up as separate peaks.
    return makeSignal (2, samples (seconds), [at] (int, int i) { return i == at ? 0.1f : 0.0f; });
}

float peakIn (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    // Looks at channel 0 only, over [from, to), and returns the largest absolute sample.
    return buffer.getMagnitude (0, from, to - from);
}

// A "RecStop Speed" whose movements take 0.4 s.
constexpr float recStopSpeedForShortMovements = 0.2f;
// The "Echo Level" of half the gain: the knob's lower half is a square law up to 1.
constexpr float halfGain = 0.35355339f;
// The free-running "Echo Time" for a loop of 0.1 s.
constexpr float echoTimeForATenth = (0.1f - 0.001f) / 0.999f;

// Reports only a play state, which the Clear Buffer test flips between blocks to script a host
// stop and restart.
struct ScriptedTransport : juce::AudioPlayHead
{
    // Read on every getPosition call, so a change takes effect at the processor's next query.
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        // Only isPlaying is set; every other field of the position stays at its default.
        PositionInfo info;
        info.setIsPlaying (playing);
        return info;
    }
};
} // namespace

TEST (OptionFlags, TapeStopEitherSlowsDownOrFallsSilentAtOnce)
{
    for (const bool movement : { true, false })
    {
        SCOPED_TRACE (movement ? "Tape Stop on" : "Tape Stop off");
        auto processor = quietProcessor ([] (OndrelProcessor& p) { setParameter (p.params.recStopSpeed, recStopSpeedForShortMovements); });
        processor->setTapeStopEnabled (movement);

        const auto stopAt = samples (0.1);
        auto audio = tone (0.3);
        // The -1 stays if the block at stopAt never runs, so the comparison below then fails
        // instead of passing on a stale value.
        int stateAfterStop = -1;
        // Stop is pressed just before the block at 0.1 s, and the reel state is read right after
        // that same 10 ms block.
        run (*processor, audio, [&] (int start) { if (start == stopAt) setParameter (processor->params.recStop, 1.0f); },
             [&] (int start) { if (start == stopAt) stateAfterStop = processor->getTapeState(); });

        // 10 ms into a 0.4 s movement the tape is still slowing, so with the option on it reports
        // stopping; with it off, the state goes straight to stopped.
        EXPECT_EQ (stateAfterStop, movement ? TapeStartStop::stopping : TapeStartStop::stopped) << "what the reels show";
        // Measures the 0.1 s starting 50 ms after the stop, which lies wholly inside the 0.4 s
        // slow-down.
        const auto level = levelDb (audio, stopAt + samples (0.05), samples (0.1));
        if (movement)
        {
            EXPECT_GT (level, -60.0) << "still sounding while it slows";
        }
        else
        {
            EXPECT_LT (level, -100.0);
        }
    }
}

TEST (OptionFlags, TapeStartEitherSpeedsUpOrSoundsAtOnce)
{
    // Index 0 holds the render with the option off, index 1 the one with it on, as set at the end
    // of the loop.
    double firstLevel[2] {};
    for (const bool movement : { true, false })
    {
        SCOPED_TRACE (movement ? "Tape Start on" : "Tape Start off");
        // Prepared at "Stop", the tape stands without a movement.
        auto processor = quietProcessor ([] (OndrelProcessor& p)
        {
            setParameter (p.params.recStopSpeed, recStopSpeedForShortMovements);
            setParameter (p.params.recStop, 1.0f);
        });
        processor->setTapeStartEnabled (movement);

        const auto startAt = samples (0.1);
        auto audio = tone (0.3);
        int stateAfterStart = -1;
        // Releasing Stop at 0.1 s starts the tape; the state is read after that first 10 ms block.
        run (*processor, audio, [&] (int start) { if (start == startAt) setParameter (processor->params.recStop, 0.0f); },
             [&] (int start) { if (start == startAt) stateAfterStart = processor->getTapeState(); });

        EXPECT_LT (levelDb (audio, 0, startAt), -100.0) << "silent while it stands";
        EXPECT_EQ (stateAfterStart, movement ? TapeStartStop::starting : TapeStartStop::running) << "what the reels show";
        // The level of the first 50 ms after the start, compared across both renders after the
        // loop.
        firstLevel[movement ? 1 : 0] = levelDb (audio, startAt, samples (0.05));
    }

    EXPECT_GT (firstLevel[0], -30.0) << "without the movement the tone is there at once";
    // For example, if the tone is at -14 dB at once without the movement, the fade-in must stay
    // below -24 dB over the same 50 ms.
    EXPECT_GT (firstLevel[0], firstLevel[1] + 10.0) << "the movement fades in while the speed rises";
}

TEST (OptionFlags, WetOnlyLeavesTheDryPartToAStoppedTape)
{
    // Mix 0 leaves only the dry part, and the tape stands at "Stop".
    for (const bool onOutput : { false, true })
    {
        // With the option off, only the wet part follows the start/stop (the "Wet Only" case named
        // here).
        SCOPED_TRACE (onOutput ? "start/stop on the whole output" : "Wet Only");
        auto processor = quietProcessor ([] (OndrelProcessor& p)
        {
            setParameter (p.params.mix, 0.0f);
            setParameter (p.params.recStop, 1.0f);
        });
        processor->setStartStopOnOutput (onOutput);

        // The unprocessed copy is kept as the reference, because `run` overwrites `audio` in
        // place.
        const auto input = tone (0.2);
        auto audio = input;
        run (*processor, audio);

        // Measures from 0.1 s onward, past the first blocks.
        const auto level = levelDb (audio, samples (0.1), samples (0.1));
        if (onOutput)
        {
            EXPECT_LT (level, -100.0);
        }
        else
        {
            // With mix at 0 the output is the dry signal alone, so it must match the input within
            // 0.01 dB even though the tape stands.
            EXPECT_NEAR (level, levelDb (input, samples (0.1), samples (0.1)), 0.01);
        }
    }
}

TEST (OptionFlags, DopplerGlidesTheEchoDelayWhenTheEchoComesBackOn)
{
    // The echo runs at 0.3 s, is switched off, set to 0.1 s while off and switched on again.
    // Without Doppler the delay jumps to the new time; with it, it glides there from the old
    // one, so the first repeat comes late.
    for (const bool doppler : { false, true })
    {
        SCOPED_TRACE (doppler ? "Doppler on" : "Doppler off");
        auto processor = quietProcessor ([] (OndrelProcessor& p)
        {
            // An echoBypass of 1 has the echo running here; the script below sets 0 to switch it
            // off and 1 to bring it back.
            setParameter (p.params.echoBypass, 1.0f);
            // The free-running knob maps to 0.001 + 0.999 * value seconds, so this value gives a
            // loop of 0.3 s.
            setParameter (p.params.echoTime, (0.3f - 0.001f) / 0.999f);
            // No feedback, so each impulse yields exactly one repeat.
            setParameter (p.params.echoFeedback, 0.0f);
        });
        processor->setDoppler (doppler);

        // The echo goes off at 0.1 s, gets its new time at 0.2 s and comes back at 0.3 s, each on
        // a block start.
        const auto offAt = samples (0.1), newTimeAt = samples (0.2), onAt = samples (0.3);
        // The impulse comes 50 ms after the echo is back, while a Doppler glide from 0.3 s toward
        // 0.1 s would still be under way.
        const auto impulseAt = samples (0.35);
        auto audio = impulse (impulseAt, 0.75);
        run (*processor, audio, [&] (int start)
        {
            auto& p = processor->params;
            // A single branch handles both switch events: 0 at offAt, 1 at onAt.
            if (start == offAt || start == onAt)
                setParameter (p.echoBypass, start == onAt ? 1.0f : 0.0f);
            if (start == newTimeAt)
                setParameter (p.echoTime, echoTimeForATenth);
        });

        const auto direct = peakIn (audio, impulseAt, impulseAt + samples (0.04));
        // The window of 80 to 140 ms after the impulse brackets a repeat at the new 0.1 s time.
        const auto atNewTime = peakIn (audio, impulseAt + samples (0.08), impulseAt + samples (0.14));
        // The window of 150 to 350 ms catches a repeat whose delay is still between the new and
        // the old time.
        const auto later = peakIn (audio, impulseAt + samples (0.15), impulseAt + samples (0.35));
        if (doppler)
        {
            EXPECT_LT (atNewTime, 0.1f * direct);
            EXPECT_GT (later, 0.2f * direct) << "the repeat comes on its way from the old time";
        }
        else
        {
            EXPECT_GT (atNewTime, 0.5f * direct) << "the first repeat comes at the new time";
            EXPECT_LT (later, 0.1f * direct);
        }
    }
}

TEST (OptionFlags, EchoLevelBeforeTheTapShortensTheRepeats)
{
    // With the level at half, applied before the feedback tap each repeat also loses half.
    float decay[2] {};
    // The option off means the level is applied before the feedback tap ("Pre Feedback").
    for (const bool post : { false, true })
    {
        SCOPED_TRACE (post ? "Post Feedback" : "Pre Feedback");
        auto processor = quietProcessor ([] (OndrelProcessor& p)
        {
            setParameter (p.params.echoBypass, 1.0f);
            setParameter (p.params.echoTime, echoTimeForATenth);
            setParameter (p.params.echoFeedback, 0.6f);
            // Half the gain, so each pass through a pre-tap level scales the repeat by a further
            // 0.5.
            setParameter (p.params.echoLevel, halfGain);
        });
        processor->setEchoLevelPost (post);

        const auto impulseAt = samples (0.1);
        auto audio = impulse (impulseAt, 0.35);
        run (*processor, audio);

        const auto direct = peakIn (audio, impulseAt, impulseAt + samples (0.04));
        // With a 0.1 s loop, the first repeat lands near 100 ms and the second near 200 ms after
        // the impulse.
        const auto first = peakIn (audio, impulseAt + samples (0.08), impulseAt + samples (0.14));
        const auto second = peakIn (audio, impulseAt + samples (0.18), impulseAt + samples (0.24));
        // ASSERT ends this case at once when there is no echo, so the ratio below never divides by
        // a near-silent peak.
        ASSERT_GT (first, 0.1f * direct) << "the echo repeats";
        // The ratio of one repeat to the one before it: feedback alone when the level is after the
        // tap, feedback times the level when it is before.
        decay[post ? 1 : 0] = second / first;
    }

    // For example, a post-tap ratio of 0.4 must go with a pre-tap ratio of about 0.2.
    EXPECT_NEAR (decay[0] / decay[1], 0.5f, 0.05f);
}

TEST (OptionFlags, ClearBufferChoices)
{
    enum class Event
    {
        stopThenPlay,
        // Stops while the option is off and switches it on before play resumes.
        stopThenPlayWithTheOptionSwitchedOnAtTheStart,
        playOn,
        // Stands for the host calling reset() on the processor.
        hostReset
    };
    struct Case
    {
        const char* name;
        bool onHostPlayback, onHostReset;
        Event event;
        // Whether the echo tail must be gone at the end.
        bool cleared;
    };
    const Case cases[] = {
        { "Host Playback: a start after a stop empties the delays", true, false, Event::stopThenPlay, true },
        { "Host Playback: playing on keeps the tail", true, false, Event::playOn, false },
        { "Host Playback: a reset keeps the tail", true, false, Event::hostReset, false },
        { "a stop while the option was off arms nothing", false, false, Event::stopThenPlayWithTheOptionSwitchedOnAtTheStart, false },
        { "Off: a start after a stop keeps the tail", false, false, Event::stopThenPlay, false },
        { "Host Reset: a reset empties the delays", false, true, Event::hostReset, true },
        { "Host Reset: a start after a stop keeps the tail", false, true, Event::stopThenPlay, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared before `tail`, so it is destroyed after it and the play-head pointer handed to
        // the processor outlives the processor.
        ScriptedTransport transport;
        testsupport::EchoTail tail ([&] (OndrelProcessor& p)
        {
            // The lambda hands the processor this case's transport and both clearing options.
            p.setPlayHead (&transport);
            p.setClearOnHostPlayback (c.onHostPlayback);
            p.setClearOnHostReset (c.onHostReset);
        });
        auto& processor = tail.processor;

        switch (c.event)
        {
            case Event::stopThenPlay:
            case Event::stopThenPlayWithTheOptionSwitchedOnAtTheStart:
                // The transport reports stopped during 20 ms of silence, so the processor sees a
                // stop.
                transport.playing = false;
                tail.playSilence (0.02);
                if (c.event == Event::stopThenPlayWithTheOptionSwitchedOnAtTheStart)
                    processor.setClearOnHostPlayback (true);
                // Play resumes before the check, so the tail check runs with the transport
                // playing.
                transport.playing = true;
                break;
            case Event::playOn:
                // The transport never stops, so nothing should clear the tail.
                break;
            case Event::hostReset:
                // reset() is called directly, as a host would.
                processor.reset();
                break;
        }

        // The verdict is left to the shared helper.
        tail.expectTailCleared (c.cleared);
    }
}
