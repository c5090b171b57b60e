#include "dsp/EffectProcessor.h"

namespace kestrin
{
void EffectProcessor::processBlock (float* left, float* right, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        process (left[i], right[i]);
}

void EffectProcessor::processBlockWithMix (float* left, float* right, int numSamples, KestrinParameterBool& switchParameter)
{
    processWithSwitchBlend (left, right, numSamples, switchParameter.smoothedValue,
                            [this] (float& l, float& r) { process (l, r); });
}
} // namespace kestrin
