// The CLAP layer in-process, driven by the test host: what the processor's own changes (an
// editor's gestures, a preset) send to the host, what they do not (the host's own changes, a
// state the host loads), and how the events survive a full host list or a full queue.

#include <gtest/gtest.h>

#include "support/InProcessClapPlugin.h"

#include <memory>

using clap_test::InputEvents;
using clap_test::OutputEvents;
using testsupport::InProcessPlugin;

namespace
{
/** As an editor turns a knob: gesture, values, end of gesture, on the message thread. */
void turn (juce::AudioProcessorParameter& parameter, std::initializer_list<float> values)
{
    parameter.beginChangeGesture();
    for (const auto value : values)
        parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

struct ExpectedEvent
{
    std::uint16_t type;
    clap_id id;
    double value = 0.0;
};

void expectEvents (const std::vector<OutputEvents::Event>& received, const std::vector<ExpectedEvent>& expected)
{
    ASSERT_EQ (received.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("event " + std::to_string (i));
        EXPECT_EQ (received[i].type, expected[i].type);
        EXPECT_EQ (received[i].parameterId, expected[i].id);
        EXPECT_EQ (received[i].time, 0u);
        if (expected[i].type == CLAP_EVENT_PARAM_VALUE)
        {
            EXPECT_NEAR (received[i].value, expected[i].value, 1.0e-6);
        }
    }
}

struct ListenerRecord : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override
    {
        values.push_back (newValue);
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    void parameterGestureChanged (int, bool) override {}

    std::vector<float> values;
    bool onMessageThread = false;
};
} // namespace

TEST (ClapPluginEvents, EditorGesturesReachTheHostThroughAFlushWhileInactive)
{
    InProcessPlugin instance;
    ASSERT_NE (instance.processor, nullptr);
    auto& echoTime = *instance.processor->params.echoTime;
    auto& mono = *instance.processor->params.mono;
    const auto echoTimeId = instance.idOf (echoTime);

    turn (echoTime, { 0.4f, 0.45f });
    turn (mono, { 1.0f });
    // One request until the host has flushed, however many steps the knob takes.
    EXPECT_EQ (instance.host.flushRequests, 1);

    OutputEvents out;
    instance.plugin->flush (nullptr, &out, false);
    expectEvents (out.received, {
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, echoTimeId },
        { CLAP_EVENT_PARAM_VALUE, echoTimeId, 0.4 },
        { CLAP_EVENT_PARAM_VALUE, echoTimeId, 0.45 },
        { CLAP_EVENT_PARAM_GESTURE_END, echoTimeId },
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, instance.idOf (mono) },
        { CLAP_EVENT_PARAM_VALUE, instance.idOf (mono), 1.0 },
        { CLAP_EVENT_PARAM_GESTURE_END, instance.idOf (mono) },
    });

    OutputEvents nothingMore;
    instance.plugin->flush (nullptr, &nothingMore, false);
    EXPECT_TRUE (nothingMore.received.empty());

    turn (echoTime, { 0.1f });
    EXPECT_EQ (instance.host.flushRequests, 2);
}

TEST (ClapPluginEvents, EditorGesturesReachTheHostFromProcessWhileActive)
{
    InProcessPlugin instance;
    ASSERT_TRUE (instance.plugin->activate (48000.0, 1, 256));
    auto& drops = *instance.processor->params.drops;

    turn (drops, { 0.7f });

    auto audio = clap_test::sineChannels (2, 256, 440.0, 48000.0);
    OutputEvents out;
    ASSERT_EQ (instance.plugin->process (&audio, audio, 0, 256, nullptr, &out), CLAP_PROCESS_CONTINUE);
    expectEvents (out.received, {
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, instance.idOf (drops) },
        { CLAP_EVENT_PARAM_VALUE, instance.idOf (drops), 0.7 },
        { CLAP_EVENT_PARAM_GESTURE_END, instance.idOf (drops) },
    });
}

