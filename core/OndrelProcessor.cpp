#include "core/OndrelProcessor.h"

#include "core/InitPreset.h"
#include "core/ParameterTexts.h"
#include "editor/KestrinLookAndFeel.h"
#include "editor/OndrelEditor.h"
#include "editor/SharedData.h"
#include "news/PluginNotifications.h"

#include "OndrelAudioData.h"

namespace
{
std::unique_ptr<HalfBandOversampler> makeOversampler (size_t stages)
{
    return std::make_unique<HalfBandOversampler> (static_cast<int> (stages));
}
} // namespace

OndrelProcessor::OndrelProcessor()
    : KestrinProcessor (BusesProperties()
                            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                            .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      // "ondrl" names this product on the news server.
      notifications (std::make_unique<kestrin::PluginNotifications> ("ondrl"))
{
    sharedData = SharedData::getInstance();
    // A fresh instance applies the echo level before the feedback tap until a state says otherwise.
    setEchoLevelPost (false);

    setPresetName (initpreset::presetText);
    setBypassed (false);
    loadGuiSettings();
    // With the saved brightness and contrast known, the editor's images can be decoded while
    // the host goes on setting the instance up, ready before it opens the editor.
    sharedData->decodeInBackground();

    // The players decode their loops on their own threads, the first time they are heard.
    motorPlayer.loadFromMemory (OndrelAudioData::motor_loop_flac, (size_t) OndrelAudioData::motor_loop_flacSize, kestrin::Playback::flacFile);
    motorPlayer.looping = true;
    musicPlayer.loadFromMemory (OndrelAudioData::music_loop_ogg, (size_t) OndrelAudioData::music_loop_oggSize, kestrin::Playback::oggVorbisFile);
    musicPlayer.looping = true;

    const double tiltFrequencies[] = { 1500.0, 300.0, 250.0 };
    for (size_t i = 0; i < tiltFilters.size(); ++i)
    {
        tiltFilters[i].setType (Biquad::peak);
        tiltFilters[i].updateCoefficients();
        tiltFilters[i].setFrequency (tiltFrequencies[i]);
    }

    lookAndFeel = std::make_unique<kestrin::KestrinLookAndFeel> (getName());

    applyFixedDspSetup();
    createParameters();
    loadInitPreset();

    // About half of the instances check the news, which spreads the load on the news server.
    if (random.nextBool())
        notifications->checkAndStart();
}

OndrelProcessor::~OndrelProcessor() = default;

void OndrelProcessor::applyFixedDspSetup()
{
    inputFilter.setType (StateVariableFilter::lowPass);
    inputFilter.setCutoff (20000.0f);
    stopFilter.setType (StateVariableFilter::highPass);
    stopFilter.setCutoff (50.0f);
    stopFilter.setSmoothingTime (0.2f);
    modulationLfo.setRate (27.3f);
    modulationLfo.level.setTarget (0.4f);
    micDrive.drive.setTarget (kestrin::CarbonMicDrive::driveWhenOn);
    micDrive.inputDrive.setTarget (0.1f);

    for (size_t slot = 0; slot < oversamplers.size(); ++slot)
        oversamplers[slot] = makeOversampler (slot + 1);

    makeLatencyRing();
}

void OndrelProcessor::makeLatencyRing()
{
    // The dry copy waits for the wet path: the longest oversampler latency and the few samples
    // the wire path's filters may add to it (its glide runs between two such delays). The
    // headroom holds them with plenty to spare.
    float longestLatency = 0.0f;
    for (const auto& oversampler : oversamplers)
        longestLatency = std::max (longestLatency, oversampler->getLatencyInSamples());

    constexpr int filterHeadroom = 16;
    const auto length = juce::nextPowerOfTwo (static_cast<int> (std::ceil (longestLatency)) + filterHeadroom);
    latencyRing.setSize (2, length);
    latencyRing.clear();
    latencyMask = length - 1;
    latencyWriteIndex = latencyMask;
}

void OndrelProcessor::createParameters()
{
    using kestrin::KestrinParameterBool;
    using kestrin::KestrinParameterFloat;

    // Every change only raises the flag; the audio thread maps all parameters at its next block.
    const kestrin::ParameterChangedCallback onChange = [this] (const juce::String&, float)
    {
        parametersChanged.exchange (true);
    };

    const juce::StringArray offOn { "off", "on" };
    const juce::NormalisableRange<float> unitRange { 0.0f, 1.0f };

    auto addToProcessor = [this] (auto* parameter)
    {
        addParameter (parameter);
        smoothedParameters.push_back (parameter);
        return parameter;
    };
    auto percent = [&] (const char* name, float defaultValue)
    {
        return addToProcessor (new KestrinParameterFloat ({ name, 1 }, defaultValue, onChange, kestrin::percent, { 0.0f, 1.0f }));
    };
    auto gain = [&] (const char* name, int displayType, float minimum, float maximum)
    {
        return addToProcessor (new KestrinParameterFloat ({ name, 1 }, 0.5f, onChange, displayType, { minimum, maximum }));
    };
    auto withTexts = [&] (const char* name, float defaultValue, KestrinParameterFloat::ValueToText toText, KestrinParameterFloat::TextToValue fromText)
    {
        return addToProcessor (new KestrinParameterFloat ({ name, 1 }, defaultValue, unitRange, std::move (toText), std::move (fromText), onChange));
    };
    auto toggle = [&] (const char* name, bool defaultState, const juce::StringArray& labels)
    {
        return addToProcessor (new KestrinParameterBool ({ name, 1 }, defaultState, onChange, labels));
    };

    params.wowFlutter = percent ("Wow Flutter", 0.5f);
    params.drops = percent ("Drops", 0.5f);
    params.clicks = percent ("Clicks", 0.5f);
    params.tiltEq = percent ("TiltEQ", 0.5f);
    params.hiss = percent ("Hiss", 0.5f);
    params.motor = percent ("Motor", 0.5f);
    params.noiseEnv = toggle ("Noise Env", false, offOn);
    params.recStop = toggle ("RecStop", false, { "Rec", "Stop" });
    params.recStopSpeed = withTexts ("RecStop Speed", 0.5f,
                                     [] (float, float v, int) { return parameterTexts::recStopSpeedText (v); },
                                     parameterTexts::recStopSpeedFromText);
    params.mono = toggle ("Mono", false, { "Stereo", "Mono (L+R)" });
    params.softClip = toggle ("Soft Clip", false, offOn);
    params.echoBypass = toggle ("Echo Bypass", false, offOn);
    params.echoSync = toggle ("Echo Sync", false, offOn);

    // The echo time reads as a note division while "Echo Sync" is on, else as a time.
    auto* echoSync = params.echoSync;
    params.echoTime = withTexts ("Echo Time", 0.25f,
                                 [echoSync] (float, float v, int) { return parameterTexts::echoTimeText (v, echoSync->isOn()); },
                                 [echoSync] (const juce::String& text) { return parameterTexts::echoTimeFromText (text, echoSync->isOn()); });
    params.echoFeedback = percent ("Echo Feedback", 0.25f);
    params.echoLevel = gain ("Echo Level", kestrin::gainWithSilence, 0.0f, 2.0f);
    params.echoWetOnly = toggle ("Echo Wet Only", false, offOn);
    params.speaker = toggle ("Speaker", false, offOn);
    params.mic = toggle ("Mic", false, offOn);
    params.input = gain ("Input", kestrin::gainWithSilence, 0.0f, 4.0f);
    params.output = gain ("Output", kestrin::gainWithSilence, 0.0f, 4.0f);
    params.mix = percent ("Mix", 1.0f);
    params.funk = toggle ("DA61 Funk", false, offOn);
    params.bypass = toggle ("Bypass", true, offOn);
    params.noiseEnvelopeAttack = withTexts ("Noise Envelope Attack", 0.025f,
                                            [] (float, float v, int) { return parameterTexts::noiseAttackText (v); },
                                            parameterTexts::noiseAttackFromText);
    params.noiseEnvelopeRelease = withTexts ("Noise Envelope Release", 0.1f,
                                             [] (float, float v, int) { return parameterTexts::noiseReleaseText (v); },
                                             parameterTexts::noiseReleaseFromText);
    params.outputTrim = gain ("Output Trim", kestrin::logGain, 0.063096f, 15.848932f);
    params.routing = toggle ("Routing", false, { "Clean", "Dirty" });
}

void OndrelProcessor::setRandomSeed (juce::int64 seed) noexcept
{
    wireEngine.setRandomSeed (seed);
    echo.setRandomSeed (seed);
    drops.setRandomSeed (seed);
    stopDelay.wander.setSeed (seed);
    modulationLfo.setSeed (seed);
    motorPlayer.setSeed (seed);
    musicPlayer.setSeed (seed);
}

juce::AudioProcessorEditor* OndrelProcessor::createEditor()
{
    return new OndrelEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OndrelProcessor();
}
