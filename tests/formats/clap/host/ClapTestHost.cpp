/*
 * Implements the test host. ClapModule loads a plug-in library and initialises its entry.
 * ClapTestHost answers the plug-in's host calls through static callbacks that find the object via
 * host_data. HostedPlugin drives one plug-in instance and sends audio-thread calls through
 * AudioThread, whose worker runs each job while the caller blocks. InputEvents, OutputEvents,
 * StreamOut and StreamIn put CLAP callback tables over C++ storage, with each table's ctx pointing
 * back at its object. Every host callback records what was asked and files a violation for a
 * wrong-thread or wrong-state call; tests read the counters and violations() afterwards.
 */
#include "ClapTestHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>

namespace clap_test
{
//==============================================================================
ClapModule::ClapModule (const std::string& path)
{
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than mid-test.
    // RTLD_LOCAL keeps the module's symbols out of the global namespace.
    handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const auto* reason = dlerror();
        loadError = reason != nullptr ? reason : "dlopen failed";
        return;
    }

    auto* symbol = static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry"));
    if (symbol == nullptr)
    {
        loadError = "no clap_entry";
        return;
    }

    // The version check comes first, so init is never called on an incompatible entry. On any
    // failure entry stays null, and that null is what isLoaded and the destructor test.
    if (! clap_version_is_compatible (symbol->clap_version) || ! symbol->init (path.c_str()))
    {
        loadError = "clap_entry.init refused";
        return;
    }

    entry = symbol;
}

ClapModule::~ClapModule()
{
    // deinit runs only when init succeeded, and the library is closed after it, so the entry's
    // code is still mapped while deinit runs.
    if (entry != nullptr)
        entry->deinit();
    if (handle != nullptr)
        dlclose (handle);
}

const clap_plugin_factory_t* ClapModule::factory() const noexcept
{
    // Null when the module failed to load. Otherwise the result is whatever the entry returns for
    // the plug-in factory id, which may itself be null.
    if (entry == nullptr)
        return nullptr;
    return static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
}

//==============================================================================
AudioThread::AudioThread()
    : worker ([this] { loop(); })
{
}

AudioThread::~AudioThread()
{
    {
        // quit is set under the mutex, so the worker cannot miss it between checking its predicate
        // and starting to wait. join then waits for loop to return.
        std::lock_guard<std::mutex> lock (mutex);
        quit = true;
    }
    wake.notify_all();
    worker.join();
}

void AudioThread::run (const std::function<void()>& job)
{
    // Holding the mutex while posting, then waiting for done, means calls never overlap. The
    // caller stays blocked until the worker has finished this job, which is why jobs may capture
    // the caller's locals by reference.
    std::unique_lock<std::mutex> lock (mutex);
    pending = job;
    done = false;
    wake.notify_all();
    wake.wait (lock, [this] { return done; });
}

void AudioThread::loop()
{
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        // The predicate covers spurious wake-ups, and also a notify from run that arrives before
        // the worker starts waiting.
        wake.wait (lock, [this] { return quit || pending != nullptr; });
        if (quit)
            return;

        auto job = std::move (pending);
        pending = nullptr;
        // The job runs with the mutex released, so the lock is not held while plug-in code runs.
        lock.unlock();
        job();
        lock.lock();
        // done is set only after the job returns, and only that lets run return.
        done = true;
        wake.notify_all();
    }
}

//==============================================================================
ClapTestHost::ClapTestHost()
    : mainThread (std::this_thread::get_id())
{
    // host_data points at this object, so the static callbacks, which receive only the
    // clap_host_t, find it through of(). mainThread is the constructing thread, and every
    // main-thread check compares against it.
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "Ondrel test host";
    host.vendor = "Tervalo";
    host.url = "";
    host.version = "1.0";
    host.get_extension = getExtension;
    host.request_restart = [] (const clap_host_t* h) { ++of (h).restartRequests; };
    host.request_process = [] (const clap_host_t* h) { ++of (h).processRequests; };
    // Several requests made before the next idle() collapse into one on_main_thread call, while
    // callbackRequests still counts each of them.
    host.request_callback = [] (const clap_host_t* h)
    {
        auto& self = of (h);
        ++self.callbackRequests;
        self.callbackPending = true;
    };
}

