/*
 * Default block loops for effects that override only process(): each calls the virtual process()
 * once per left/right pair, and the mixed loop does so through processWithSwitchBlend.
 */
#include "dsp/EffectProcessor.h"

namespace kestrin
{
void EffectProcessor::processBlock (float* left, float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        process (left[i], right[i]);
}

void EffectProcessor::processBlockWithMix (float* left, float* right, int numSamples, ValueSmoother& switchSmoother)
{
    processWithSwitchBlend (left, right, numSamples, switchSmoother,
                            [this] (float& l, float& r) { process (l, r); });
}
} // namespace kestrin
