// The plug-in instance: its life cycle, the processor's own changes on their way to the host,
// the work that only the main thread may do, the state, the ports and the latency.

#include "formats/clap/ClapPlugin.h"

#include "formats/clap/ClapStateStreams.h"
#include "formats/clap/ClapText.h"
#include "formats/clap/GuardedCall.h"
#include "formats/clap/ThreadMarks.h"

#include "core/LatencyChangeHold.h"
#include "core/SampleRates.h"
#include "core/StateLimits.h"
#include "core/StateFromElement.h"

#include <cmath>

namespace kestrin::clap
{
namespace
{
    /** The C calls of the plug-in record. Nothing may leave them as an exception. */
    struct PluginCalls
    {
        static bool init (const clap_plugin_t* p)
        {
            return guardedCall (false, [&] { return ClapPlugin::from (p).init(); });
        }

        static void destroy (const clap_plugin_t* p)
        {
            // The release that can throw runs under the guard; the deletion after it cannot.
            guardedCall ([&] { ClapPlugin::from (p).release(); });
            delete &ClapPlugin::from (p);
        }

        static bool activate (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames)
        {
            return guardedCall (false, [&] { return ClapPlugin::from (p).activate (rate, minFrames, maxFrames); });
        }

        static void deactivate (const clap_plugin_t* p)
        {
            guardedCall ([&] { ClapPlugin::from (p).deactivate(); });
        }

        static bool startProcessing (const clap_plugin_t* p)
        {
            return guardedCall (false, [&] { return ClapPlugin::from (p).startProcessing(); });
        }

        static void stopProcessing (const clap_plugin_t* p)
        {
            guardedCall ([&] { ClapPlugin::from (p).stopProcessing(); });
        }

        static void reset (const clap_plugin_t* p)
        {
            guardedCall ([&] { ClapPlugin::from (p).reset(); });
        }

        static clap_process_status process (const clap_plugin_t* p, const clap_process_t* block)
        {
            return guardedCall<clap_process_status> (CLAP_PROCESS_ERROR, [&] { return ClapPlugin::from (p).process (block); });
        }

        static const void* getExtension (const clap_plugin_t* p, const char* id)
        {
            return guardedCall<const void*> (nullptr, [&] { return ClapPlugin::from (p).getExtension (id); });
        }