ClapTestHost& ClapTestHost::of (const clap_host_t* h) noexcept
{
    return *static_cast<ClapTestHost*> (h->host_data);
}

void ClapTestHost::violation (const std::string& what)
{
    std::lock_guard<std::mutex> lock (violationLock);
    violationList.push_back (what);
}

void ClapTestHost::requireMainThread (const char* call)
{
    // This only records a violation and the call itself goes on, so a test can see every offending
    // call at the end.
    if (std::this_thread::get_id() != mainThread)
        violation (std::string (call) + " called off the main thread");
}

std::vector<std::string> ClapTestHost::violations() const
{
    std::lock_guard<std::mutex> lock (violationLock);
    return violationList;
}

void ClapTestHost::offerNothing() noexcept
{
    // This affects only later get_extension calls; extension pointers a plug-in already holds keep
    // working.
    offersParams = offersLatency = offersState = offersThreadCheck = offersAudioPorts = offersTimerSupport = offersGui = false;
}

void ClapTestHost::runTimers (const clap_plugin_t* plugin)
{
    // A plug-in without timer support has its timers skipped. Because the loop iterates over a
    // copy, a timer registered during this round first fires next round, and one unregistered
    // during it still fires once.
    const auto* timerSupport = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));
    if (timerSupport == nullptr)
        return;

    // A copy: a timer callback may register or unregister timers.
    for (const auto timer : std::vector<Timer> (timers))
        timerSupport->on_timer (plugin, timer.id);
}

void ClapTestHost::idle (const clap_plugin_t* plugin)
{
    // exchange clears the flag atomically, so a request made during on_main_thread stays pending
    // for the next idle(). With a null plug-in the pending request is dropped.
    if (callbackPending.exchange (false) && plugin != nullptr)
        plugin->on_main_thread (plugin);
}

