#pragma once

#include <utility>

#include "core/OndrelProcessor.h"

namespace benchmarks
{
/** Every stage at work: strong wow and flutter, drops and clicks, the echo on with dirty
    routing and high feedback, microphone and speaker on. */
inline void makeBusy (OndrelProcessor& processor)
{
    const std::pair<juce::AudioProcessorParameter*, float> busy[] = {
        { processor.params.wowFlutter, 0.9f }, { processor.params.drops, 0.8f },   { processor.params.clicks, 0.8f },
        { processor.params.echoBypass, 1.0f }, { processor.params.routing, 1.0f }, { processor.params.echoFeedback, 0.7f },
        { processor.params.mic, 1.0f },        { processor.params.speaker, 1.0f },
    };
    for (const auto& [parameter, value] : busy)
        parameter->setValueNotifyingHost (value);
}
} // namespace benchmarks
