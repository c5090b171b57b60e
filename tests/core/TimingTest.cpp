// One table of sample rates and oversampling factors. Whatever the row, the timing that the
// parameters ask for holds through the whole processor (with its noise sources off): the echo,
// the tape stop, the noise envelopes and the latency of both kinds of bypass.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ParameterTexts.h"
#include "support/OndrelProcessorProbe.h"
#include "support/ProcessorFixture.h"

using testsupport::makeSignal;
using testsupport::peakIndex;
using testsupport::setParameter;

namespace
{
struct Row
{
    double sampleRate;
    int factor;
};

std::vector<Row> everyRateAndFactor()
{
    std::vector<Row> rows;
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto factor : { 1, 2, 4, 8, 16 })
            rows.push_back ({ rate, factor });
    return rows;
}

std::string rowName (const testing::TestParamInfo<Row>& info)
{
    return std::to_string ((int) info.param.sampleRate) + "Hz_x" + std::to_string (info.param.factor);
}

/** A time shown by a parameter ("900ms", "1sec", "0.90sec") in seconds. */
double secondsInText (const juce::String& text)
{
    const auto number = text.getDoubleValue();
    return text.endsWith ("ms") ? number / 1000.0 : number;
}

/** A host that reports a fixed tempo. */
struct FixedTempo : juce::AudioPlayHead
{
    explicit FixedTempo (double beatsPerMinute) : bpm (beatsPerMinute) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

    double bpm;
};

enum class BypassKind
{
    parameter,     // the product's "Bypass" switch
    host,          // the host's own bypass, which calls processBlockBypassed
    hostParameter  // the host's bypass parameter, with processBlock going on (VST3, CLAP)
};

class SameTimingAtEveryRate : public testing::TestWithParam<Row>
{
protected:
    static constexpr int blockSize = 64;

    double rate() const { return GetParam().sampleRate; }
    int samples (double seconds) const { return (int) std::lround (seconds * rate()); }

    /** A prepared processor at the row's rate and factor with hiss, motor, clicks, drops and
        wow and flutter at 0; `adjust` sets more before the preparation. The factor is chosen
        after the preparation, as from the options menu. */
    std::unique_ptr<OndrelProcessor> makeProcessor (const std::function<void (OndrelProcessor&)>& adjust = {}) const
    {
        auto processor = std::make_unique<OndrelProcessor>();
        processor->setRandomSeed (testsupport::fixedSeed);
        auto& p = processor->params;
        for (auto* parameter : { p.hiss, p.motor, p.clicks, p.drops, p.wowFlutter })
            setParameter (parameter, 0.0f);
        if (adjust)
            adjust (*processor);

        processor->prepareToPlay (rate(), blockSize);
        processor->setOversampling (GetParam().factor);
        return processor;
    }

    /** Processes the buffer in place, block by block; `beforeBlock` runs ahead of each block
        with its first sample and may switch parameters, `afterBlock` after it. */
    static void run (OndrelProcessor& processor, juce::AudioBuffer<float>& buffer,
                     const std::function<bool (int start)>& hostBypassFrom = {},
                     const std::function<void (int start)>& beforeBlock = {},
                     const std::function<void (int end)>& afterBlock = {})
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
            if (beforeBlock)
                beforeBlock (start);

            if (hostBypassFrom && hostBypassFrom (start))
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);

            if (afterBlock)
                afterBlock (start + length);
        }
    }
};

/** The largest change from one sample to the next, over both channels, in [from, to). */
float largestStep (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    float largest = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = juce::jmax (1, from); i < to; ++i)
            largest = juce::jmax (largest, std::abs (buffer.getSample (channel, i) - buffer.getSample (channel, i - 1)));
    return largest;
}
} // namespace

TEST_P (SameTimingAtEveryRate, EchoComesBackAtItsTime)
{
    struct Case
    {
        const char* description;
        bool sync;
        float knob;
        double seconds;
    };

    // 2/1 is the longest division: 8 beats.
    const Case cases[] = {
        { "free, 1 s at the top of the knob", false, 1.0f, 1.0 },
        { "synced 2/1 at 240 bpm", true, parameterTexts::echoValueForDivision (0), 2.0 },
    };
    FixedTempo host (240.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        auto processor = makeProcessor ([&c] (OndrelProcessor& p)
        {
            setParameter (p.params.echoBypass, 1.0f); // the echo is on
            setParameter (p.params.echoFeedback, 0.0f);
            setParameter (p.params.echoSync, c.sync ? 1.0f : 0.0f);
            setParameter (p.params.echoTime, c.knob);
        });
        processor->setPlayHead (&host);

        // After the stop delay's sweep, which fades out over the first 70 ms after a prepare.
        const auto impulseAt = samples (0.1);
        auto buffer = makeSignal (2, impulseAt + samples (c.seconds + 0.05),
                                  [impulseAt] (int, int i) { return i == impulseAt ? 0.1f : 0.0f; });
        run (*processor, buffer);

        const auto direct = peakIndex (buffer, impulseAt, impulseAt + samples (0.04));
        const auto repeat = peakIndex (buffer, impulseAt + samples (c.seconds / 2), buffer.getNumSamples());
        EXPECT_NEAR (repeat - direct, c.seconds * rate(), 1.0);
        EXPECT_GT (std::abs (buffer.getSample (0, repeat)), 0.5f * std::abs (buffer.getSample (0, direct))) << "the repeat is there";
    }
}