const void* ClapTestHost::getExtension (const clap_host_t* h, const char* id)
{
    auto& self = of (h);

    // The extension tables are static and shared by every host object. Each callback finds its own
    // host through of(hh), so one table serves all hosts.
    static const clap_host_params_t params {
        [] (const clap_host_t* hh, clap_param_rescan_flags flags)
        {
            auto& host = of (hh);
            host.requireMainThread ("params.rescan");
            // A full rescan is allowed only while the plug-in is inactive; the request is recorded
            // either way.
            if ((flags & CLAP_PARAM_RESCAN_ALL) != 0 && host.pluginActive)
                host.violation ("params.rescan(ALL) while active");
            host.rescans.push_back (flags);
        },
        [] (const clap_host_t* hh, clap_id, clap_param_clear_flags) { of (hh).requireMainThread ("params.clear"); },
        [] (const clap_host_t* hh)
        {
            auto& host = of (hh);
            // A call from the audio thread is flagged, but the request is counted regardless.
            if (host.audioThread.isCurrent())
                host.violation ("params.request_flush called from the audio thread");
            ++host.flushRequests;
        }
    };

    static const clap_host_latency_t latency {
        [] (const clap_host_t* hh)
        {
            auto& host = of (hh);
            host.requireMainThread ("latency.changed");
            // A latency change is accepted only while the plug-in is inactive, and it is counted
            // either way.
            if (host.pluginActive)
                host.violation ("latency.changed while active (it needs a restart)");
            ++host.latencyChanges;
        }
    };

    static const clap_host_state_t state {
        [] (const clap_host_t* hh)
        {
            auto& host = of (hh);
            host.requireMainThread ("state.mark_dirty");
            ++host.dirtyMarks;
        }
    };

    // Answers from the host's own view: the main thread is the one that built the host, and the
    // audio thread is audioThread's worker. Any other thread gets false from both.
    static const clap_host_thread_check_t threadCheck {
        [] (const clap_host_t* hh) { return std::this_thread::get_id() == of (hh).mainThread; },
        [] (const clap_host_t* hh) { return of (hh).audioThread.isCurrent(); }
    };

    static const clap_host_audio_ports_t audioPorts {
        [] (const clap_host_t* hh, uint32_t)
        {
            of (hh).requireMainThread ("audio_ports.is_rescan_flag_supported");
            // Every rescan flag is reported as unsupported.
            return false;
        },
        [] (const clap_host_t* hh, uint32_t) { of (hh).requireMainThread ("audio_ports.rescan"); }
    };

    static const clap_host_timer_support_t timerSupport {
        [] (const clap_host_t* hh, uint32_t periodMs, clap_id* timerId)
        {
            auto& host = of (hh);
            host.requireMainThread ("timer_support.register_timer");
            // A null out-pointer is refused before an id is taken. Ids start at 1 and only count
            // up, so an id is never handed out twice.
            if (timerId == nullptr)
                return false;
            *timerId = host.nextTimerId++;
            host.timers.push_back ({ *timerId, periodMs });
            return true;
        },
        [] (const clap_host_t* hh, clap_id timerId)
        {
            auto& host = of (hh);
            host.requireMainThread ("timer_support.unregister_timer");
            const auto found = std::find_if (host.timers.begin(), host.timers.end(), [timerId] (const Timer& t) { return t.id == timerId; });
            // Unregistering an unknown or already removed id is a violation; it returns false and
            // leaves the list unchanged.
            if (found == host.timers.end())
            {
                host.violation ("timer_support.unregister_timer for a timer it never registered");
                return false;
            }
            host.timers.erase (found);
            return true;
        }
    };

    // Of the gui callbacks only request_resize does anything: it records the size and answers with
    // acceptsResizes. Show and hide requests are refused, and the rest are no-ops.
    static const clap_host_gui_t gui {
        [] (const clap_host_t*) {},
        [] (const clap_host_t* hh, uint32_t width, uint32_t height)
        {
            auto& host = of (hh);
            host.requireMainThread ("gui.request_resize (this host takes it on the main thread only)");
            host.resizeRequests.emplace_back (width, height);
            return host.acceptsResizes;
        },
        [] (const clap_host_t*) { return false; },
        [] (const clap_host_t*) { return false; },
        [] (const clap_host_t*, bool) {}
    };

    // Each extension is handed out only while its offers flag is set at the moment of the query.
    // Unknown ids and a null id get null.
    if (id == nullptr)
        return nullptr;
    if (self.offersTimerSupport && std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &timerSupport;
    if (self.offersGui && std::strcmp (id, CLAP_EXT_GUI) == 0)
        return &gui;
    if (self.offersParams && std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return &params;
    if (self.offersLatency && std::strcmp (id, CLAP_EXT_LATENCY) == 0)
        return &latency;
    if (self.offersState && std::strcmp (id, CLAP_EXT_STATE) == 0)
        return &state;
    if (self.offersThreadCheck && std::strcmp (id, CLAP_EXT_THREAD_CHECK) == 0)
        return &threadCheck;
    if (self.offersAudioPorts && std::strcmp (id, CLAP_EXT_AUDIO_PORTS) == 0)
        return &audioPorts;
    return nullptr;
}

//==============================================================================
void InputEvents::add (const clap_event_header_t& header)
{
    // Copies the whole event, header.size bytes, into 64-bit words rounded up, which keeps it
    // 8-byte aligned for the cast in get. For example, a 20-byte event takes 3 words, and the last
    // 4 bytes stay zero.
    std::vector<std::uint64_t> copy ((header.size + sizeof (std::uint64_t) - 1) / sizeof (std::uint64_t));
    std::memcpy (copy.data(), &header, header.size);

    // Stable: events of one time keep the order they were added in.
    const auto position = std::upper_bound (stored.begin(), stored.end(), header.time,
                                            [] (std::uint32_t time, const std::vector<std::uint64_t>& event)
                                            { return time < reinterpret_cast<const clap_event_header_t*> (event.data())->time; });
    // upper_bound places the new event after every stored event with the same or an earlier time.
    // With times 0, 5, 5 stored, another event at 5 goes to index 3.
    stored.insert (position, std::move (copy));
}

void InputEvents::addParameterValue (std::uint32_t time, clap_id id, double value)
{
    clap_event_param_value_t event {};
    // The header's size is the whole struct, so add copies the payload along with the header.
    event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    event.cookie = nullptr;
    // The -1 fields are CLAP wildcards, so the value applies to the parameter across every note,
    // port, channel and key.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    add (event.header);
}

void InputEvents::addTransport (const clap_event_transport_t& transport)
{
    // The caller's header.size decides how many bytes of the transport are copied.
    add (transport.header);
}

void InputEvents::addNote (std::uint32_t time)
{
    clap_event_note_t note {};
    note.header = { sizeof (note), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0 };
    note.note_id = -1;
    note.key = 60;
    note.velocity = 1.0;
    add (note.header);
}

std::uint32_t InputEvents::size (const clap_input_events_t* list)
{
    // ctx is the owning InputEvents, set in its events member, so these static trampolines can
    // reach the stored list.
    return static_cast<std::uint32_t> (static_cast<const InputEvents*> (list->ctx)->stored.size());
}

const clap_event_header_t* InputEvents::get (const clap_input_events_t* list, std::uint32_t index)
{
    const auto& stored = static_cast<const InputEvents*> (list->ctx)->stored;
    // An index past the end gives null.
    if (index >= stored.size())
        return nullptr;
    return reinterpret_cast<const clap_event_header_t*> (stored[index].data());
}

//==============================================================================
bool OutputEvents::tryPush (const clap_output_events_t* list, const clap_event_header_t* header)
{
    auto& self = *static_cast<OutputEvents*> (list->ctx);
    // Refuses a null event, and any push once received holds capacity events. With capacity 2, the
    // third push returns false and is not kept.
    if (header == nullptr || self.received.size() >= self.capacity)
        return false;

    Event event;
    event.type = header->type;
    event.time = header->time;

    // Only value and gesture events get a parameter id. Any other type is kept with its type and
    // time, CLAP_INVALID_ID and value 0.
    if (header->type == CLAP_EVENT_PARAM_VALUE)
    {
        const auto* change = reinterpret_cast<const clap_event_param_value_t*> (header);
        event.parameterId = change->param_id;
        event.value = change->value;
    }
    else if (header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header->type == CLAP_EVENT_PARAM_GESTURE_END)
    {
        event.parameterId = reinterpret_cast<const clap_event_param_gesture_t*> (header)->param_id;
    }

    self.received.push_back (event);
    return true;
}

//==============================================================================
int64_t StreamOut::write (const clap_ostream_t* stream, const void* buffer, uint64_t size)
{
    auto& self = *static_cast<StreamOut*> (stream->ctx);
    // Takes at most chunk bytes and reports that count, so the plug-in must loop to write the
    // rest. With chunk 3, a 10-byte write keeps 3 bytes and returns 3.
    const auto n = static_cast<std::size_t> (std::min<uint64_t> (size, self.chunk));
    const auto* bytes = static_cast<const std::uint8_t*> (buffer);
    self.bytes.insert (self.bytes.end(), bytes, bytes + n);
    return static_cast<int64_t> (n);
}

int64_t StreamIn::read (const clap_istream_t* stream, void* buffer, uint64_t size)
{
    auto& self = *static_cast<StreamIn*> (stream->ctx);
    // Once position has reached failAfter, every further read fails, even a read of zero bytes.
    if (self.failAfter.has_value() && self.position >= *self.failAfter)
        return -1;

    // The count is bounded by the request, chunk, the bytes left and the distance to failAfter.
    // With 10 bytes, chunk 4 and failAfter 6, the reads give 4, then 2, then -1; without
    // failAfter, the end of the data gives 0.
    auto n = std::min<std::size_t> ({ static_cast<std::size_t> (size), self.chunk, self.bytes.size() - self.position });
    if (self.failAfter.has_value())
        n = std::min (n, *self.failAfter - self.position);

    std::memcpy (buffer, self.bytes.data() + self.position, n);
    self.position += n;
    // With overclaims set, any read that moved bytes reports size + 1, although only n bytes were
    // copied. A read at the end still reports 0.
    return self.overclaims && n > 0 ? static_cast<int64_t> (size + 1) : static_cast<int64_t> (n);
}

//==============================================================================
HostedPlugin::HostedPlugin (ClapTestHost& hostToUse, const clap_plugin_t* pluginToHost)
    : host (hostToUse)
{
    // A null plug-in, or one whose init fails, leaves plugin null, so isValid is false and the
    // destructor does nothing. A plug-in that fails init is destroyed here.
    if (pluginToHost == nullptr)
        return;

    if (! pluginToHost->init (pluginToHost))
    {
        pluginToHost->destroy (pluginToHost);
        return;
    }

    plugin = pluginToHost;
    // Extensions are queried once, right after init; each pointer is null when the plug-in lacks
    // that extension.
    audioPorts = static_cast<const clap_plugin_audio_ports_t*> (plugin->get_extension (plugin, CLAP_EXT_AUDIO_PORTS));
    params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
    state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
    latency = static_cast<const clap_plugin_latency_t*> (plugin->get_extension (plugin, CLAP_EXT_LATENCY));
    gui = static_cast<const clap_plugin_gui_t*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
    timerSupport = static_cast<const clap_plugin_timer_support_t*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT));

    if (audioPorts != nullptr)
    {
        // Inputs are read first, then outputs. A port whose get fails is recorded with 0 channels,
        // so vector positions still match port indices.
        for (const auto isInput : { true, false })
        {
            auto& channels = isInput ? inputPortChannels : outputPortChannels;
            for (uint32_t i = 0; i < audioPorts->count (plugin, isInput); ++i)
            {
                clap_audio_port_info_t info {};
                channels.push_back (audioPorts->get (plugin, i, isInput, &info) ? info.channel_count : 0);
            }
        }
    }
}

