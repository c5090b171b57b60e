#pragma once

#include "core/OndrelProcessor.h"

/** The few readings of the processor's insides that the tests need and no caller should have:
    what the output shows only through noise, or not at all. */
struct OndrelProcessorProbe
{
    /** The motor's, after the wire path at the host rate. */
    static const EnvelopeFollower& motorNoiseEnvelope (const OndrelProcessor& processor) { return processor.noiseEnvelope; }
    /** The wire engine's, inside the wire path. */
    static const EnvelopeFollower& wireNoiseEnvelope (const OndrelProcessor& processor) { return processor.wireEngine.noiseEnvelope; }
    /** The one of the wire engine in the echo's feedback. */
    static const EnvelopeFollower& echoWireNoiseEnvelope (const OndrelProcessor& processor) { return processor.echo.engine.noiseEnvelope; }

    /** Takes the parameters-changed flag as the audio thread does: whether it was raised. */
    static bool takeParametersChanged (OndrelProcessor& processor) { return processor.parametersChanged.exchange (false); }

    /** The format the impulse responses were last rendered for. A render that is skipped or
        repeated sounds the same; only this bookkeeping tells. */
    static double renderedSampleRate (const OndrelProcessor& processor) { return processor.renderedSampleRate; }
    static int renderedBlockSize (const OndrelProcessor& processor) { return processor.renderedBlockSize; }

    /** The frames the work and dry buffers hold. They grow with malloc, which no count of
        operator new sees. */
    static int workBufferSamples (const OndrelProcessor& processor) { return processor.dryBuffer.getNumSamples(); }

    /** Whether every loop player has its decoded loop, so it plays from its seeded start. */
    static bool everyLoopIsInPlace (const OndrelProcessor& processor)
    {
        return processor.motorPlayer.isReady() && processor.musicPlayer.isReady() && processor.wireEngine.hissPlayer.isReady()
               && processor.echo.engine.hissPlayer.isReady();
    }

    /** The two impulse-response engines, whose partitions and buffers follow the prepared block. */
    static const kestrin::ConvolverEngine& speakerResponse (const OndrelProcessor& processor) { return processor.speakerResponse; }
    static const kestrin::ConvolverEngine& micResponse (const OndrelProcessor& processor) { return processor.micResponse; }
};
