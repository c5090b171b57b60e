/*
 * Checks the processor's public surface: the 28 parameters in their fixed order with their names,
 * IDs, defaults and default texts, that every kind of parameter change sets the parametersChanged
 * flag, which input and output bus pairs are accepted, and that the single program ignores
 * selection and renaming.
 */
#include <gtest/gtest.h>

#include "core/OndrelProcessor.h"

TEST (OndrelParameters, TableOrderIdsDefaultsAndTexts)
{
    OndrelProcessor processor;
    const auto& parameters = processor.getParameters();
    // Index order is part of the contract: the rows below are compared by position, so inserting
    // or moving a parameter fails every row after it.
    ASSERT_EQ (parameters.size(), 28);

    struct Row { const char* name; float normalisedDefault; const char* text; };
    const Row rows[] = {
        { "Wow Flutter", 0.5f, "50%" },   { "Drops", 0.5f, "50%" },   { "Clicks", 0.5f, "50%" },
        { "TiltEQ", 0.5f, "50%" },        { "Hiss", 0.5f, "50%" },    { "Motor", 0.5f, "50%" },
        { "Noise Env", 0.0f, "off" },     { "RecStop", 0.0f, "Rec" }, { "RecStop Speed", 0.5f, "2.50sec" },
        { "Mono", 0.0f, "Stereo" },       { "Soft Clip", 0.0f, "off" }, { "Echo Bypass", 0.0f, "off" },
        { "Echo Sync", 0.0f, "off" },     { "Echo Time", 0.25f, "250ms" }, { "Echo Feedback", 0.25f, "25%" },
        { "Echo Level", 0.5f, "0.0 dB" }, { "Echo Wet Only", 0.0f, "off" }, { "Speaker", 0.0f, "off" },
        { "Mic", 0.0f, "off" },           { "Input", 0.5f, "0.0 dB" }, { "Output", 0.5f, "0.0 dB" },
        { "Mix", 1.0f, "100%" },          { "DA61 Funk", 0.0f, "off" }, { "Bypass", 1.0f, "on" },
        { "Noise Envelope Attack", 0.025f, "0.63ms" }, { "Noise Envelope Release", 0.1f, "100ms" },
        { "Output Trim", 0.5f, "0.0 dB" }, { "Routing", 0.0f, "Clean" },
    };

    for (int i = 0; i < 28; ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (rows[i].name);
        EXPECT_EQ (parameter->getName (100), rows[i].name);
        // IDs are the display names with the spaces removed, e.g. "Noise Env" gives "NoiseEnv".
        EXPECT_EQ (parameter->getParameterID(), juce::String (rows[i].name).removeCharacters (" "));
        EXPECT_NEAR (parameter->getDefaultValue(), rows[i].normalisedDefault, 1.0e-6f);
        // A fresh processor sits at its defaults, so the current value and its text must match the
        // row too.
        EXPECT_NEAR (parameter->getValue(), rows[i].normalisedDefault, 1.0e-6f);
        EXPECT_EQ (parameter->getCurrentValueAsText(), rows[i].text);
    }

    // With Echo Sync on, the untouched Echo Time at its 0.25 default reads as "1/8" instead of
    // "250ms".
    processor.params.echoSync->setValue (1.0f);
    EXPECT_EQ (processor.params.echoTime->getCurrentValueAsText(), "1/8");
}

TEST (OndrelParameters, EveryChangeRaisesTheFlag)
{
    // Host automation sets a value directly, the editor through the host; either way the next
    // block maps the change.
    OndrelProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 28);

    for (auto* parameter : parameters)
    {
        SCOPED_TRACE (parameter->getName (100));
        // Picks a target that surely differs from the current value: below 0.5 goes to 1,
        // otherwise to 0; the second call goes back the other way, so both calls are real changes.
        const auto changed = parameter->getValue() < 0.5f ? 1.0f : 0.0f;

        // Cleared before each call so that a flag left over from the previous change cannot pass
        // the check.
        processor.parametersChanged = false;
        parameter->setValue (changed);
        EXPECT_TRUE (processor.parametersChanged.load()) << "automation";

        processor.parametersChanged = false;
        parameter->setValueNotifyingHost (1.0f - changed);
        EXPECT_TRUE (processor.parametersChanged.load()) << "the editor";
    }
}

TEST (OndrelProcessor, BusLayouts)
{
    OndrelProcessor processor;
    using Set = juce::AudioChannelSet;
    struct Case { Set input; Set output; bool supported; };
    // Mono may widen to stereo, but stereo may not fold to mono, and neither a disabled input nor
    // 5.1 is taken.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },      { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },  { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false }, { Set::create5point1(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    // A layout with an output bus and no input bus at all is refused as well.
    juce::AudioProcessor::BusesLayout noInputBus;
    noInputBus.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noInputBus));
}

TEST (OndrelProcessor, OneNamedProgramThatNothingChanges)
{
    OndrelProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // Program 3 does not exist and the rename is ignored: the current program stays 0 and keeps
    // the name "Default".
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "x");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Hosts list it and validators require a name; nothing stores it.
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getName(), "Ondrel");
}