HostedPlugin::~HostedPlugin()
{
    if (plugin == nullptr)
        return;

    // Deactivating first stops processing on the audio thread if it was started, so destroy never
    // meets an active plug-in.
    deactivate();
    plugin->destroy (plugin);
}

bool HostedPlugin::activate (double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
    // The host's pluginActive is set only after the plug-in accepts, so after a refused activate
    // the latency and rescan checks still treat it as inactive.
    if (! plugin->activate (plugin, sampleRate, minFrames, maxFrames))
        return false;

    active = true;
    host.pluginActive = true;
    return true;
}

void HostedPlugin::deactivate()
{
    if (! active)
        return;

    // stop_processing is sent only if start_processing succeeded, and it goes to the audio thread.
    // processing is cleared either way, so the next activation starts processing again.
    if (processing)
        host.audioThread.run ([this] { plugin->stop_processing (plugin); });
    processing = false;

    // From here on the plug-in may tell the host of a new latency (some do so while deactivating).
    active = false;
    host.pluginActive = false;
    plugin->deactivate (plugin);
}

clap_process_status HostedPlugin::process (Channels* input, Channels& output, std::uint32_t offset, std::uint32_t frames,
                                           const InputEvents* events, OutputEvents* captured,
                                           const clap_event_transport_t* transport)
{
    // Pointers for every port: the main ones into the given channels, the rest into silence.
    const auto portBuffers = [frames] (Channels* main, std::uint32_t offsetInMain, const std::vector<std::uint32_t>& ports,
                                       std::vector<Channels>& spare, std::vector<std::vector<float*>>& pointers)
    {
        // At least one port is built even if the plug-in reports none. Port 0 always points into
        // the given channels shifted by offset, and its channel count comes from those channels,
        // not from the port info.
        const auto numPorts = std::max<std::size_t> (ports.size(), 1);
        spare.resize (numPorts);
        pointers.resize (numPorts);
        for (std::size_t port = 0; port < numPorts; ++port)
        {
            if (port == 0)
            {
                for (auto& channel : *main)
                    pointers[0].push_back (channel.data() + offsetInMain);
                continue;
            }
            // Each further port gets fresh silent buffers of frames samples. They live in spare,
            // which outlives the plug-in's use because run blocks until the job is done.
            spare[port] = silentChannels (ports[port], frames);
            for (auto& channel : spare[port])
                pointers[port].push_back (channel.data());
        }

        std::vector<clap_audio_buffer_t> buffers;
        for (auto& channels : pointers)
            buffers.push_back ({ channels.data(), nullptr, static_cast<uint32_t> (channels.size()), 0, 0 });
        return buffers;
    };

    std::vector<Channels> spareInputs, spareOutputs;
    std::vector<std::vector<float*>> inputPointers, outputPointers;
    // Passing one object as both input and output makes both pointer sets address the same
    // samples.
    auto inputBuffers = input != nullptr ? portBuffers (input, offset, inputPortChannels, spareInputs, inputPointers)
                                         : std::vector<clap_audio_buffer_t>();
    auto outputBuffers = portBuffers (&output, offset, outputPortChannels, spareOutputs, outputPointers);

    InputEvents none;
    OutputEvents ignored;

    clap_process_t block {};
    block.steady_time = steadyTime;
    block.frames_count = frames;
    block.transport = transport;
    // No input buffers means a null pointer and a count of 0.
    block.audio_inputs = inputBuffers.empty() ? nullptr : inputBuffers.data();
    block.audio_inputs_count = static_cast<uint32_t> (inputBuffers.size());
    block.audio_outputs = outputBuffers.data();
    block.audio_outputs_count = static_cast<uint32_t> (outputBuffers.size());
    // Missing event lists are replaced by an empty input list and a discarding output list, both
    // local and alive until run returns.
    block.in_events = (events != nullptr ? events : &none)->list();
    block.out_events = (captured != nullptr ? captured : &ignored)->list();

    clap_process_status status = CLAP_PROCESS_ERROR;
    // start_processing is called lazily on the audio thread, at the first process after
    // activation. If it refuses, status stays CLAP_PROCESS_ERROR and the next call tries again.
    host.audioThread.run ([&]
    {
        if (! processing)
            processing = plugin->start_processing (plugin);
        if (processing)
            status = plugin->process (plugin, &block);
    });

    // steady_time advances by frames even when processing failed.
    steadyTime += frames;
    return status;
}