TEST (ClapPluginEvents, TheHostsOwnChangesAndStatesAreNotSentBack)
{
    InProcessPlugin instance;
    auto& hiss = *instance.processor->params.hiss;
    const auto hissId = instance.idOf (hiss);
    ListenerRecord listener;
    hiss.addListener (&listener);

    // Inactive: the flush comes on the main thread, and an open editor hears the change at once.
    InputEvents change;
    change.addParameterValue (0, hissId, 0.3);
    OutputEvents out;
    instance.plugin->flush (&change, &out, false);
    EXPECT_TRUE (out.received.empty());
    EXPECT_FLOAT_EQ (hiss.getValue(), 0.3f);
    ASSERT_EQ (listener.values.size(), 1u);
    EXPECT_TRUE (listener.onMessageThread);

    // Active: the audio thread only sets the value; no listener runs there.
    ASSERT_TRUE (instance.plugin->activate (48000.0, 1, 128));
    InputEvents automation;
    automation.addParameterValue (64, hissId, 0.9);
    auto audio = clap_test::sineChannels (2, 128, 440.0, 48000.0);
    ASSERT_EQ (instance.plugin->process (&audio, audio, 0, 128, &automation, &out), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (out.received.empty());
    EXPECT_FLOAT_EQ (hiss.getValue(), 0.9f);
    EXPECT_EQ (listener.values.size(), 1u);

    // The host's timer, on the main thread, brings it to the editor.
    instance.host.runTimers (instance.plugin->get());
    ASSERT_EQ (listener.values.size(), 2u);
    EXPECT_FLOAT_EQ (listener.values.back(), 0.9f);
    EXPECT_TRUE (listener.onMessageThread);
    instance.plugin->deactivate();

    // A state the host loads is its own news.
    const auto state = instance.plugin->saveState();
    turn (hiss, { 0.1f });
    instance.plugin->flush (nullptr, nullptr, false);
    const auto requestsBefore = instance.host.flushRequests.load();
    clap_test::StreamIn stream (state);
    ASSERT_TRUE (instance.plugin->loadState (stream));
    instance.plugin->flush (nullptr, &out, false);
    EXPECT_TRUE (out.received.empty());
    EXPECT_EQ (instance.host.flushRequests, requestsBefore);
    EXPECT_FLOAT_EQ (hiss.getValue(), 0.9f);

    hiss.removeListener (&listener);
}

TEST (ClapPluginEvents, AFullHostListGetsTheRestLaterInOrder)
{
    InProcessPlugin instance;
    auto& mix = *instance.processor->params.mix;
    const auto mixId = instance.idOf (mix);
    turn (mix, { 0.2f, 0.3f });

    std::vector<OutputEvents::Event> all;
    for (int flush = 0; flush < 6; ++flush)
    {
        OutputEvents oneAtATime;
        oneAtATime.capacity = 1;
        instance.plugin->flush (nullptr, &oneAtATime, false);
        all.insert (all.end(), oneAtATime.received.begin(), oneAtATime.received.end());
    }

    expectEvents (all, {
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, mixId },
        { CLAP_EVENT_PARAM_VALUE, mixId, 0.2 },
        { CLAP_EVENT_PARAM_VALUE, mixId, 0.3 },
        { CLAP_EVENT_PARAM_GESTURE_END, mixId },
    });
}

TEST (ClapPluginEvents, AQueueThatOverflowsStillEndsOnTheLatestValueAndClosesTheGesture)
{
    InProcessPlugin instance;
    auto& motor = *instance.processor->params.motor;
    const auto motorId = instance.idOf (motor);

    // A long drag while the host drains nothing: far more steps than the queue holds.
    motor.beginChangeGesture();
    for (int step = 0; step < 3000; ++step)
        motor.setValueNotifyingHost (static_cast<float> (step) / 3000.0f);
    motor.setValueNotifyingHost (0.625f);
    motor.endChangeGesture();

    OutputEvents out;
    instance.plugin->flush (nullptr, &out, false);
    ASSERT_GE (out.received.size(), 3u);
    EXPECT_LE (out.received.size(), 1026u);

    EXPECT_EQ (out.received.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    const auto& lastValue = out.received[out.received.size() - 2];
    EXPECT_EQ (lastValue.type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ (lastValue.parameterId, motorId);
    EXPECT_DOUBLE_EQ (lastValue.value, 0.625);
    EXPECT_EQ (out.received.back().type, CLAP_EVENT_PARAM_GESTURE_END);

    // The queue works normally again.
    OutputEvents next;
    turn (motor, { 0.5f });
    instance.plugin->flush (nullptr, &next, false);
    EXPECT_EQ (next.received.size(), 3u);
}
