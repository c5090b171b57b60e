#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/InternalBlock.h"
#include "formats/clap/ClapEditorFrame.h"
#include "formats/clap/ClapHeaders.h"
#include "formats/clap/ClapParameterList.h"
#include "formats/clap/ClapPlayHead.h"
#include "formats/clap/HostConnection.h"
#include "formats/clap/PluginParameterEvents.h"

namespace kestrin::clap
{
/** The plug-in's one descriptor. */
const clap_plugin_descriptor_t& pluginDescriptor() noexcept;

/** A new plug-in instance for the host, or null. The host then calls init() and, at the end,
    destroy(). */
const clap_plugin_t* createPlugin (const clap_host_t* host);

/** One CLAP plug-in instance around one processor from createPluginFilter. It drives the
    processor only through juce::AudioProcessor and its parameters, keeps CLAP's thread rules
    (main-thread calls to the host only from the main thread, nothing that waits or allocates
    on the audio thread but the processor's own callback lock) and assumes nothing of the host
    beyond the clap_host record itself. */
class ClapPlugin final : private juce::AudioProcessorListener
{
public:
    explicit ClapPlugin (const clap_host_t* host);
    ~ClapPlugin() override;

    const clap_plugin_t* getClapPlugin() const noexcept { return &plugin; }
    static ClapPlugin& from (const clap_plugin_t* plugin) noexcept;

    // The plug-in record's calls.
    bool init();
    /** The part of destroy that runs the processor's and the editor's code, so that it can run
        under the guard before the instance is deleted. */
    void release();
    bool activate (double newSampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    bool startProcessing() noexcept { return active; }
    void stopProcessing() noexcept {}
    void reset();
    clap_process_status process (const clap_process_t* process);
    const void* getExtension (const char* id) const noexcept;
    void onMainThread();

    // audio-ports
    std::uint32_t audioPortCount (bool isInput) const noexcept;
    bool audioPortInfo (std::uint32_t index, bool isInput, clap_audio_port_info_t* info) const;

    // params
    const ClapParameterList& getParameterList() const noexcept { return *parameters; }
    void flushParameters (const clap_input_events_t* in, const clap_output_events_t* out);

    // state
    bool saveState (const clap_ostream_t* stream);
    bool loadState (const clap_istream_t* stream);

    // latency
    std::uint32_t getLatency() const noexcept;

    // timer-support: the host's timer drives JUCE's message loop on the main thread.
    void onTimer (clap_id timerId);

    // gui: the editor embedded in the host's X11 window.
    bool guiIsApiSupported (const char* api, bool isFloating) const noexcept;
    bool guiGetPreferredApi (const char** api, bool* isFloating) const noexcept;
    bool guiCreate (const char* api, bool isFloating);
    void guiDestroy();
    bool guiSetScale (double scale);
    bool guiGetSize (std::uint32_t* width, std::uint32_t* height) const;
    bool guiCanResize() const;
    bool guiGetResizeHints (clap_gui_resize_hints_t* hints) const;
    bool guiAdjustSize (std::uint32_t* width, std::uint32_t* height) const;
    bool guiSetSize (std::uint32_t width, std::uint32_t height);
    bool guiSetParent (const clap_window_t* window);
    bool guiShow (bool shouldBeVisible);

    juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }

    /** The largest block the processor is prepared for; longer host blocks go through in
        pieces, so a host's huge maximum costs no memory. */
    static constexpr std::uint32_t largestPreparedBlock = static_cast<std::uint32_t> (internalBlock::largestSamples);

private:
    // juce::AudioProcessorListener: the processor's own changes, on any thread.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    bool ownChangesAreSuppressed() const noexcept;
    void requestParameterFlush() noexcept;
    void latencyMoved() noexcept;
    // A processor that can hold its latency changes keeps them for the next activate.
    void holdLatencyChanges (bool shouldHold) noexcept;
    bool isLatencyChangeWaiting() const noexcept;
    void runMainThreadWork();
    void doMainThreadWork();
    void notifyListenersOfHostChanges();
    void startMessageLoop() noexcept;
    void stopMessageLoop() noexcept;

    // process
    struct Buffers;
    bool applyHostEvent (const clap_event_header_t& header);
    void applyParameterValue (const clap_event_param_value_t& event);
    void processPiece (const Buffers& buffers, std::uint32_t start, std::uint32_t length);
    void processPieceToMono (const Buffers& buffers, std::uint32_t start, std::uint32_t length);

    clap_plugin_t plugin {};
    HostConnection host;

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapParameterList> parameters;
    std::unique_ptr<PluginParameterEvents> parameterEvents;
    // Host changes that the processor's parameter listeners (an open editor) have not heard yet.
    std::unique_ptr<std::atomic<bool>[]> changedByHost;
    juce::String stateTag;

    std::optional<clap_id> messageLoopTimer;
    std::unique_ptr<ClapEditorFrame> editorFrame;
    double guiScale = 1.0;

    ClapPlayHead playHead;
    juce::AudioBuffer<float> monoBuffer;
    juce::MidiBuffer noMidi;
    double sampleRate = 44100.0;

    std::atomic<bool> active { false };
    std::atomic<bool> activating { false };
    std::atomic<bool> loadingState { false };
    std::atomic<bool> flushRequested { false };
    std::atomic<bool> latencyNoticePending { false };
    std::atomic<bool> stateDirtyPending { false };
    std::atomic<clap_param_rescan_flags> rescanPending { 0 };

    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};
} // namespace kestrin::clap