void HostedPlugin::flush (const InputEvents* events, OutputEvents* captured, bool onAudioThread)
{
    InputEvents none;
    OutputEvents ignored;
    const auto* in = (events != nullptr ? events : &none)->list();
    const auto* out = (captured != nullptr ? captured : &ignored)->list();

    // Expects a plug-in with the params extension. With onAudioThread set, flush goes through the
    // worker; otherwise it runs on the calling thread.
    if (onAudioThread)
        host.audioThread.run ([&] { params->flush (plugin, in, out); });
    else
        params->flush (plugin, in, out);
}

void HostedPlugin::reset()
{
    // reset goes through the worker, the same way process does.
    host.audioThread.run ([this] { plugin->reset (plugin); });
}

std::vector<clap_param_info_t> HostedPlugin::parameterInfos() const
{
    std::vector<clap_param_info_t> infos;
    if (params == nullptr)
        return infos;

    // Indices whose get_info fails are skipped, so a position in the result need not be the
    // parameter's index. Without the params extension the list is empty.
    const auto count = params->count (plugin);
    for (uint32_t i = 0; i < count; ++i)
    {
        clap_param_info_t info {};
        if (params->get_info (plugin, i, &info))
            infos.push_back (info);
    }
    return infos;
}

std::optional<clap_id> HostedPlugin::idOf (const std::string& name) const
{
    // Rebuilds the info list on each call and returns the first parameter whose name matches
    // exactly.
    for (const auto& info : parameterInfos())
        if (name == info.name)
            return info.id;
    return std::nullopt;
}

