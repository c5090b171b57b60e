#pragma once

#include "core/OndrelProcessor.h"

/** The one reading of the processor's insides that the tests need and no caller should have:
    the three noise-envelope followers, whose timing the output shows only through noise. */
struct OndrelProcessorProbe
{
    /** The motor's, after the wire path at the host rate. */
    static const EnvelopeFollower& motorNoiseEnvelope (const OndrelProcessor& processor) { return processor.noiseEnvelope; }
    /** The wire engine's, inside the wire path. */
    static const EnvelopeFollower& wireNoiseEnvelope (const OndrelProcessor& processor) { return processor.wireEngine.noiseEnvelope; }
    /** The one of the wire engine in the echo's feedback. */
    static const EnvelopeFollower& echoWireNoiseEnvelope (const OndrelProcessor& processor) { return processor.echo.engine.noiseEnvelope; }
};
