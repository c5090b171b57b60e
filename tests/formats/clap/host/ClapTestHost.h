#pragma once

// A small CLAP host for tests, in plain C++ on the CLAP headers alone: it offers the params,
// latency, state, thread-check, audio-ports, timer-support and gui extensions, checks every
// call a plug-in makes
// into it against CLAP's thread rules, runs process() on an audio thread of its own, and
// hands over streams that move only a few bytes per call.

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>
#include <clap/process.h>
#include <clap/stream.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace clap_test
{
/** A dlopen-ed CLAP module: its entry initialised on load, shut down and closed on destruction. */
class ClapModule
{
public:
    explicit ClapModule (const std::string& path);
    ~ClapModule();

    bool isLoaded() const noexcept { return entry != nullptr; }
    const std::string& error() const noexcept { return loadError; }
    const clap_plugin_entry_t* getEntry() const noexcept { return entry; }
    const clap_plugin_factory_t* factory() const noexcept;

    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

private:
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    std::string loadError;
};

/** One thread that runs the audio-thread calls, one at a time, while the caller waits. */
class AudioThread
{
public:
    AudioThread();
    ~AudioThread();

    void run (const std::function<void()>& job);
    bool isCurrent() const noexcept { return std::this_thread::get_id() == worker.get_id(); }

private:
    void loop();

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> pending;
    bool done = false;
    bool quit = false;
    std::thread worker;
};

/** The host side: the clap_host record, its extensions and what the plug-in asked of them. */
class ClapTestHost
{
public:
    ClapTestHost();

    const clap_host_t* clapHost() const noexcept { return &host; }

    /** Which extensions the host offers (all by default). */
    bool offersParams = true, offersLatency = true, offersState = true, offersThreadCheck = true, offersAudioPorts = true,
         offersTimerSupport = true, offersGui = true;

    /** Turns off every extension the host could offer. */
    void offerNothing() noexcept;

    // What the plug-in asked for.
    std::atomic<int> restartRequests { 0 }, processRequests { 0 }, callbackRequests { 0 }, flushRequests { 0 };
    std::atomic<int> latencyChanges { 0 }, dirtyMarks { 0 };
    std::vector<clap_param_rescan_flags> rescans;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;
    bool acceptsResizes = true;

    struct Timer
    {
        clap_id id;
        std::uint32_t periodMs;
    };
    std::vector<Timer> timers;

    /** Calls the plug-in's on_timer for every timer it registered, as a host's timer loop. */
    void runTimers (const clap_plugin_t* plugin);

    /** Calls the plug-in's on_main_thread when it asked for a callback, as a host's idle loop. */
    void idle (const clap_plugin_t* plugin);

    /** Every call the plug-in made on the wrong thread or in the wrong state. */
    std::vector<std::string> violations() const;

    AudioThread audioThread;
    std::atomic<bool> pluginActive { false };
    const std::thread::id mainThread;

private:
    static ClapTestHost& of (const clap_host_t* host) noexcept;
    static const void* getExtension (const clap_host_t*, const char* id);
    void requireMainThread (const char* call);
    void violation (const std::string& what);

    clap_host_t host {};
    mutable std::mutex violationLock;
    std::vector<std::string> violationList;
    std::atomic<bool> callbackPending { false };
    clap_id nextTimerId = 1;
};

/** A list of input events, kept sorted by time. */
class InputEvents
{
public:
    void addParameterValue (std::uint32_t time, clap_id id, double value);
    void addTransport (const clap_event_transport_t& transport);
    void addNote (std::uint32_t time);
    const clap_input_events_t* list() const noexcept { return &events; }
    bool empty() const noexcept { return stored.empty(); }

private:
    void add (const clap_event_header_t& header);

    std::vector<std::vector<std::uint64_t>> stored;
    clap_input_events_t events { this, size, get };

    static std::uint32_t size (const clap_input_events_t* list);
    static const clap_event_header_t* get (const clap_input_events_t* list, std::uint32_t index);
};

/** An output list that keeps what the plug-in pushes; it may be told to refuse after a count. */
class OutputEvents
{
public:
    struct Event
    {
        std::uint16_t type = 0;
        std::uint32_t time = 0;
        clap_id parameterId = CLAP_INVALID_ID;
        double value = 0.0;
    };

    std::vector<Event> received;
    std::size_t capacity = SIZE_MAX;

    const clap_output_events_t* list() const noexcept { return &events; }

private:
    clap_output_events_t events { this, tryPush };
    static bool tryPush (const clap_output_events_t* list, const clap_event_header_t* event);
};

/** A stream that takes or gives at most `bytesPerCall` bytes per call, and may fail on purpose. */
class StreamOut
{
public:
    explicit StreamOut (std::size_t bytesPerCall = SIZE_MAX) : chunk (bytesPerCall) {}
    std::vector<std::uint8_t> bytes;
    const clap_ostream_t* stream() const noexcept { return &out; }

private:
    std::size_t chunk;
    clap_ostream_t out { this, write };
    static int64_t write (const clap_ostream_t* stream, const void* buffer, uint64_t size);
};

class StreamIn
{
public:
    explicit StreamIn (std::vector<std::uint8_t> data, std::size_t bytesPerCall = SIZE_MAX)
        : bytes (std::move (data)), chunk (bytesPerCall) {}

    /** Reports a read error (-1) once this many bytes have been handed over. */
    std::optional<std::size_t> failAfter;
    /** Claims to have read more than it was asked for. */
    bool overclaims = false;
    const clap_istream_t* stream() const noexcept { return &in; }

private:
    std::vector<std::uint8_t> bytes;
    std::size_t chunk;
    std::size_t position = 0;
    clap_istream_t in { this, read };
    static int64_t read (const clap_istream_t* stream, void* buffer, uint64_t size);
};

/** Audio channels of one port. */
using Channels = std::vector<std::vector<float>>;

/** A plug-in instance driven as a host drives it. Main-thread calls run on the calling thread,
    audio-thread calls on the host's audio thread. */
class HostedPlugin
{
public:
    HostedPlugin (ClapTestHost& host, const clap_plugin_t* plugin);
    ~HostedPlugin();

    bool isValid() const noexcept { return plugin != nullptr; }
    const clap_plugin_t* get() const noexcept { return plugin; }

    const clap_plugin_audio_ports_t* audioPorts = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_latency_t* latency = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timerSupport = nullptr;

    bool activate (double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();

    /** One process call on the audio thread, over samples [offset, offset + frames) of the
        channels, which go to the main ports; any further port gets silent buffers. Passing the
        same channels as input and output processes in place; a null input gives the plug-in
        no input buffers at all (as a careless host might); a null transport is a free-running
        host. */
    clap_process_status process (Channels* input, Channels& output, std::uint32_t offset, std::uint32_t frames,
                                 const InputEvents* events = nullptr, OutputEvents* captured = nullptr,
                                 const clap_event_transport_t* transport = nullptr);

    void flush (const InputEvents* events, OutputEvents* captured, bool onAudioThread);
    void reset();

    // Parameters, by index or id.
    std::vector<clap_param_info_t> parameterInfos() const;
    std::optional<clap_id> idOf (const std::string& name) const;
    double value (clap_id id) const;
    std::vector<double> allValues() const;
    std::string text (clap_id id, double value) const;
    std::optional<double> valueOf (clap_id id, const std::string& text) const;

    std::vector<std::uint8_t> saveState (std::size_t bytesPerCall = SIZE_MAX) const;
    bool loadState (StreamIn& stream);

    std::uint32_t latencySamples() const;
    bool isActive() const noexcept { return active; }

private:
    ClapTestHost& host;
    const clap_plugin_t* plugin = nullptr;
    std::vector<std::uint32_t> inputPortChannels, outputPortChannels;
    bool active = false;
    bool processing = false;
    int64_t steadyTime = 0;
};

/** A sine in every channel of every sample, at the given level. */
Channels sineChannels (std::size_t numChannels, std::size_t numSamples, double frequency, double sampleRate, float level = 0.5f);
Channels silentChannels (std::size_t numChannels, std::size_t numSamples);
bool allFinite (const Channels& channels);
double peak (const Channels& channels);
} // namespace clap_test
