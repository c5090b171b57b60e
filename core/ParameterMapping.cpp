// Turns the parameters into unit settings. Runs on the audio thread at the start of a block
// after any change, so every unit is written by one thread only.

#include "core/OndrelProcessor.h"

void OndrelProcessor::updateParameters()
{
    setBypassed (! params.bypass->isOn());
}

void OndrelProcessor::setBypassed (bool shouldBeBypassed)
{
    KestrinProcessor::setBypassed (shouldBeBypassed);

    // The delay memories are cleared at the first block of the settled bypass.
    if (shouldBeBypassed)
        clearPending = true;
}
