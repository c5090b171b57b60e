// Our convolver engine against JUCE's zero-latency convolution and plain direct convolution,
// and our real FFTs (double and single precision) against JUCE's. Times are per stereo output
// frame (ns/sample) so that rows of different block and call sizes compare directly; the rows
// of one case sit side by side.
//
//   ./benchmarks/ondrel-benchmarks --benchmark_min_time=0.2

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include "OndrelAudioData.h"
#include "dsp/AudioFFT.h"
#include "dsp/FloatFFT.h"
#include "dsp/ConvolverEngine.h"

namespace
{
// One convolution case: a WAV image held in memory, not owned here, with the host rate the engine
// renders it for, so one stored file can appear under two rates.
struct ResponseSource
{
    std::string name;
    const void* data;
    size_t size;
    double hostRate;
};

// A 20000-frame decaying noise response as a 24-bit WAV at 48 kHz, made once.
const juce::MemoryBlock& longResponseFile()
{
    // Built on first use by the lambda, so both uses in responses() share one block that lives
    // until the program ends.
    static const juce::MemoryBlock bytes = []
    {
        // The envelope exp(-3 i / frames) brings the last frame down to about e^-3, roughly 5 % of
        // full scale, so the tail still carries energy across all 20000 taps.
        constexpr int frames = 20000;
        juce::AudioBuffer<float> source (1, frames);
        // A fixed seed gives every run and every contender the same response.
        std::mt19937 random (1);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        for (int i = 0; i < frames; ++i)
            source.setSample (0, i, sample (random) * std::exp (-3.0f * float (i) / frames));

        juce::MemoryBlock block;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (block, false), 48000.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (source, 0, frames);
        // Destroying the writer completes the WAV data in block, so it must happen before the
        // block is returned.
        writer.reset();
        return block;
    }();
    return bytes;
}

// Five cases: the stored mic and speaker responses, each rendered for 44.1 and 48 kHz hosts, plus
// the long synthetic one at 48 kHz.
std::vector<ResponseSource> responses()
{
    return {
        { "mic3050@44k1", OndrelAudioData::mic_response_wav, (size_t) OndrelAudioData::mic_response_wavSize, 44100.0 },
        { "mic3050@48k", OndrelAudioData::mic_response_wav, (size_t) OndrelAudioData::mic_response_wavSize, 48000.0 },
        { "speaker1977@44k1", OndrelAudioData::speaker_response_wav, (size_t) OndrelAudioData::speaker_response_wavSize, 44100.0 },
        { "speaker1977@48k", OndrelAudioData::speaker_response_wav, (size_t) OndrelAudioData::speaker_response_wavSize, 48000.0 },
        { "noise20000@48k", longResponseFile().getData(), longResponseFile().getSize(), 48000.0 },
    };
}

// Seed 7 makes the input identical for every benchmark; both channels draw from one generator, so
// they differ from each other.
juce::AudioBuffer<float> noiseBlock (int samples)
{
    juce::AudioBuffer<float> buffer (2, samples);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (channel, i, sample (random));
    return buffer;
}

// The rate of processed frames, inverted, is seconds per frame; e.g. 1000 iterations of 129 frames
// in 1 ms gives 129000 frames in 0.001 s, about 7.75 ns per frame.
void reportPerSample (benchmark::State& state, int callSize)
{
    state.counters["ns/sample"] = benchmark::Counter (double (state.iterations()) * callSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runEngine (benchmark::State& state, ResponseSource source, int block, int call)
{
    kestrin::ConvolverEngine engine;
    engine.loadImpulseResponse (source.data, source.size, source.hostRate, block, 0.57f);

    ValueSmoother mic;
    mic.setTarget (1.0f);
    mic.reset (source.hostRate, 0.01);

    auto input = noiseBlock (call);
    auto buffer = input;

    for (auto _ : state)
    {
        // Restoring the input each iteration keeps the in-place output from feeding back as the
        // next input; the JUCE case pays for the same copy.
        buffer.makeCopyOf (input, true);
        engine.process (buffer, call, mic);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerSample (state, call);
}

void runJuce (benchmark::State& state, ResponseSource source, int block, int call)
{
    // JUCE gets the very response our engine renders, at the host rate, untouched.
    kestrin::ConvolverEngine engine;
    engine.loadImpulseResponse (source.data, source.size, source.hostRate, block, 0.57f);
    // Copying the rendered response lets JUCE convolve the very taps our engine uses, and its
    // length becomes the sign that JUCE has installed it.
    juce::AudioBuffer<float> response (engine.getRenderedResponse());
    const int responseLength = response.getNumSamples();

    juce::dsp::Convolution convolution { juce::dsp::Convolution::Latency { 0 } };
    convolution.prepare ({ source.hostRate, (juce::uint32) block, 2 });
    // A mono response applied to both channels, neither trimmed nor normalised, so the installed
    // size can equal responseLength exactly.
    convolution.loadImpulseResponse (std::move (response), source.hostRate, juce::dsp::Convolution::Stereo::no,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);

    auto input = noiseBlock (call);
    auto buffer = input;
    const auto processOnce = [&]
    {
        buffer.makeCopyOf (input, true);
        juce::dsp::AudioBlock<float> audio (buffer);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
    };

    // The response is installed from JUCE's background queue and then cross-faded in.
    for (int attempt = 0; attempt < 2000 && convolution.getCurrentIRSize() != responseLength; ++attempt)
    {
        processOnce();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    if (convolution.getCurrentIRSize() != responseLength)
    {
        state.SkipWithError ("JUCE's convolution did not take the response");
        return;
    }
    // One second of audio lets the cross-fade end before timing starts; at 48 kHz with calls of
    // 129 frames this is 373 calls.
    for (int done = 0; done < int (source.hostRate); done += call)
        processOnce();

    for (auto _ : state)
    {
        processOnce();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerSample (state, call);
}

void runDirect (benchmark::State& state, ResponseSource source, int block, int call)
{
    kestrin::ConvolverEngine engine;
    engine.loadImpulseResponse (source.data, source.size, source.hostRate, block, 0.57f);
    // Only channel 0 of the rendered response is used, for both channels.
    const auto& rendered = engine.getRenderedResponse();
    const int taps = rendered.getNumSamples();
    // Reversing the taps lets the inner loop walk the response and the input history in the same
    // direction.
    std::vector<float> reversed (rendered.getReadPointer (0), rendered.getReadPointer (0) + taps);
    std::reverse (reversed.begin(), reversed.end());

    // Per channel: the last taps - 1 inputs followed by the call's inputs.
    std::vector<std::vector<float>> history (2, std::vector<float> ((size_t) (taps - 1 + call), 0.0f));
    auto input = noiseBlock (call);
    auto buffer = input;

    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            auto& line = history[(size_t) channel];
            // Moves the last taps - 1 inputs of the previous call to the front, keeping just the
            // history the next outputs need.
            std::copy (line.end() - (taps - 1), line.end(), line.begin());
            std::copy (input.getReadPointer (channel), input.getReadPointer (channel) + call, line.begin() + (taps - 1));

            float* out = buffer.getWritePointer (channel);
            for (int n = 0; n < call; ++n)
            {
                // x[0] is the input taps - 1 frames before frame n, so the sum is out[n] = Σ
                // h[j]·in[n - j]; with 3 taps, out[0] = h2·in[-2] + h1·in[-1] + h0·in[0].
                const float* x = line.data() + n;
                float sum = 0.0f;
                for (int k = 0; k < taps; ++k)
                    sum += reversed[(size_t) k] * x[k];
                out[n] = sum;
            }
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerSample (state, call);
}

// Transform must offer init(size) and a real fft/ifft over size samples and size/2 + 1 bins; each
// iteration times a forward and inverse pair, with the inverse writing back into signal.
template <typename Transform>
void runOurFFT (benchmark::State& state, int size)
{
    Transform fft;
    fft.init ((size_t) size);
    std::vector<float> signal ((size_t) size), re ((size_t) size / 2 + 1), im ((size_t) size / 2 + 1);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    for (auto& v : signal)
        v = sample (random);

    for (auto _ : state)
    {
        fft.fft (signal.data(), re.data(), im.data());
        fft.ifft (signal.data(), re.data(), im.data());
        benchmark::DoNotOptimize (signal.data());
    }
}

void runJuceFFT (benchmark::State& state, int size)
{
    // The FFT order is log2 of the size, e.g. 10 for 1024; the real-only transforms need 2 × size
    // floats of room, hence data's length.
    juce::dsp::FFT fft (juce::roundToInt (std::log2 (size)));
    std::vector<float> data ((size_t) size * 2, 0.0f);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    for (int i = 0; i < size; ++i)
        data[(size_t) i] = sample (random);

    for (auto _ : state)
    {
        // Passing true skips the upper half of the spectrum, which the inverse does not need.
        fft.performRealOnlyForwardTransform (data.data(), true);
        fft.performRealOnlyInverseTransform (data.data());
        benchmark::DoNotOptimize (data.data());
    }
}

const bool registered = []
{
    for (const auto& source : responses())
        for (const int block : { 32, 64, 256, 512, 1024 })
            for (const int call : { block, std::max (1, block / 4 + 1) })
            {
                const auto name = "Convolution/" + source.name + "/block:" + std::to_string (block)
                                  + "/call:" + std::to_string (call);
                // 5 responses × 5 block sizes × 2 call sizes give 50 cases, each registered with
                // three contenders side by side.
                benchmark::RegisterBenchmark ((name + "/ConvolverEngine").c_str(), runEngine, source, block, call);
                benchmark::RegisterBenchmark ((name + "/juce::dsp::Convolution").c_str(), runJuce, source, block, call);
                benchmark::RegisterBenchmark ((name + "/direct").c_str(), runDirect, source, block, call);
            }

    for (const int size : { 64, 256, 1024, 4096 })
    {
        benchmark::RegisterBenchmark (("FFTForwardInverse/" + std::to_string (size) + "/OouraFFT").c_str(), runOurFFT<kestrin::details::OouraFFT>, size);
        benchmark::RegisterBenchmark (("FFTForwardInverse/" + std::to_string (size) + "/FloatFFT").c_str(), runOurFFT<kestrin::details::FloatFFT>, size);
        benchmark::RegisterBenchmark (("FFTForwardInverse/" + std::to_string (size) + "/juce::dsp::FFT").c_str(), runJuceFFT, size);
    }
    // The value is never read; initialising it runs the registration before the benchmarks start.
    return true;
}();
} // namespace
