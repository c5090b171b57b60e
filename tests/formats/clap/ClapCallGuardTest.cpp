// An exception thrown inside a host's call, here by a listener of the editor or of a parameter,
// ends at the call's guard: the host gets the answer of a failed call, and the plug-in goes on.

#include <gtest/gtest.h>

#include "support/InProcessClapPlugin.h"

#include <functional>
#include <stdexcept>

using testsupport::InProcessPlugin;

namespace
{
struct ThrowingComponentListener : juce::ComponentListener
{
    void componentMovedOrResized (juce::Component&, bool, bool) override { throw std::runtime_error ("moved"); }
    void componentVisibilityChanged (juce::Component&) override { throw std::runtime_error ("shown"); }
};

struct ThrowingParameterListener : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { throw std::runtime_error ("changed"); }
    void parameterGestureChanged (int, bool) override {}
};
} // namespace

TEST (ClapCallsUnderGuard, AnEditorThatThrowsFailsTheGuiCallAndNothingElse)
{
    InProcessPlugin instance;
    ASSERT_NE (instance.plugin->gui, nullptr);
    const auto& gui = *instance.plugin->gui;
    const auto* plugin = instance.plugin->get();

    ASSERT_TRUE (gui.create (plugin, CLAP_WINDOW_API_X11, false));
    auto* editor = instance.processor->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (editor->getParentComponent(), nullptr);

    ThrowingComponentListener thrower;
    editor->addComponentListener (&thrower);
    editor->getParentComponent()->addComponentListener (&thrower);

    const struct
    {
        const char* call;
        std::function<bool()> make;
    } calls[] = {
        { "set_scale", [&] { return gui.set_scale (plugin, 2.0); } },
        { "set_size", [&] { return gui.set_size (plugin, 1425, 1004); } },
        { "show", [&] { return gui.show (plugin); } },
        { "hide", [&] { return gui.hide (plugin); } },
    };

    for (const auto& c : calls)
    {
        SCOPED_TRACE (c.call);
        bool answer = true;
        EXPECT_NO_THROW (answer = c.make());
        EXPECT_FALSE (answer);
    }

    editor->removeComponentListener (&thrower);
    editor->getParentComponent()->removeComponentListener (&thrower);

    // The editor still answers, and goes when asked.
    std::uint32_t width = 0, height = 0;
    EXPECT_TRUE (gui.get_size (plugin, &width, &height));
    EXPECT_TRUE (gui.set_scale (plugin, 1.0));
    gui.destroy (plugin);
    EXPECT_EQ (instance.processor->getActiveEditor(), nullptr);
}

TEST (ClapCallsUnderGuard, AParameterListenerThatThrowsFailsTheMainThreadCall)
{
    InProcessPlugin instance;
    auto& wow = *instance.processor->params.wowFlutter;
    const auto id = instance.idOf (wow);
    ThrowingParameterListener thrower;
    wow.addListener (&thrower);

    // Inactive, a flush on the main thread passes the host's value on to the listeners at once.
    clap_test::InputEvents events;
    events.addParameterValue (0, id, 0.25);
    EXPECT_NO_THROW (instance.plugin->flush (&events, nullptr, false));

    // Active, the value comes with a block and reaches them on the main thread's next call.
    ASSERT_TRUE (instance.plugin->activate (48000.0, 1, 256));
    clap_test::InputEvents later;
    later.addParameterValue (0, id, 0.75);
    auto audio = clap_test::sineChannels (2, 256, 440.0, 48000.0);
    EXPECT_EQ (instance.plugin->process (&audio, audio, 0, 256, &later), CLAP_PROCESS_CONTINUE);
    EXPECT_NO_THROW (instance.plugin->get()->on_main_thread (instance.plugin->get()));

    wow.removeListener (&thrower);
    EXPECT_NEAR (instance.plugin->value (id), 0.75, 1.0e-6);
    instance.plugin->deactivate();
}

TEST (ClapCallsUnderGuard, AListenerThatThrowsDuringAStateLoadLeavesTheAudioRunning)
{
    InProcessPlugin instance;
    constexpr double sampleRate = 48000.0;
    constexpr std::uint32_t blockSize = 256;
    ASSERT_TRUE (instance.plugin->activate (sampleRate, 1, blockSize));
    const auto state = instance.plugin->saveState();

    // The load suspends processing and throws out of its parameter changes: the guard fails
    // the call, and the processor must not stay suspended.
    auto& wow = *instance.processor->params.wowFlutter;
    ThrowingParameterListener thrower;
    wow.addListener (&thrower);
    clap_test::StreamIn stream (state);
    bool loaded = true;
    EXPECT_NO_THROW (loaded = instance.plugin->loadState (stream));
    EXPECT_FALSE (loaded);
    wow.removeListener (&thrower);
    EXPECT_FALSE (instance.processor->isSuspended());

    // A quarter of a second of a tone comes out, not silence.
    auto audio = clap_test::sineChannels (2, 48 * blockSize, 440.0, sampleRate);
    for (std::uint32_t offset = 0; offset < 48 * blockSize; offset += blockSize)
        EXPECT_EQ (instance.plugin->process (&audio, audio, offset, blockSize), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (clap_test::allFinite (audio));
    EXPECT_GT (clap_test::peak (audio), 0.05);
    instance.plugin->deactivate();
}