TEST_P (SameTimingAtEveryRate, TapeStopTakesItsTime)
{
    auto processor = makeProcessor ([] (OndrelProcessor& p) { setParameter (p.params.recStopSpeed, 0.2f); });
    const auto expectedSeconds = secondsInText (processor->params.recStopSpeed->getCurrentValueAsText());
    ASSERT_NEAR (expectedSeconds, 0.4, 1.0e-9);

    const auto stopAt = samples (0.1) / blockSize * blockSize;
    auto buffer = makeSignal (2, stopAt + samples (expectedSeconds + 0.1),
                              [this] (int, int i) { return 0.25f * (float) std::sin (6.283185307179586 * 1000.0 * i / rate()); });
    int stoppedAt = -1;

    run (*processor, buffer, {},
         [&] (int start)
         {
             if (start == stopAt)
                 setParameter (processor->params.recStop, 1.0f);
         },
         [&] (int end)
         {
             if (stoppedAt < 0 && processor->getTapeState() == TapeStartStop::stopped)
                 stoppedAt = end;
         });

    // The state is seen at block ends; the mapping's 1 + 9999 s^2 ms is a hair above the text.
    ASSERT_GT (stoppedAt, stopAt);
    EXPECT_NEAR (stoppedAt - stopAt, expectedSeconds * rate(), blockSize + 0.002 * expectedSeconds * rate());
    EXPECT_LT (largestStep (buffer, stoppedAt + samples (0.05), buffer.getNumSamples()), 1.0e-6f) << "silent once stopped";
    EXPECT_GT (largestStep (buffer, stopAt, stopAt + samples (0.1)), 0.001f) << "sounding while it slows";
}

TEST_P (SameTimingAtEveryRate, NoiseEnvelopesMatchTheirTexts)
{
    // All three noise envelopes: the motor's after the wire path, the wire engine's and, with
    // dirty routing, the one of the wire engine in the echo's feedback.
    auto processor = makeProcessor ([] (OndrelProcessor& p)
    {
        setParameter (p.params.noiseEnv, 1.0f);
        setParameter (p.params.noiseEnvelopeAttack, 1.0f);
        setParameter (p.params.noiseEnvelopeRelease, 0.2f);
        setParameter (p.params.echoBypass, 1.0f);
        setParameter (p.params.echoFeedback, 0.0f);
        setParameter (p.params.echoTime, 0.0f);
        setParameter (p.params.routing, 1.0f);
    });
    auto& attackKnob = *processor->params.noiseEnvelopeAttack;
    const auto attackSeconds = secondsInText (attackKnob.getCurrentValueAsText());
    const auto releaseSeconds = secondsInText (processor->params.noiseEnvelopeRelease->getCurrentValueAsText());
    ASSERT_EQ (attackSeconds, 1.0);
    ASSERT_NEAR (releaseSeconds, 0.4, 1.0e-9);

    // First a step into the wire engine (the wire path blocks it from the other two), then,
    // with a short attack, a tone that all three follow, then silence for the release.
    const auto stepAt = samples (0.02);
    const auto toneAt = samples (0.28) / blockSize * blockSize;
    const auto silenceAt = samples (0.36);
    auto buffer = makeSignal (2, silenceAt + samples (releaseSeconds + 0.06), [&] (int, int i)
    {
        if (i < stepAt || i >= silenceAt)
            return 0.0f;
        return i < toneAt ? 0.01f : 0.1f * (float) std::sin (6.283185307179586 * 1000.0 * i / rate());
    });

    const EnvelopeFollower* followers[] = { &OndrelProcessorProbe::motorNoiseEnvelope (*processor),
                                            &OndrelProcessorProbe::wireNoiseEnvelope (*processor),
                                            &OndrelProcessorProbe::echoWireNoiseEnvelope (*processor) };
    const char* names[] = { "motor", "wire engine", "echo's wire engine" };
    std::vector<std::pair<double, double>> attack; // seconds after the step, level
    const auto releaseFrom = silenceAt + samples (0.03); // once the chain's tail has died away
    double releaseStart[3] {};
    int releaseStartedAt = -1;
    int fallenAt[3] { -1, -1, -1 };

    run (*processor, buffer, {},
         [&] (int start)
         {
             if (start == toneAt)
                 setParameter (&attackKnob, 0.1f);
         },
         [&] (int end)
         {
             if (end <= toneAt)
                 attack.emplace_back ((end - stepAt) / rate(), followers[1]->envelope[0]);
             if (end < releaseFrom)
                 return;

             for (int f = 0; f < 3; ++f)
             {
                 const auto level = followers[f]->envelope[0];
                 if (releaseStartedAt < 0)
                     releaseStart[f] = level;
                 else if (fallenAt[f] < 0 && level <= releaseStart[f] * 0.01)
                     fallenAt[f] = end;
             }
             if (releaseStartedAt < 0)
                 releaseStartedAt = end;
         });

    {
        // The level modulation ahead of the wire swings the step by +-18 % at 27.3 Hz, so the
        // envelope is read as an average over one swing, at three evenly spaced points, which
        // gives its time constant without knowing the level it heads for. All three lie well
        // below the lowest level of the swing, where only the attack acts.
        SCOPED_TRACE ("attack of the wire engine's envelope");
        auto averageAround = [&attack] (double seconds)
        {
            const auto halfSwing = 0.5 / 27.3;
            double sum = 0.0;
            int count = 0;
            for (const auto& [time, level] : attack)
                if (std::abs (time - seconds) < halfSwing)
                {
                    sum += level;
                    ++count;
                }
            return sum / count;
        };

        const double spacing = 0.09;
        const auto first = averageAround (0.04);
        const auto second = averageAround (0.04 + spacing);
        const auto third = averageAround (0.04 + 2.0 * spacing);
        const auto timeConstant = -spacing / std::log ((third - second) / (second - first));

        // A time of t covers 99 % of a step in t.
        EXPECT_NEAR (timeConstant * std::log (100.0), attackSeconds, 0.03 * attackSeconds);
    }

    // In the silence each envelope only falls: it must take the release time to fall to 1 %.
    for (int f = 0; f < 3; ++f)
    {
        SCOPED_TRACE (std::string ("release of the ") + names[f] + " envelope");
        EXPECT_GT (releaseStart[f], 0.001) << "the envelope followed the tone";
        ASSERT_GT (fallenAt[f], 0);
        EXPECT_NEAR (fallenAt[f] - releaseStartedAt, releaseSeconds * rate(), blockSize + 0.002 * releaseSeconds * rate());
    }
}