        static void onMainThread (const clap_plugin_t* p)
        {
            guardedCall ([&] { ClapPlugin::from (p).onMainThread(); });
        }
    };
} // namespace

const clap_plugin_t* createPlugin (const clap_host_t* host)
{
    if (host == nullptr || ! clap_version_is_compatible (host->clap_version))
        return nullptr;

    return guardedCall<const clap_plugin_t*> (nullptr, [host] { return (new ClapPlugin (host))->getClapPlugin(); });
}

ClapPlugin::ClapPlugin (const clap_host_t* hostRecord)
    : host (hostRecord)
{
    plugin.desc = &pluginDescriptor();
    plugin.plugin_data = this;
    plugin.init = PluginCalls::init;
    plugin.destroy = PluginCalls::destroy;
    plugin.activate = PluginCalls::activate;
    plugin.deactivate = PluginCalls::deactivate;
    plugin.start_processing = PluginCalls::startProcessing;
    plugin.stop_processing = PluginCalls::stopProcessing;
    plugin.reset = PluginCalls::reset;
    plugin.process = PluginCalls::process;
    plugin.get_extension = PluginCalls::getExtension;
    plugin.on_main_thread = PluginCalls::onMainThread;
}

void ClapPlugin::release()
{
    // A host must deactivate (and close the editor) first; one that does not still gets a
    // clean release.
    editorFrame.reset();
    deactivate();
}

ClapPlugin::~ClapPlugin()
{
    // Done already when the host destroyed the plug-in; here for a release that threw half way.
    editorFrame.reset();
    deactivate();
    stopMessageLoop();

    if (processor != nullptr)
    {
        processor->removeListener (this);
        processor->setPlayHead (nullptr);
    }

    // The processor goes while JUCE is still initialised for it.
    parameterEvents.reset();
    parameters.reset();
    processor.reset();
    juceInitialiser.reset();
}

ClapPlugin& ClapPlugin::from (const clap_plugin_t* p) noexcept
{
    return *static_cast<ClapPlugin*> (p->plugin_data);
}

bool ClapPlugin::init()
{
    if (processor != nullptr)
        return true;

    host.queryExtensions();

    // The main thread becomes JUCE's message thread, where the processor and its editor live.
    juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    processor.reset (::createPluginFilter());
    if (processor == nullptr)
        return false;

    parameters = std::make_unique<ClapParameterList> (*processor);
    const auto numParameters = static_cast<int> (parameters->count());
    parameterEvents = std::make_unique<PluginParameterEvents> (numParameters);
    changedByHost = std::make_unique<std::atomic<bool>[]> ((size_t) numParameters);

    // A state to load must carry the element this processor writes.
    juce::MemoryBlock ownState;
    processor->getStateInformation (ownState);
    stateTag = stateTagOf (ownState);

    processor->addListener (this);
    startMessageLoop();
    return true;
}

bool ClapPlugin::activate (double newSampleRate, std::uint32_t, std::uint32_t maxFrames)
{
    // A rate the plug-in is not built for is refused, so the host can offer another.
    if (processor == nullptr || active || ! sampleRates::isSupportedSampleRate (newSampleRate))
        return false;

    const auto maximumBlock = static_cast<int> (maxFrames == 0 ? largestPreparedBlock
                                                               : juce::jmin (maxFrames, largestPreparedBlock));
    sampleRate = newSampleRate;
    monoBuffer.setSize (2, maximumBlock, false, true, false);

    {
        // The host asks for the latency once activated; a change made here is no news to it.
        const ScopedFlag preparing (activating);
        processor->setRateAndBufferSizeDetails (sampleRate, maximumBlock);
        processor->prepareToPlay (sampleRate, maximumBlock);
    }

    latencyNoticePending = false;
    active = true;
    // The latency stays as reported here until the host restarts us.
    holdLatencyChanges (true);
    return true;
}

void ClapPlugin::deactivate()
{
    if (! active.exchange (false))
        return;

    holdLatencyChanges (false);
    processor->releaseResources();
}

void ClapPlugin::holdLatencyChanges (bool shouldHold) noexcept
{
    if (auto* hold = dynamic_cast<LatencyChangeHold*> (processor.get()))
        hold->holdLatencyChanges (shouldHold);
}

bool ClapPlugin::isLatencyChangeWaiting() const noexcept
{
    const auto* hold = dynamic_cast<const LatencyChangeHold*> (processor.get());
    return hold != nullptr && hold->isLatencyChangeWaiting();
}

void ClapPlugin::reset()
{
    if (! active)
        return;

    const juce::ScopedLock lock (processor->getCallbackLock());
    processor->reset();
}

void ClapPlugin::onMainThread()
{
    doMainThreadWork();
}

//==============================================================================
bool ClapPlugin::ownChangesAreSuppressed() const noexcept
{
    return ThreadMarks::quietFor == this;
}

void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    if (ownChangesAreSuppressed())
        return;

    parameterEvents->valueChanged (index, newValue);
    requestParameterFlush();
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (ownChangesAreSuppressed())
        return;

    parameterEvents->gestureBegan (index);
    requestParameterFlush();
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (ownChangesAreSuppressed())
        return;

    parameterEvents->gestureEnded (index);
    requestParameterFlush();
}

void ClapPlugin::requestParameterFlush() noexcept
{
    // Inside process() or flush() the events go out at its end anyway; the flag keeps a knob
    // drag from asking the host again for every step before it has flushed.
    if (ThreadMarks::drainingFor == this || flushRequested.exchange (true))
        return;

    host.requestParameterFlush();
}

void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // Preparing is no change to the host: it asks for the latency once activated.
    if (activating)
        return;

    if (details.latencyChanged)
        latencyMoved();

    // A setting that moves the latency waits for the restart, where activate() applies it.
    if (active && isLatencyChangeWaiting())
        host.requestRestart();

    if (details.parameterInfoChanged)
        rescanPending.fetch_or (CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_INFO);

    // The oversampling factor is part of the state without being a parameter.
    if ((details.latencyChanged || details.nonParameterStateChanged) && ! loadingState)
        stateDirtyPending = true;

    runMainThreadWork();
}

