#pragma once

#include <complex>

#include "dsp/Biquad.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/Lfo.h"
#include "dsp/OnePole.h"
#include "dsp/Playback.h"
#include "dsp/StateVariableFilter.h"
#include "dsp/StereoRing.h"
#include "dsp/ValueSmoother.h"

/** The sound of the moving wire: fixed input shaping and band-limiting, a short delay of up to
    about 44 ms that wanders with wow and flutter, slow random level dips, a hiss loop that may
    follow the input's envelope, and a gentle asymmetric saturation.

    Every frame sounds as if processed one at a time; blocks run unit by unit over runs of
    frames where that gives the same floats. With no modulation the frame written is the frame
    read, so the dry path has no delay. A non-finite output becomes silence and restarts the
    engine from clean filters and an empty memory; every output is bounded to +-10. */
struct WireEngine
{
    /** The cycle read positions are counted on: the memory once had this many frames, and
        counting on it keeps every read's fraction, and so the sound, as it was. */
    static constexpr int positionCycle = 480000;

    /** The largest wander of the delay, at Wow Flutter 1, in seconds. */
    static double longestDelaySeconds() noexcept;

    /** The frames the memory keeps at a rate: the longest wander with room to spare. */
    static int ringLengthFor (double rate) noexcept;

    WireEngine();

    /** A repeated rate only re-arms the engine; a new rate sizes the memory for it (which
        allocates) and sets every filter up again. */
    void prepare (double rate);

    /** Clears the memory, the filters and the dips; the wander, the LFOs and the hiss carry on. */
    void reset();

    /** Wow Flutter 0..1 takes effect at once; the modulation smoother still softens it. Values
        outside are held to the range, which keeps the wander within the memory. */
    void setWowFlutter (float value);

    /** Drops 0..1 sets the depth of the slow level dips, ramped over 10 ms. */
    void setDipAmount (float value);

    void setNoiseEnvelope (bool on) noexcept { noiseEnvelopeOn = on; }

    /** Tests fix the random wander, dips and hiss start; the product keeps its clock seeds. */
    void setRandomSeed (juce::int64 seed) noexcept;

    /** The same output as processSample on every frame in turn, computed in stages over runs
        of frames where that gives the same result (see processStages). */
    void processBlock (float* left, float* right, int numSamples) noexcept;
    void processSample (float& left, float& right) noexcept;

    /** processSample for a caller that already runs with flush-to-zero, such as the echo's
        feedback path: switching the floating-point mode per sample costs more than the frame. */
    void processSampleWithoutDenormalGuard (float& left, float& right) noexcept { processFrame (left, right); }

    /** processBlock for a caller that already runs with flush-to-zero. */
    void processBlockWithoutDenormalGuard (float* left, float* right, int numSamples) noexcept;

    /** The wire's cubic pre-shaper into the saturation curve. */
    float shapeSample (float x) const noexcept;

    /** The gain and phase that the wire's filters give a steady tone of this frequency when the
        engine runs at `rate` (as prepared there, whatever rate it runs at now). The wander, the
        dips and the small share of the saturation that runs beside the wire are left out: what
        this tells is how the sound of the wire's filters shifts with the rate. */
    std::complex<double> filterResponseAt (double hz, double rate) const noexcept;

    /** Not a real rate: the rate until a preparation has completed, so the next one sets up. */
    static constexpr double unpreparedRate = 44100.42;
    double sampleRate = unpreparedRate;
    bool ready = false;
    StereoRing delayBuffer { 4 };
    double readPosition = 0.0;
    ValueSmoother crossfeed;
    ValueSmoother saturationMix;
    bool noiseEnvelopeOn = false;
    OnePole modulationSmoother;
    OnePole dipSmoother;
    StateVariableFilter inputLowPass;
    StateVariableFilter bandLowPass;
    StateVariableFilter inputHighPass;
    StateVariableFilter bandHighPass;
    Biquad lowPeak;
    Biquad highPeak;
    StateVariableFilter saturationLowPass;
    StateVariableFilter outputHighPass;
    Biquad shelf;
    ValueSmoother shelfGain;
    Lfo wowLfo;
    Lfo flutterLfo;
    Lfo dipLfo;
    kestrin::Playback hissPlayer;
    EnvelopeFollower noiseEnvelope;
    double k1 = 1.128409090909091;
    double k2 = 0.10113636363636364;

private:
    static constexpr int stageLength = StereoRing::maxStagedFrames;

    void processFrame (float& left, float& right) noexcept;
    void writeFrame (float left, float right, double dip, float hissEnvelope) noexcept;
    static float drive (float x) noexcept;
    float saturatedBlend (float x, int channel, float mix) noexcept;
    void advanceModulation() noexcept;
    void setFixedFilterFrequencies();

#if ONDREL_STEREO_VECTORS
    // The staged path: every unit runs over the whole run before the next one starts.
    bool canProcessInStages (const float* left, const float* right, int numFrames) const noexcept;
    bool filtersAreSteady() const noexcept;
    void processStages (float* left, float* right, int numFrames) noexcept;
    void followHissEnvelope (const float* left, const float* right, int numFrames) noexcept;
    void shelveAndShape (float* left, float* right, int numFrames) noexcept;
    StereoFloat shapeFrame (StereoFloat x) const noexcept;
    static StereoFloat driveFrame (StereoFloat x) noexcept;
    void planModulation (int numFrames) noexcept;
    void writeStage (const float* left, const float* right, int numFrames) noexcept;
    void filterBand (float* left, float* right, int numFrames) noexcept;
    void readStage (float* left, float* right, int numFrames) noexcept;
    void saturateAndFinish (float* left, float* right, int numFrames) noexcept;
    void boundOutput (float* left, float* right, int numFrames) noexcept;
#endif

    /** Set when a non-finite value reached the delay memory or the filters before it, cleared
        by reset(): until then only frame-by-frame processing finds the sample where it comes
        out and restarts there. */
    bool mayHoldNonFinite = false;
    float hissEnvelopes[stageLength] {};
    double readPositions[stageLength] {};
    double dips[stageLength] {};
    float hissSamples[stageLength] {};
};