TEST_P (SameTimingAtEveryRate, BypassKeepsTheReportedLatencyWithoutAStep)
{
    // A low sine moves little from one sample to the next; a bypass that dropped the latency
    // would jump by the sine's change over the whole latency. An impulse rides on the sine
    // while the bypass is settled.
    for (const auto kind : { BypassKind::parameter, BypassKind::host, BypassKind::hostParameter })
    {
        SCOPED_TRACE (kind == BypassKind::host ? "host bypass" : kind == BypassKind::hostParameter ? "host bypass parameter" : "Bypass switch");
        auto processor = makeProcessor();
        const auto expectedLatency = testsupport::latencyAFreshProcessorReports (GetParam().factor, rate());

        const auto bypassFrom = samples (0.12) / blockSize * blockSize;
        const auto bypassUntil = samples (0.24) / blockSize * blockSize;
        const auto impulseAt = samples (0.2);
        auto buffer = makeSignal (2, samples (0.36), [&] (int, int i)
        {
            return 0.25f * (float) std::sin (6.283185307179586 * 50.0 * i / rate()) + (i == impulseAt ? 0.5f : 0.0f);
        });
        const auto input = buffer;

        run (*processor, buffer,
             [&] (int start) { return kind == BypassKind::host && start >= bypassFrom && start < bypassUntil; },
             [&] (int start)
             {
                 // "Bypass" off means the effect is bypassed.
                 if (kind == BypassKind::parameter && (start == bypassFrom || start == bypassUntil))
                     setParameter (processor->params.bypass, start == bypassFrom ? 0.0f : 1.0f);
                 if (kind == BypassKind::hostParameter && (start == bypassFrom || start == bypassUntil))
                     processor->getBypassParameter()->setValueNotifyingHost (start == bypassFrom ? 1.0f : 0.0f);
             });

        // While settled the output is the input, exactly as late as the host is told.
        EXPECT_EQ (processor->getLatencySamples(), expectedLatency);
        const auto quiet = samples (0.04);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = bypassUntil - quiet; i < bypassUntil; ++i)
                ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i - expectedLatency)) << "sample " << i;

        // Settled on either side, the output moves no more than the signal itself does; during
        // a fade it may move by that plus one step of the fade between the two signals.
        const auto steadyStep = juce::jmax (largestStep (buffer, bypassFrom - quiet, bypassFrom),
                                            largestStep (buffer, impulseAt + expectedLatency + 2, bypassUntil),
                                            largestStep (buffer, buffer.getNumSamples() - quiet, buffer.getNumSamples()));
        const auto fadeWindow = samples (0.03);

        for (const auto switchAt : { bypassFrom, bypassUntil })
        {
            const auto fadeStep = 2.0f * buffer.getMagnitude (switchAt - quiet, quiet + fadeWindow) / (0.02f * (float) rate());
            EXPECT_LE (largestStep (buffer, switchAt, switchAt + fadeWindow), 1.1f * steadyStep + fadeStep) << "switch at " << switchAt;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndFactors, SameTimingAtEveryRate, testing::ValuesIn (everyRateAndFactor()), rowName);
