/*
 * Collects the plug-in's own parameter events on any thread and hands them to the host on the
 * draining thread. A push that the full queue refuses is not lost: it raises a per-parameter flag
 * instead. drainTo first sends the queued events in order, then replays the flagged values and
 * gesture ends. It stops at the first event the host's list refuses, so that event is tried again
 * first on the next drain. send keeps gestureOpen so that the begins and ends reaching the host
 * pair up.
 */
#include "formats/clap/PluginParameterEvents.h"

namespace kestrin::clap
{
// make_unique value-initialises the atomic arrays, so every lost flag starts false.
PluginParameterEvents::PluginParameterEvents (int numberOfParameters)
    : numParameters (numberOfParameters),
      valueLost (std::make_unique<std::atomic<bool>[]> ((size_t) numberOfParameters)),
      gestureEndLost (std::make_unique<std::atomic<bool>[]> ((size_t) numberOfParameters)),
      gestureOpen ((size_t) numberOfParameters, false)
{
}

void PluginParameterEvents::gestureBegan (int parameterIndex) noexcept
{
    push ({ ParameterEvent::Kind::gestureBegin, static_cast<std::uint32_t> (parameterIndex), 0.0f });
}

void PluginParameterEvents::valueChanged (int parameterIndex, float normalisedValue) noexcept
{
    push ({ ParameterEvent::Kind::value, static_cast<std::uint32_t> (parameterIndex), normalisedValue });
}

void PluginParameterEvents::gestureEnded (int parameterIndex) noexcept
{
    push ({ ParameterEvent::Kind::gestureEnd, static_cast<std::uint32_t> (parameterIndex), 0.0f });
}

void PluginParameterEvents::push (const ParameterEvent& event) noexcept
{
    const auto index = static_cast<int> (event.parameterIndex);
    // An index out of range is dropped without a flag; only a refused push falls through.
    if (index < 0 || index >= numParameters || queue.push (event))
        return;

    // A lost begin needs nothing: its end is then dropped as unpaired.
    if (event.kind == ParameterEvent::Kind::value)
        valueLost[(size_t) index].store (true, std::memory_order_release);
    else if (event.kind == ParameterEvent::Kind::gestureEnd)
        gestureEndLost[(size_t) index].store (true, std::memory_order_release);
}

void PluginParameterEvents::drainTo (const clap_output_events_t* out, const ClapParameterList& parameters) noexcept
{
    if (out == nullptr || out->try_push == nullptr)
        return;

    // The refused event is not popped, so the next drain starts with it and the order is kept.
    while (const auto* event = queue.front())
    {
        if (! send (*event, *out, parameters))
            return;
        queue.pop();
    }

    for (int i = 0; i < numParameters; ++i)
    {
        const auto index = static_cast<std::uint32_t> (i);

        // Clearing the flag before reading means a push that is lost during this send raises it
        // again. Several lost values collapse into one: if 0.2, 0.5 and 0.7 were all lost, only
        // the parameter's current value is sent.
        if (valueLost[(size_t) i].exchange (false, std::memory_order_acquire))
        {
            const ParameterEvent latest { ParameterEvent::Kind::value, index, parameters.parameterAt (i).getValue() };
            if (! send (latest, *out, parameters))
            {
                // The flag goes back up, so the next drain retries.
                valueLost[(size_t) i].store (true, std::memory_order_relaxed);
                return;
            }
        }

        // Comes after the value of the same parameter; send drops it when the host has no open
        // gesture for it.
        if (gestureEndLost[(size_t) i].exchange (false, std::memory_order_acquire)
            && ! send ({ ParameterEvent::Kind::gestureEnd, index, 0.0f }, *out, parameters))
        {
            gestureEndLost[(size_t) i].store (true, std::memory_order_relaxed);
            return;
        }
    }
}

bool PluginParameterEvents::send (const ParameterEvent& event, const clap_output_events_t& out, const ClapParameterList& parameters) noexcept
{
    const auto index = static_cast<int> (event.parameterIndex);
    const auto open = gestureOpen[(size_t) index];

    if (event.kind == ParameterEvent::Kind::value)
    {
        clap_event_param_value_t change {};
        change.header = { sizeof (change), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        change.param_id = parameters.idAt (index);
        change.cookie = parameters.cookieAt (index);
        // The -1 note, port, channel and key fields tie the change to no particular note.
        change.note_id = -1;
        change.port_index = -1;
        change.channel = -1;
        change.key = -1;
        change.value = parameters.toPlain (index, event.normalisedValue);
        return out.try_push (&out, &change.header);
    }

    const auto begins = event.kind == ParameterEvent::Kind::gestureBegin;
    // A begin while open, or an end while closed, answers true, so the drain pops it and it is
    // never sent.
    if (begins == open)
        return true; // unpaired: already open, or never opened

    clap_event_param_gesture_t gesture {};
    const auto type = begins ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
    gesture.header = { sizeof (gesture), 0, CLAP_CORE_EVENT_SPACE_ID, static_cast<std::uint16_t> (type), 0 };
    gesture.param_id = parameters.idAt (index);

    if (! out.try_push (&out, &gesture.header))
        return false;

    // Updated only after the host has taken the event, so a refused gesture that is retried finds
    // the state unchanged.
    gestureOpen[(size_t) index] = begins;
    return true;
}
} // namespace kestrin::clap