double HostedPlugin::value (clap_id id) const
{
    // Starts as NaN, so a value the plug-in does not write shows up as NaN; get_value's boolean
    // result is not checked.
    double result = std::nan ("");
    params->get_value (plugin, id, &result);
    return result;
}

std::vector<double> HostedPlugin::allValues() const
{
    std::vector<double> values;
    // Values come in parameterInfos order.
    for (const auto& info : parameterInfos())
        values.push_back (value (info.id));
    return values;
}

std::string HostedPlugin::text (clap_id id, double plainValue) const
{
    // Zero-initialised, so the text is terminated even if the plug-in writes nothing. A refusal
    // becomes the literal text <refused>.
    char display[CLAP_NAME_SIZE] {};
    if (! params->value_to_text (plugin, id, plainValue, display, sizeof (display)))
        return "<refused>";
    return display;
}

std::optional<double> HostedPlugin::valueOf (clap_id id, const std::string& displayText) const
{
    double result = 0.0;
    if (! params->text_to_value (plugin, id, displayText.c_str(), &result))
        return std::nullopt;
    return result;
}

std::vector<std::uint8_t> HostedPlugin::saveState (std::size_t bytesPerCall) const
{
    // bytesPerCall limits each write. A missing state extension or a failed save gives an empty
    // vector, the same as a successful save of no bytes.
    StreamOut out (bytesPerCall);
    if (state == nullptr || ! state->save (plugin, out.stream()))
        return {};
    return out.bytes;
}

