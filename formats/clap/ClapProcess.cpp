// The audio thread's calls: process, with the host's events applied at their sample offsets by
// processing the block in pieces between them, and the parameter flush.

#include "formats/clap/ClapPlugin.h"

#include "formats/clap/ThreadMarks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestrin::clap
{
struct ClapPlugin::Buffers
{
    const float* const* inputs = nullptr;
    float* const* outputs = nullptr;
    std::uint32_t numInputs = 0;
    std::uint32_t numOutputs = 0;
};

namespace
{
    bool allChannelsPresent (const float* const* channels, std::uint32_t count) noexcept
    {
        for (std::uint32_t c = 0; c < count; ++c)
            if (channels[c] == nullptr)
                return false;
        return true;
    }

    /** The main ports' 32-bit buffers; false when the host hands over a port without them. */
    template <typename Buffers>
    bool findBuffers (const clap_process_t& block, Buffers& buffers) noexcept
    {
        if (block.audio_inputs_count > 0 && block.audio_inputs != nullptr && block.audio_inputs[0].channel_count > 0)
        {
            const auto& port = block.audio_inputs[0];
            if (port.data32 == nullptr || ! allChannelsPresent (port.data32, port.channel_count))
                return false;
            buffers.inputs = port.data32;
            buffers.numInputs = port.channel_count;
        }

        if (block.audio_outputs_count > 0 && block.audio_outputs != nullptr && block.audio_outputs[0].channel_count > 0)
        {
            const auto& port = block.audio_outputs[0];
            if (port.data32 == nullptr || ! allChannelsPresent (port.data32, port.channel_count))
                return false;
            buffers.outputs = port.data32;
            buffers.numOutputs = port.channel_count;
        }

        return true;
    }

    /** Copies unless the host gave one buffer for both (in-place processing). */
    void copyUnlessShared (const float* source, float* destination, std::uint32_t numSamples) noexcept
    {
        if (source != destination)
            std::memmove (destination, source, numSamples * sizeof (float));
    }

    void clear (float* destination, std::uint32_t numSamples) noexcept
    {
        std::fill (destination, destination + numSamples, 0.0f);
    }

    /** The events that change what the processor hears, so a block is cut where they fall. */
    bool changesProcessing (const clap_event_header_t& header) noexcept
    {
        if (header.space_id != CLAP_CORE_EVENT_SPACE_ID)
            return false;

        return (header.type == CLAP_EVENT_PARAM_VALUE && header.size >= sizeof (clap_event_param_value_t))
            || (header.type == CLAP_EVENT_TRANSPORT && header.size >= sizeof (clap_event_transport_t));
    }

    template <typename Event>
    const Event& eventAs (const clap_event_header_t& header) noexcept
    {
        return *reinterpret_cast<const Event*> (&header);
    }

    struct InputEvents
    {
        explicit InputEvents (const clap_input_events_t* list) noexcept
            : events (list),
              count (list != nullptr && list->size != nullptr && list->get != nullptr ? list->size (list) : 0u)
        {
        }

        const clap_event_header_t* operator[] (std::uint32_t index) const noexcept { return events->get (events, index); }

        const clap_input_events_t* events;
        const std::uint32_t count;
    };
} // namespace

clap_process_status ClapPlugin::process (const clap_process_t* block)
{
    if (block == nullptr || ! active)
        return CLAP_PROCESS_ERROR;

    const ScopedThreadMark draining (ThreadMarks::drainingFor, this);
    flushRequested = false;

    Buffers buffers;
    if (! findBuffers (*block, buffers))
        return CLAP_PROCESS_ERROR;

    // Without a transport the host is free-running: no play head, so the processor counts the
    // transport as stopped and keeps its last tempo.
    if (block->transport != nullptr)
    {
        playHead.setTransport (*block->transport, 0, sampleRate);
        processor->setPlayHead (&playHead);
    }
    else
    {
        processor->setPlayHead (nullptr);
    }

    const InputEvents events (block->in_events);
    const auto frames = block->frames_count;
    std::uint32_t nextEvent = 0;

    {
        // Held as every JUCE format holds it: a state load or an oversampling switch suspends
        // processing under this lock, so no block runs half through such a change.
        const juce::ScopedLock lock (processor->getCallbackLock());
        const auto suspended = processor->isSuspended();

        for (std::uint32_t start = 0; start < frames;)
        {
            auto end = frames;

            for (; nextEvent < events.count; ++nextEvent)
            {
                const auto* header = events[nextEvent];
                if (header == nullptr || ! changesProcessing (*header))
                    continue;

                if (header->time > start)
                {
                    end = std::min (header->time, frames);
                    break;
                }

                applyHostEvent (*header);
            }

            if (suspended)
                for (std::uint32_t c = 0; c < buffers.numOutputs; ++c)
                    clear (buffers.outputs[c] + start, end - start);
            else
                processPiece (buffers, start, end - start);

            start = end;
        }
    }

    // Events at or past the end of the block still count.
    for (; nextEvent < events.count; ++nextEvent)
        if (const auto* header = events[nextEvent])
            applyHostEvent (*header);

    if (buffers.numOutputs > 0)
        block->audio_outputs[0].constant_mask = 0;

    parameterEvents->drainTo (block->out_events, *parameters);
    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::flushParameters (const clap_input_events_t* in, const clap_output_events_t* out)
{
    if (processor == nullptr)
        return;

    const ScopedThreadMark draining (ThreadMarks::drainingFor, this);
    flushRequested = false;

    const InputEvents events (in);
    for (std::uint32_t i = 0; i < events.count; ++i)
    {
        const auto* header = events[i];
        if (header != nullptr && header->space_id == CLAP_CORE_EVENT_SPACE_ID && header->type == CLAP_EVENT_PARAM_VALUE
            && header->size >= sizeof (clap_event_param_value_t))
            applyParameterValue (eventAs<clap_event_param_value_t> (*header));
    }

    parameterEvents->drainTo (out, *parameters);

    // Inactive, the flush comes on the main thread, where an open editor can hear it at once.
    if (! active && host.isMainThread())
        notifyListenersOfHostChanges();
}

bool ClapPlugin::applyHostEvent (const clap_event_header_t& header)
{
    if (! changesProcessing (header))
        return false;

    if (header.type == CLAP_EVENT_PARAM_VALUE)
    {
        applyParameterValue (eventAs<clap_event_param_value_t> (header));
    }
    else
    {
        playHead.setTransport (eventAs<clap_event_transport_t> (header), header.time, sampleRate);
        processor->setPlayHead (&playHead);
    }

    return true;
}

void ClapPlugin::applyParameterValue (const clap_event_param_value_t& event)
{
    const auto index = parameters->indexOf (event.param_id);
    if (index < 0 || ! std::isfinite (event.value))
        return;

    // Only the value: the processor picks it up at its next block, and the parameter's
    // listeners (an editor) hear of it later on the main thread, never from here.
    parameters->parameterAt (index).setValue (parameters->toNormalised (index, event.value));
    changedByHost[(size_t) index] = true;
}

void ClapPlugin::processPiece (const Buffers& buffers, std::uint32_t start, std::uint32_t length)
{
    playHead.setPieceStart (start);

    if (buffers.numOutputs == 0)
        return;

    if (buffers.numOutputs == 1)
    {
        processPieceToMono (buffers, start, length);
        return;
    }

    float* out[2] = { buffers.outputs[0] + start, buffers.outputs[1] + start };

    if (buffers.numInputs >= 2)
    {
        const float* in[2] = { buffers.inputs[0] + start, buffers.inputs[1] + start };
        // A host that crosses the channels over in place gets its right input read first.
        const auto rightFirst = in[1] == out[0];
        copyUnlessShared (in[rightFirst ? 1 : 0], out[rightFirst ? 1 : 0], length);
        copyUnlessShared (in[rightFirst ? 0 : 1], out[rightFirst ? 0 : 1], length);
    }
    else if (buffers.numInputs == 1)
    {
        copyUnlessShared (buffers.inputs[0] + start, out[0], length);
        copyUnlessShared (out[0], out[1], length);
    }
    else
    {
        clear (out[0], length);
        clear (out[1], length);
    }

    for (std::uint32_t c = 2; c < buffers.numOutputs; ++c)
        clear (buffers.outputs[c] + start, length);

    juce::AudioBuffer<float> piece (out, 2, static_cast<int> (length));
    processor->processBlock (piece, noMidi);
}

void ClapPlugin::processPieceToMono (const Buffers& buffers, std::uint32_t start, std::uint32_t length)
{
    // One output channel: the processor runs on a mono copy of the input, as it does for its
    // own mono layout, and the left result is the output.
    const auto capacity = static_cast<std::uint32_t> (monoBuffer.getNumSamples());
    auto* left = monoBuffer.getWritePointer (0);
    auto* right = monoBuffer.getWritePointer (1);

    for (std::uint32_t done = 0; done < length;)
    {
        const auto n = std::min (length - done, capacity);
        const auto offset = start + done;

        if (buffers.numInputs >= 2)
            for (std::uint32_t i = 0; i < n; ++i)
                left[i] = 0.5f * (buffers.inputs[0][offset + i] + buffers.inputs[1][offset + i]);
        else if (buffers.numInputs == 1)
            std::memcpy (left, buffers.inputs[0] + offset, n * sizeof (float));
        else
            clear (left, n);

        std::memcpy (right, left, n * sizeof (float));

        playHead.setPieceStart (offset);
        juce::AudioBuffer<float> piece (monoBuffer.getArrayOfWritePointers(), 2, static_cast<int> (n));
        processor->processBlock (piece, noMidi);

        std::memcpy (buffers.outputs[0] + offset, left, n * sizeof (float));
        done += n;
    }
}
} // namespace kestrin::clap
