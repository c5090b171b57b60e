#pragma once

/** Stereo-linked feed-forward compressor in the log domain: the louder channel's level above
    the threshold, in dB, is smoothed by an attack/release envelope and turned into one gain
    for both channels. */
namespace chunkware_simple
{
/** One-pole time constant: coefficient = e^(-1000 / (timeMs * sampleRate)). */
class EnvelopeDetector
{
public:
    explicit EnvelopeDetector (double milliseconds = 1.0, double rate = 44100.0) noexcept;
    virtual ~EnvelopeDetector() = default;

    virtual void setTime (double milliseconds) noexcept;
    virtual double getTime() const noexcept { return timeMs; }
    virtual void setSampleRate (double rate) noexcept;
    virtual double getSampleRate() const noexcept { return sampleRate; }

    double getCoefficient() const noexcept { return coefficient; }

protected:
    virtual void updateCoefficient() noexcept;

    double sampleRate;
    double timeMs;
    double coefficient = 0.0;
};

class AttRelEnvelope
{
public:
    AttRelEnvelope (double attackMs, double releaseMs, double rate = 44100.0) noexcept;
    virtual ~AttRelEnvelope() = default;

    /** Times of 0 or less become 0.00001 ms: the envelope then follows at once. */
    virtual void setAttack (double milliseconds) noexcept;
    virtual double getAttack() const noexcept { return attack.getTime(); }
    virtual void setRelease (double milliseconds) noexcept;
    virtual double getRelease() const noexcept { return release.getTime(); }
    virtual void setSampleRate (double rate) noexcept;
    virtual double getSampleRate() const noexcept { return attack.getSampleRate(); }

protected:
    EnvelopeDetector attack;
    EnvelopeDetector release;
};

class SimpleComp : public AttRelEnvelope
{
public:
    SimpleComp() noexcept;

    virtual void setThreshold (double decibels) noexcept { thresholdDb = decibels; }

    /** Output dB per input dB above the threshold (0.46 is about 2.2:1); 0 or less becomes
        0.000001. */
    virtual void setRatio (double slope) noexcept;
    virtual double getThreshold() const noexcept { return thresholdDb; }
    virtual double getRatio() const noexcept { return ratio; }
    virtual void resetEnvelope() noexcept { envelopeDb = initialEnvelopeDb; }

    /** Compresses a stereo block in place. */
    void process (float* left, float* right, int numSamples) noexcept;

    double getEnvelopeDb() const noexcept { return envelopeDb; }

private:
    static constexpr double initialEnvelopeDb = 1.0e-25;

    double levelSurelyBelowThreshold() const noexcept;
    double decibelsAboveThreshold (double level, double quietLevel) const noexcept;

    double thresholdDb = 0.0;
    double ratio = 1.0;
    double envelopeDb = initialEnvelopeDb;
};
} // namespace chunkware_simple