void ClapPlugin::latencyMoved() noexcept
{
    // While active the latency may only change through a restart; the host then reads it anew.
    if (active)
        host.requestRestart();
    else
        latencyNoticePending = true;
}

void ClapPlugin::runMainThreadWork()
{
    const auto pending = latencyNoticePending.load() || stateDirtyPending.load() || rescanPending.load() != 0;
    if (! pending || loadingState)
        return; // a state load finishes its own work

    if (host.isMainThread())
        doMainThreadWork();
    else
        host.requestCallback();
}

void ClapPlugin::doMainThreadWork()
{
    if (latencyNoticePending.exchange (false))
    {
        if (active)
            host.requestRestart();
        else
            host.latencyChanged();
    }

    if (const auto flags = rescanPending.exchange (0))
        host.rescanParameters (flags);

    if (stateDirtyPending.exchange (false))
        host.markStateDirty();

    notifyListenersOfHostChanges();
}

void ClapPlugin::notifyListenersOfHostChanges()
{
    if (parameters == nullptr)
        return;

    // An open editor listens to the parameters; it hears the host's changes here, on the
    // main thread, and they are not sent back to the host.
    const ScopedThreadMark quiet (ThreadMarks::quietFor, this);
    for (int i = 0; i < static_cast<int> (parameters->count()); ++i)
    {
        if (! changedByHost[(size_t) i].exchange (false))
            continue;

        auto& parameter = parameters->parameterAt (i);
        parameter.sendValueChangedMessageToListeners (parameter.getValue());
    }
}

//==============================================================================
bool ClapPlugin::saveState (const clap_ostream_t* stream)
{
    if (processor == nullptr)
        return false;

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return writeWholeBlock (stream, state);
}

bool ClapPlugin::loadState (const clap_istream_t* stream)
{
    auto* loader = dynamic_cast<StateFromElement*> (processor.get());
    if (loader == nullptr)
        return false;

    // The stream may be as long as the largest state the processor takes, and no longer: that
    // is also more than the processor ever writes.
    const auto state = readWholeStream (stream, stateLimits::maxStateBlobBytes);
    if (! state.has_value())
        return false;

    // Read once: the element whose tag was looked at is the one loaded.
    const auto element = stateElementOf (*state, stateTag);
    if (element == nullptr)
        return false;

    {
        // The host gave this state: its values are not news to be sent back, nor is it dirty.
        const ScopedFlag loading (loadingState);
        const ScopedThreadMark quiet (ThreadMarks::quietFor, this);
        loader->setStateFromElement (*element);
    }

    stateDirtyPending = false;
    rescanPending.fetch_or (CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
    doMainThreadWork();
    return true;
}

//==============================================================================
std::uint32_t ClapPlugin::audioPortCount (bool isInput) const noexcept
{
    if (processor == nullptr)
        return 0;
    return processor->getBusCount (isInput) > 0 ? 1u : 0u;
}

bool ClapPlugin::audioPortInfo (std::uint32_t index, bool isInput, clap_audio_port_info_t* info) const
{
    if (info == nullptr || index >= audioPortCount (isInput))
        return false;

    const auto* bus = processor->getBus (isInput, 0);
    const auto channels = bus->getNumberOfChannels();

    *info = {};
    info->id = 0;
    copyText (bus->getName(), info->name, sizeof (info->name));
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = static_cast<std::uint32_t> (channels);
    info->port_type = channels == 1 ? CLAP_PORT_MONO : channels == 2 ? CLAP_PORT_STEREO : nullptr;
    // The input and the output port may share one buffer.
    info->in_place_pair = 0;
    return true;
}

std::uint32_t ClapPlugin::getLatency() const noexcept
{
    if (processor == nullptr)
        return 0;
    return static_cast<std::uint32_t> (juce::jmax (0, processor->getLatencySamples()));
}
} // namespace kestrin::clap
