#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

#include "core/KestrinParameters.h"
#include "core/KestrinProcessor.h"
#include "core/LatencyChangeHold.h"
#include "dsp/Biquad.h"
#include "dsp/CarbonMicDrive.h"
#include "dsp/ConvolverEngine.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/Lfo.h"
#include "dsp/SimpleComp.h"
#include "dsp/ModulatedDelay.h"
#include "dsp/Playback.h"
#include "dsp/StateVariableFilter.h"
#include "dsp/SwitchFade.h"
#include "dsp/TapeStartStop.h"
#include "dsp/ValueSmoother.h"
#include "dsp/WireClicksGenerator.h"
#include "dsp/WireDropsEmulation.h"
#include "dsp/WireEcho.h"
#include "dsp/WireEngine.h"
#include "news/PluginNotifications.h"
#include "editor/KestrinLookAndFeel.h"
#include "editor/SharedData.h"

/** The product's processor: owns the sound-engine units, the 28 host parameters, the option
    flags, the oversamplers and the latency compensation. It only wires the units together;
    the sound lives in dsp/. */
class OndrelProcessor : public KestrinProcessor,
                        public LatencyChangeHold
{
public:
    OndrelProcessor();
    ~OndrelProcessor() override;

    //==============================================================================
    void prepareToPlay (double hostSampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    /** The host's own bypass: the same crossfade as "Bypass", keeping the reported latency. */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;
    void reset() override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    /** The host's own bypass, which a host shows as its bypass button. It has a name of its own:
        the product's "Bypass" switch means the opposite ("on" runs the effect). It is no product
        parameter, so the state element, the presets and the parameter table leave it out. */
    juce::AudioProcessorParameter* getBypassParameter() const override { return hostBypass.get(); }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    void setBypassed (bool shouldBeBypassed) override;

    /** Switches the oversampling of the wire path: 1, 2, 4, 8 or 16 (anything else is 1), and
        reports the new latency to the host. While the host is processing, the output fades out
        over 10 ms before the switch and back in after it. While the host holds latency changes
        the factor is only chosen (the state holds it) and the switch waits for prepareToPlay. */
    void setOversampling (int factor);

    void holdLatencyChanges (bool shouldHold) noexcept override { latencyChangesHeld = shouldHold; }
    bool isLatencyChangeWaiting() const noexcept override { return oversamplingFactor != runningOversamplingFactor; }

    /** The state element: every parameter's normalised value, the version, the oversampling
        factor and the echo-level-post flag. Built under the callback lock. */
    juce::XmlElement createStateXml();

    /** Applies a state element. Preset mode leaves "Bypass" and the locked parameters alone and
        resets the processor at the end. */
    void loadStateFromXml (const juce::XmlElement* element, bool presetMode);

    /** Loads a preset file in preset mode and remembers its path. A file that is not one of our
        presets (missing, empty, too large, without the marker, not XML, another root element)
        changes nothing, not even the remembered path; the result is then the error to show,
        and empty on success. */
    juce::String loadPresetFile (const juce::File& file);
    /** Returns an empty text on success, else the error to show. */
    juce::String savePresetFile (juce::File file);
    void loadInitPreset();
    void copyStateToClipboard();
    void pasteStateFromClipboard();

    bool saveGuiSettings();

    int getOversamplingFactor() const noexcept { return oversamplingFactor.load(); }

    /** Tests fix every random source of the sound with one seed: the LFOs of the wire, the
        echo, the drops and the stop delay, and the loop players' start positions. Each unit
        then draws what it would have drawn had the instance been made in that millisecond of
        the clock. The product keeps its clock seeds. */
    void setRandomSeed (juce::int64 seed) noexcept;
    /** The level meter's reading at the end of the last block, for the editor. */
    float getMeterLevel() const noexcept { return meterLevel.load (std::memory_order_relaxed); }

    //==============================================================================
    struct Parameters
    {
        kestrin::KestrinParameterFloat* wowFlutter = nullptr;
        kestrin::KestrinParameterFloat* drops = nullptr;
        kestrin::KestrinParameterFloat* clicks = nullptr;
        kestrin::KestrinParameterFloat* tiltEq = nullptr;
        kestrin::KestrinParameterFloat* hiss = nullptr;
        kestrin::KestrinParameterFloat* motor = nullptr;
        kestrin::KestrinParameterBool* noiseEnv = nullptr;
        kestrin::KestrinParameterBool* recStop = nullptr;
        kestrin::KestrinParameterFloat* recStopSpeed = nullptr;
        kestrin::KestrinParameterBool* softClip = nullptr;
        kestrin::KestrinParameterBool* echoBypass = nullptr;
        kestrin::KestrinParameterBool* echoSync = nullptr;
        kestrin::KestrinParameterFloat* echoTime = nullptr;
        kestrin::KestrinParameterFloat* echoFeedback = nullptr;
        kestrin::KestrinParameterFloat* echoLevel = nullptr;
        kestrin::KestrinParameterBool* echoWetOnly = nullptr;
        kestrin::KestrinParameterBool* speaker = nullptr;
        kestrin::KestrinParameterBool* mic = nullptr;
        kestrin::KestrinParameterFloat* input = nullptr;
        kestrin::KestrinParameterFloat* output = nullptr;
        kestrin::KestrinParameterFloat* mix = nullptr;
        kestrin::KestrinParameterBool* funk = nullptr;
        kestrin::KestrinParameterBool* bypass = nullptr;
        kestrin::KestrinParameterFloat* noiseEnvelopeAttack = nullptr;
        kestrin::KestrinParameterFloat* noiseEnvelopeRelease = nullptr;
        kestrin::KestrinParameterFloat* outputTrim = nullptr;
        kestrin::KestrinParameterBool* mono = nullptr;
        kestrin::KestrinParameterBool* routing = nullptr;
    };

    Parameters params;
    // The same 28 parameters, for the audio thread's once-per-block smoother update.
    std::vector<kestrin::SmoothedParameter*> smoothedParameters;
    std::atomic<bool> animationEnabled { true };

    WireEngine wireEngine;
    WireEcho echo;
    TapeStartStop tapeStartStop { 10000.0f };
    WireClicksGenerator clicks;
    WireDropsEmulation drops;
    ModulatedDelay stopDelay;
    std::array<Biquad, 3> tiltFilters;
    StateVariableFilter inputFilter;
    StateVariableFilter stopFilter;
    Lfo modulationLfo;
    chunkware_simple::SimpleComp compressor;
    kestrin::ConvolverEngine speakerResponse;
    kestrin::ConvolverEngine micResponse;
    kestrin::CarbonMicDrive micDrive;
    kestrin::Playback motorPlayer;
    kestrin::Playback musicPlayer;
    EnvelopeFollower meter;

    // Option flags: the editor's options menu changes them on the message thread; the audio
    // thread reads them at its next block. The two internal flags belong to the audio thread.
    std::atomic<bool> tapeStartEnabled { true };
    std::atomic<bool> tapeStopEnabled { true };
    std::atomic<bool> startStopOnOutput { false };
    bool clearPending = false;
    bool transportStopped = false;
    std::atomic<bool> clearOnHostPlayback { true };
    std::atomic<bool> clearOnHostReset { false };
    std::atomic<bool> doppler { true };
    std::atomic<bool> echoLevelPost { false };

    EnvelopeFollower noiseEnvelope;

    std::array<std::unique_ptr<HalfBandOversampler>, 4> oversamplers;
    // Sized at construction for the longest latency of the oversamplers.
    juce::AudioBuffer<float> latencyRing;
    int latencyMask = 0;
    int latencyWriteIndex = 0;
    ValueSmoother latencyDelay;
    // The chosen factor, which the state holds. Atomic because the editor's menu reads it
    // while a host thread may load a state.
    std::atomic<int> oversamplingFactor { 1 };
    // The factor the wire path runs at; it differs from the chosen one only while the host
    // holds latency changes.
    std::atomic<int> runningOversamplingFactor { 1 };
    std::atomic<bool> latencyChangesHeld { false };
    int oversamplerIndex = 0;
    bool oversamplingEnabled = false;
    SwitchFade switchFade;

    // "ondrl" names this product on the news server.
    kestrin::PluginNotifications notifications { "ondrl" };
    std::unique_ptr<kestrin::KestrinLookAndFeel> lookAndFeel;
    // Released first at destruction: the images go with the last processor of the process.
    std::shared_ptr<SharedData> sharedData;

private:
    std::atomic<float> meterLevel { 0.0f };
    // When the audio thread last finished a block (0: not since the last prepare).
    std::atomic<juce::uint32> lastBlockEndMs { 0 };

    bool isStateElement (const juce::XmlElement& element) const;
    void createParameters();
    void loadGuiSettings();
    void applyFixedDspSetup();
    void makeLatencyRing();
    void fadeOutWhileProcessing();

    void prepareParameterSmoothers();
    void prepareUnits();
    void renderImpulseResponsesIfNeeded (bool hostGaveValidFormat);
    void ensureWorkBuffers (int numSamples);
    void clearBuffers();
    void updatePlayHead();
    void updateParameters();
    void updateEchoLoopTime (double bpm) noexcept;
    void mapClicks (WireClicksGenerator& generator, float clicksValue, float recStop) noexcept;
    void mapWireEngine (WireEngine& engine) noexcept;
    static float noiseGainFor (float knob) noexcept;
    void prepareNoiseEnvelopes() noexcept;
    double wirePathRate() const noexcept { return runningOversamplingFactor * sampleRate; }
    void applyOversampling();
    void processHostBuffer (juce::AudioBuffer<float>& buffer, bool hostBypassOn);
    void applyBypassSwitches();
    void processHostBlock (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs);
    void processChain (juce::AudioBuffer<float>& buffer, int numSamples);
    void applyAmplitudeModulation (float* left, float* right, int numSamples) noexcept;
    void processOversampledWirePath (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void processWirePath (float* left, float* right, int numSamples) noexcept;
    static void sumToMono (float* left, float* right, int numSamples) noexcept;
    void mixWithDryCopy (float* left, float* right, int numSamples) noexcept;
    static void softClip (float* left, float* right, int numSamples) noexcept;
    void processTapeStartStop (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void addMotorNoise (float* left, float* right, int numSamples) noexcept;
    void delayDryCopy (int numSamples, float latencyInSamples) noexcept;
    void alignDryCopyWithLatency (int numSamples) noexcept;
    void passBypassedInput (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    bool hostBypassed = false; // audio thread only: whether the host's last call was its bypass
    const std::unique_ptr<juce::AudioParameterBool> hostBypass =
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "HostBypass", 1 }, "Host Bypass", false);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrelProcessor)
};
