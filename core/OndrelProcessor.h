#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <complex>
#include <memory>

#include "core/InternalBlock.h"
#include "core/KestrinParameters.h"
#include "core/KestrinProcessor.h"
#include "core/LatencyChangeHold.h"
#include "core/StateFromElement.h"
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

namespace kestrin
{
class KestrinLookAndFeel;
class PluginNotifications;
} // namespace kestrin
class SharedData;

/** The product's processor: owns the sound-engine units, the 28 host parameters, the option
    flags, the oversamplers and the latency compensation. It only wires the units together;
    the sound lives in dsp/.

    The editor, the format layers and the tests see the parameters and a few named calls; the
    units and everything the audio thread keeps to itself stay inside. */
class OndrelProcessor : public KestrinProcessor,
                        public LatencyChangeHold,
                        public StateFromElement
{
public:
    OndrelProcessor();
    ~OndrelProcessor() override;

    //==============================================================================
    /** The longest stretch the processor runs at once (see core/InternalBlock.h). */
    static constexpr int largestInternalBlock = internalBlock::largestSamples;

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
    void setStateFromElement (const juce::XmlElement& element) override;

    //==============================================================================
    void setBypassed (bool shouldBeBypassed) override;

    /** Switches the oversampling of the wire path: 1, 2, 4, 8 or 16 (anything else is 1), and
        reports the new latency to the host. While the host is processing, the output fades out
        over 10 ms before the switch and back in after it. While the host holds latency changes,
        or the processor passes its input through (a rate it is not built for, or a preparation
        that could not get its memory), the factor is only chosen (the state holds it) and the
        switch waits for prepareToPlay. */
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
    /** The tape's movement (a TapeStartStop::State) and its lost speed, 0 running to 1 at
        standstill, as the audio thread left them at the end of its last block. */
    int getTapeState() const noexcept { return tapeStartStop.getState(); }
    float getTapeSlowdown() const noexcept { return tapeStartStop.getSlowdown(); }

    //==============================================================================
    // The option flags. The options menu, the settings and the state set them on the message
    // thread (or the host's state thread); the audio thread sees a change at its next block.
    // Each flag has one home: the tape unit's and the echo's switches are the units' own.

    /** "Rec" runs the tape-start movement; off, the tape is at speed at once. */
    void setTapeStartEnabled (bool enabled) noexcept { tapeStartStop.startEnabled = enabled; }
    bool isTapeStartEnabled() const noexcept { return tapeStartStop.startEnabled; }
    /** "Stop" runs the tape-stop movement; off, the tape falls silent at once. */
    void setTapeStopEnabled (bool enabled) noexcept { tapeStartStop.stopEnabled = enabled; }
    bool isTapeStopEnabled() const noexcept { return tapeStartStop.stopEnabled; }
    /** The tape start/stop acts on the whole output, dry part included, instead of the wet path. */
    void setStartStopOnOutput (bool onOutput) noexcept { startStopOnOutput = onOutput; }
    bool isStartStopOnOutput() const noexcept { return startStopOnOutput; }
    /** The delays are emptied when the host's transport starts after a stop. */
    void setClearOnHostPlayback (bool shouldClear) noexcept { clearOnHostPlayback = shouldClear; }
    bool isClearOnHostPlayback() const noexcept { return clearOnHostPlayback; }
    /** The delays are emptied when the host resets the processor. */
    void setClearOnHostReset (bool shouldClear) noexcept { clearOnHostReset = shouldClear; }
    bool isClearOnHostReset() const noexcept { return clearOnHostReset; }
    /** Switching the echo on grows its delay from zero instead of jumping to the loop time. */
    void setDoppler (bool on) noexcept { echo.doppler = on; }
    bool isDopplerOn() const noexcept { return echo.doppler; }
    /** The echo level applies after the feedback tap, so it leaves the repeats' decay alone.
        Not a preference: the state carries it. */
    void setEchoLevelPost (bool post) noexcept { echo.levelPost = post; }
    bool isEchoLevelPost() const noexcept { return echo.levelPost; }
    /** The editor's reels turn. */
    void setAnimationEnabled (bool enabled) noexcept { animationEnabled = enabled; }
    bool isAnimationEnabled() const noexcept { return animationEnabled; }

    //==============================================================================
    // What the processor keeps for its editors: the news, the look-and-feel that draws the
    // editor and its menus, and the share of the process-wide editor images.
    kestrin::PluginNotifications& getNotifications() noexcept { return *notifications; }
    kestrin::KestrinLookAndFeel& getLookAndFeel() noexcept { return *lookAndFeel; }
    const std::shared_ptr<SharedData>& getSharedData() const noexcept { return sharedData; }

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

private:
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

    // The option flags that no unit holds; the tape start/stop switches, the Doppler and the
    // echo level's place are the units' own. The two plain flags belong to the audio thread.
    std::atomic<bool> startStopOnOutput { false };
    bool clearPending = false;
    bool transportStopped = false;
    std::atomic<bool> clearOnHostPlayback { true };
    std::atomic<bool> clearOnHostReset { false };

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
    // How late the wet path comes out at the running factor, in whole host samples: what the
    // host is told, and what the dry copy and both bypasses wait.
    int wetPathLatency = 0;
    // The top cut's cutoff while the "Input" knob is in its lower half, where it leaves the band
    // open.
    static constexpr float openInputCutoffHz = 22000.0f;
    // Set while the units are not ready for the host's format: a rate the plug-in is not built
    // for, or a preparation that could not get its memory. Blocks then pass the input through
    // untouched. Atomic because the menu's oversampling switch reads it.
    std::atomic<bool> passingThrough { false };
    SwitchFade switchFade;

    // Made in the constructor; declared in this order so that at destruction the share of the
    // images goes first (the images go with the last processor of the process), then the
    // look-and-feel, then the news thread, which is waited for.
    std::unique_ptr<kestrin::PluginNotifications> notifications;
    std::unique_ptr<kestrin::KestrinLookAndFeel> lookAndFeel;
    std::shared_ptr<SharedData> sharedData;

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
    bool prepareForFormat (double hostSampleRate, int maximumBlockSize) noexcept;
    void passInputThrough();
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
    /** False when the wire path could not be set up; the processor then passes its input
        through until the next prepare. */
    bool applyOversampling();
    bool prepareWirePath();
    int findWetPathLatency() const noexcept;
    std::complex<double> wirePathFilterResponse (double rate, double hz) const noexcept;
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

    // The tests read the noise envelopes' levels, which no part of the product needs.
    friend struct OndrelProcessorProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OndrelProcessor)
};
