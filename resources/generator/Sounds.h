#pragma once

#include "SignalTools.h"

/** The embedded sounds, each synthesised from a fixed seed. Lengths and rates follow
    EmbeddedAudioDesign.h. */
namespace generator
{
/** Wire hiss with a touch of mains hum; mono, about -27 dBFS RMS. */
Signal makeHissLoop();

/** A small drive motor: hum, commutator whine and mechanical texture; mono. */
Signal makeMotorLoop();

/** A four-bar funk groove (drums, bass, chord stabs); stereo, peaks near -8 dBFS before encoding. */
std::vector<Signal> makeMusicLoop();

/** Carbon telephone microphone: band-passed about 300 Hz to 3.4 kHz with resonances; unit energy. */
Signal makeMicResponse();

/** A small loudspeaker in a closed box; unit energy. */
Signal makeSpeakerResponse();
} // namespace generator