bool HostedPlugin::loadState (StreamIn& stream)
{
    // False without a state extension. Otherwise the stream's chunk, failAfter and overclaims
    // settings decide what the plug-in sees.
    return state != nullptr && state->load (plugin, stream.stream());
}

std::uint32_t HostedPlugin::latencySamples() const
{
    // 0 when the plug-in has no latency extension.
    return latency != nullptr ? latency->get (plugin) : 0;
}

//==============================================================================
Channels sineChannels (std::size_t numChannels, std::size_t numSamples, double frequency, double sampleRate, float level)
{
    // Sample i of channel c is level * sin(2 pi f i / sampleRate + 0.3 c), so channels differ only
    // in phase. At 1000 Hz and 48000 Hz one cycle takes 48 samples.
    Channels channels (numChannels, std::vector<float> (numSamples));
    for (std::size_t c = 0; c < numChannels; ++c)
        for (std::size_t i = 0; i < numSamples; ++i)
            channels[c][i] = level * static_cast<float> (std::sin (2.0 * M_PI * frequency * static_cast<double> (i) / sampleRate + 0.3 * static_cast<double> (c)));
    return channels;
}

Channels silentChannels (std::size_t numChannels, std::size_t numSamples)
{
    return Channels (numChannels, std::vector<float> (numSamples, 0.0f));
}

bool allFinite (const Channels& channels)
{
    // Returns false at the first NaN or infinity; empty channels count as finite.
    for (const auto& channel : channels)
        for (auto sample : channel)
            if (! std::isfinite (sample))
                return false;
    return true;
}

double peak (const Channels& channels)
{
    // Largest absolute sample over all channels; 0 for silence or no channels.
    double result = 0.0;
    for (const auto& channel : channels)
        for (auto sample : channel)
            result = std::max (result, static_cast<double> (std::abs (sample)));
    return result;
}
} // namespace clap_test
