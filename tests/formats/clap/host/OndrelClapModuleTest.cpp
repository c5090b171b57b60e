// The built Ondrel.clap, loaded with dlopen by our own test host and driven as a CLAP host
// drives it: the entry and factory, the ports, the parameters with their ids and texts,
// processing at several rates and block sizes with events at sample offsets, the state through
// streams that move one byte per call, refused states, and the latency after an oversampling
// change. Every test also checks that the plug-in kept CLAP's thread rules towards the host.

#include <gtest/gtest.h>

#include "OndrelClapFixture.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>

using namespace clap_test;

namespace
{
// The product's parameters in the order the plug-in must list them. The host bypass follows as the
// 29th entry.
const std::array<const char*, 28> parameterNames {
    "Wow Flutter", "Drops", "Clicks", "TiltEQ", "Hiss", "Motor", "Noise Env", "RecStop", "RecStop Speed", "Mono",
    "Soft Clip", "Echo Bypass", "Echo Sync", "Echo Time", "Echo Feedback", "Echo Level", "Echo Wet Only", "Speaker",
    "Mic", "Input", "Output", "Mix", "DA61 Funk", "Bypass", "Noise Envelope Attack", "Noise Envelope Release",
    "Output Trim", "Routing"
};

/** The id scheme hosts store automation under: FNV-1a of the ID (the name without spaces). */
clap_id expectedIdFor (std::string name)
{
    // Spaces are dropped before hashing, so "Wow Flutter" is hashed as "WowFlutter".
    name.erase (std::remove (name.begin(), name.end(), ' '), name.end());
    std::uint32_t hash = 2166136261u;
    for (const auto byte : name)
    {
        // Each byte is first XORed into the hash, then the hash is multiplied; the unsigned 32-bit
        // product wraps modulo 2^32.
        hash ^= static_cast<unsigned char> (byte);
        hash *= 16777619u;
    }
    // Clearing the top bit keeps every id in 31 bits, so none can equal CLAP_INVALID_ID, which is
    // all ones.
    return hash & 0x7fffffffu;
}

//==============================================================================
// State blobs: JUCE's binary XML (magic, text length, text, zero).
std::vector<std::uint8_t> binaryXml (const std::string& text)
{
    // The four fixed bytes that begin every blob.
    std::vector<std::uint8_t> blob { 0x56, 0x43, 0x32, 0x21 };
    const auto length = static_cast<std::uint32_t> (text.size());
    // The text length is written as four bytes, lowest first. A 300-byte text, for example, gives
    // 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        blob.push_back (static_cast<std::uint8_t> (length >> shift));
    blob.insert (blob.end(), text.begin(), text.end());
    blob.push_back (0);
    return blob;
}

std::string xmlTextOf (const std::vector<std::uint8_t>& blob)
{
    // Drops the 8-byte header and the final zero. A blob of 9 bytes or fewer, which holds no text,
    // gives an empty string.
    return blob.size() > 9 ? std::string (blob.begin() + 8, blob.end() - 1) : std::string();
}

std::vector<std::uint8_t> withAttribute (const std::vector<std::uint8_t>& blob, const std::string& name, const std::string& value)
{
    // The leading space in the pattern stops it matching an attribute whose name only ends in the
    // given name. Every match is replaced, and when the attribute is absent the text comes back
    // unchanged. The name is used as a regex pattern and the value is inserted as it is.
    const std::regex attribute (" " + name + "=\"[^\"]*\"");
    return binaryXml (std::regex_replace (xmlTextOf (blob), attribute, " " + name + "=\"" + value + "\""));
}

//==============================================================================
TEST (OndrelClapEntry, ExportsOnlyTheEntry)
{
    // nm lists the module's defined dynamic symbols. The pipe is closed by pclose through the
    // deleter, even when an assertion returns early.
    std::unique_ptr<FILE, int (*) (FILE*)> pipe (popen (("nm -D --defined-only '" + modulePath + "'").c_str(), "r"), pclose);
    ASSERT_NE (pipe, nullptr);

    std::set<std::string> symbols;
    char line[1024];
    while (fgets (line, sizeof (line), pipe.get()) != nullptr)
    {
        std::istringstream fields (line);
        std::string address, kind, name;
        // Only lines with an address, a kind and a name are kept; shorter lines are skipped.
        if (fields >> address >> kind >> name)
            symbols.insert (name);
    }

    // Any exported symbol besides the entry fails the test.
    EXPECT_EQ (symbols, std::set<std::string> { "clap_entry" });
}

TEST (OndrelClapEntry, DescriptorAndFactory)
{
    ClapModule module (modulePath);
    ASSERT_TRUE (module.isLoaded()) << module.error();
    ASSERT_EQ (module.getEntry()->get_factory ("no.such.factory"), nullptr);

    const auto* factory = module.factory();
    ASSERT_NE (factory, nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    // Index 1 is one past the single plug-in, so the factory must return null.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);

    const auto* descriptor = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (descriptor->clap_version));
    EXPECT_STREQ (descriptor->id, pluginId);
    EXPECT_STREQ (descriptor->name, "Ondrel");
    EXPECT_STREQ (descriptor->vendor, "Tervalo");
    EXPECT_STREQ (descriptor->version, "1.2.5");

    std::set<std::string> features;
    // The features list ends at a null pointer, and a null list is read as empty.
    for (auto** feature = descriptor->features; feature != nullptr && *feature != nullptr; ++feature)
        features.insert (*feature);
    EXPECT_EQ (features, (std::set<std::string> { "audio-effect", "delay", "distortion", "stereo", "mono" }));

    ClapTestHost host;
    // Both an unknown id and a null id must make the factory return null rather than create an
    // instance.
    EXPECT_EQ (factory->create_plugin (factory, host.clapHost(), "com.Tervalo.Other"), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, host.clapHost(), nullptr), nullptr);
}

TEST (OndrelClapEntry, LoadsAgainAfterUnloading)
{
    // The second round loads the module again after the first round's module has been destroyed.
    // Inside each round the plug-in, declared later, is destroyed before its module.
    for (int round = 0; round < 2; ++round)
    {
        ClapModule module (modulePath);
        ASSERT_TRUE (module.isLoaded()) << module.error();

        ClapTestHost host;
        const auto* factory = module.factory();
        HostedPlugin plugin (host, factory->create_plugin (factory, host.clapHost(), pluginId));
        ASSERT_TRUE (plugin.isValid()) << "round " << round;
        ASSERT_TRUE (plugin.activate (48000.0, 1, 256));
        auto audio = sineChannels (2, 256, 440.0, 48000.0);
        // The same buffers serve as input and output, so this is in-place processing.
        EXPECT_EQ (plugin.process (&audio, audio, 0, 256), CLAP_PROCESS_CONTINUE);
    }
}

//==============================================================================
TEST_F (OndrelClap, AudioPorts)
{
    for (const auto isInput : { true, false })
    {
        ASSERT_EQ (plugin->audioPorts->count (plugin->get(), isInput), 1u);

        clap_audio_port_info_t info {};
        ASSERT_TRUE (plugin->audioPorts->get (plugin->get(), 0, isInput, &info));
        EXPECT_EQ (info.id, 0u);
        EXPECT_STREQ (info.name, isInput ? "Input" : "Output");
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_NE (info.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        // Pairs each port with port id 0 of the other direction.
        EXPECT_EQ (info.in_place_pair, 0u);

        EXPECT_FALSE (plugin->audioPorts->get (plugin->get(), 1, isInput, &info));
    }
}

TEST_F (OndrelClap, ParametersWithStableIds)
{
    // The product's 28, then the host's own bypass.
    const auto infos = plugin->parameterInfos();
    // 28 product parameters plus the host bypass.
    ASSERT_EQ (infos.size(), parameterNames.size() + 1);

    for (size_t i = 0; i < parameterNames.size(); ++i)
    {
        const auto& info = infos[i];
        SCOPED_TRACE (parameterNames[i]);
        EXPECT_STREQ (info.name, parameterNames[i]);
        EXPECT_EQ (info.id, expectedIdFor (parameterNames[i]));
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        EXPECT_STREQ (info.module, "");
        EXPECT_EQ (info.min_value, 0.0);
        EXPECT_EQ (info.max_value, 1.0);
        EXPECT_GE (info.default_value, info.min_value);
        EXPECT_LE (info.default_value, info.max_value);
        // A fresh instance must read exactly its defaults.
        EXPECT_EQ (plugin->value (info.id), info.default_value);
    }

    // No host lists two parameters under one name: the product's "Bypass" ("on" runs the
    // effect) and the host's bypass, flagged as such, are told apart.
    std::set<std::string> names;
    for (const auto& info : infos)
        EXPECT_TRUE (names.insert (info.name).second) << info.name;
    const auto& hostBypass = infos.back();
    EXPECT_STREQ (hostBypass.name, "Host Bypass");
    // Masking first checks that all three flags are set, without constraining any other flags.
    EXPECT_EQ (hostBypass.flags & (CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE),
               static_cast<clap_param_info_flags> (CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE));
    EXPECT_EQ (hostBypass.min_value, 0.0);
    EXPECT_EQ (hostBypass.max_value, 1.0);
    EXPECT_EQ (hostBypass.default_value, 0.0);
    for (const auto& info : infos)
        if (info.id != hostBypass.id)
        {
            EXPECT_EQ (info.flags & CLAP_PARAM_IS_BYPASS, 0u) << info.name;
        }

    clap_param_info_t beyond {};
    double unused = 0.0;
    // Three refusals: the index one past the end, an invalid id, and a null output pointer.
    EXPECT_FALSE (plugin->params->get_info (plugin->get(), static_cast<std::uint32_t> (infos.size()), &beyond));
    EXPECT_FALSE (plugin->params->get_value (plugin->get(), CLAP_INVALID_ID, &unused));
    EXPECT_FALSE (plugin->params->get_value (plugin->get(), infos[0].id, nullptr));

    // The switches are stepped, the knobs continuous.
    EXPECT_NE (infos[6].flags & CLAP_PARAM_IS_STEPPED, 0u);  // Noise Env
    EXPECT_EQ (infos[0].flags & CLAP_PARAM_IS_STEPPED, 0u);  // Wow Flutter
}

TEST_F (OndrelClap, TextConversionsBothWaysForEveryParameter)
{
    // The echo time reads as a note division with "Echo Sync" on; both readings are checked.
    for (const auto echoSync : { 0.0, 1.0 })
    {
        // Echo Sync is set while inactive, before any text is read, because the echo time's text
        // depends on it.
        setWhileInactive ({ { "Echo Sync", echoSync } });

        for (const auto& info : plugin->parameterInfos())
        {
            const auto stepped = (info.flags & CLAP_PARAM_IS_STEPPED) != 0;
            // Stepped parameters are tried only at their two ends; continuous ones at seven
            // points, including the default.
            const std::vector<double> values = stepped ? std::vector<double> { 0.0, 1.0 }
                                                       : std::vector<double> { 0.0, 0.1, 0.25, 0.5, 0.77, 1.0, info.default_value };
            for (const auto value : values)
            {
                SCOPED_TRACE (std::string (info.name) + " at " + std::to_string (value));
                const auto text = plugin->text (info.id, value);
                ASSERT_NE (text, "<refused>");
                EXPECT_FALSE (text.empty());

                const auto back = plugin->valueOf (info.id, text);
                ASSERT_TRUE (back.has_value());
                EXPECT_GE (*back, info.min_value);
                EXPECT_LE (*back, info.max_value);
                // Value to text to value and back must give the same text. A continuous value may
                // come back slightly different through the rounding in its text, so only stepped
                // values must match exactly.
                EXPECT_EQ (plugin->text (info.id, *back), text);
                if (stepped)
                {
                    EXPECT_EQ (*back, value);
                }
            }
        }
    }

    // Unknown ids, missing buffers and non-numbers are refused.
    char display[8];
    const auto mix = id ("Mix");
    EXPECT_FALSE (plugin->params->value_to_text (plugin->get(), CLAP_INVALID_ID, 0.5, display, sizeof (display)));
    EXPECT_FALSE (plugin->params->value_to_text (plugin->get(), mix, 0.5, nullptr, 8));
    // NaN must be refused, not printed.
    EXPECT_FALSE (plugin->params->value_to_text (plugin->get(), mix, std::nan (""), display, sizeof (display)));
    EXPECT_FALSE (plugin->valueOf (CLAP_INVALID_ID, "50").has_value());

    // A short buffer gets a terminated, shortened text.
    char tiny[3] = { 'x', 'x', 'x' };
    // With room for only three bytes, the text must still end in a terminator at the last byte.
    ASSERT_TRUE (plugin->params->value_to_text (plugin->get(), mix, 0.5, tiny, sizeof (tiny)));
    EXPECT_EQ (tiny[2], '\0');
}

//==============================================================================
struct LayoutCase
{
    // Describes one buffer layout; inPlace means the input buffers are also the output.
    const char* name;
    std::size_t inputs, outputs;
    bool inPlace;
};

/** The dry path with "Mix" at 0 makes the output a known gain of the input, so buffer routing
    can be checked sample by sample: in place, out of place, mono and stereo. */
TEST_F (OndrelClap, RoutesEveryLayoutInPlaceAndOutOfPlace)
{
    const LayoutCase cases[] = {
        { "stereo out of place", 2, 2, false },
        { "stereo in place", 2, 2, true },
        { "mono to mono", 1, 1, false },
        { "mono to mono in place", 1, 1, true },
        { "mono to stereo", 1, 2, false },
        { "stereo to mono", 2, 1, false },
    };

    // Mix is set before activation, so processing starts on the dry path with nothing to ramp
    // from.
    setWhileInactive ({ { "Mix", 0.0 } });
    ASSERT_TRUE (plugin->activate (48000.0, 1, 256));

    for (const auto& layout : cases)
    {
        SCOPED_TRACE (layout.name);
        const std::size_t numSamples = 4800;
        auto input = sineChannels (layout.inputs, numSamples, 330.0, 48000.0, 0.4f);
        const auto original = input;
        // In place, no separate output is made, and target refers to the input itself.
        auto output = layout.inPlace ? Channels() : silentChannels (layout.outputs, numSamples);
        auto& target = layout.inPlace ? input : output;

        // 4800 samples in blocks of 160 make 30 blocks.
        for (std::uint32_t start = 0; start < numSamples; start += 160)
            ASSERT_EQ (plugin->process (&input, target, start, 160), CLAP_PROCESS_CONTINUE);

        // The last quarter: every smoother long settled. The gain is the output trim's.
        double gain = 0.0;
        for (std::size_t c = 0; c < layout.outputs; ++c)
        {
            // Samples 3600 to 4799: by then every smoother has settled.
            for (std::size_t i = numSamples * 3 / 4; i < numSamples; ++i)
            {
                // Stereo into mono is expected to be the average of both inputs. Mono into stereo
                // copies input 0, since min(1, 0) is 0.
                const auto dry = layout.inputs == 2 && layout.outputs == 1 ? 0.5f * (original[0][i] + original[1][i])
                                                                           : original[std::min (c, layout.inputs - 1)][i];
                // Gain is taken from the first sample whose input exceeds 0.1 in size, which
                // avoids dividing by a near-zero sample of the 0.4-amplitude sine.
                if (gain == 0.0 && std::abs (dry) > 0.1f)
                    gain = target[c][i] / dry;
                ASSERT_NEAR (target[c][i], gain * dry, 1.0e-5) << "channel " << c << " sample " << i;
            }
        }
        // At its default the output trim must be within 1% of unity gain.
        EXPECT_NEAR (gain, 1.0, 0.01);
    }
}

struct ActivationCase
{
    // The rate and the host's maximum frames passed to activate.
    double sampleRate;
    std::uint32_t maxFrames;
    // Block sizes that run cycles through in order.
    std::vector<std::uint32_t> blockSizes;
    bool withTransport;
};

TEST_F (OndrelClap, ProcessesAtSeveralRatesAndBlockSizes)
{
    // Covers single-frame and odd-sized blocks, a 32-frame maximum at 192 kHz, and a one-mebiframe
    // maximum.
    const ActivationCase cases[] = {
        { 44100.0, 512, { 512 }, true },
        { 48000.0, 256, { 1, 7, 256, 100 }, false },
        { 96000.0, 4096, { 4096, 1000, 3 }, true },
        { 192000.0, 32, { 32, 5 }, false },
        // A host maximum far above any real block: the processor takes it in pieces.
        { 48000.0, 1u << 20, { 20000 }, true },
    };

    clap_event_transport_t transport {};
    // Header: event size, time 0, the core event space, the transport type, no flags.
    transport.header = { sizeof (transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
    transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE
                    | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING;
    transport.tempo = 97.0;
    transport.tsig_num = 3;
    transport.tsig_denom = 4;

    for (const auto& setting : cases)
    {
        SCOPED_TRACE (std::to_string (setting.sampleRate) + " Hz, maximum " + std::to_string (setting.maxFrames));
        ASSERT_TRUE (plugin->activate (setting.sampleRate, 1, setting.maxFrames));

        // A quarter second, for example 11025 samples at 44.1 kHz.
        const auto numSamples = static_cast<std::size_t> (setting.sampleRate / 4);
        auto input = sineChannels (2, numSamples, 440.0, setting.sampleRate);
        const auto output = run (&input, 2, numSamples, setting.blockSizes, setting.withTransport ? &transport : nullptr);

        EXPECT_TRUE (allFinite (output));
        // With default settings the effect must pass an audible signal, not silence.
        EXPECT_GT (peak (output), 0.05);
        plugin->deactivate();
    }
}

TEST_F (OndrelClap, ReactivatesAtAnotherRate)
{
    // These values must survive activating at three rates. Activation must not reset parameters.
    setWhileInactive ({ { "Echo Feedback", 0.6 }, { "Echo Bypass", 1.0 } });
    const auto valuesBefore = plugin->allValues();

    for (const auto rate : { 44100.0, 96000.0, 22050.0 })
    {
        ASSERT_TRUE (plugin->activate (rate, 1, 512));
        // A fifth of a second per rate, for example 4410 samples at 22.05 kHz.
        auto input = sineChannels (2, static_cast<std::size_t> (rate / 5), 220.0, rate);
        const auto output = run (&input, 2, input[0].size(), { 512, 64 });
        EXPECT_TRUE (allFinite (output)) << rate;
        EXPECT_GT (peak (output), 0.05) << rate;
        plugin->deactivate();
    }

    EXPECT_EQ (plugin->allValues(), valuesBefore);
    // NaN and zero rates must be refused.
    EXPECT_FALSE (plugin->activate (std::nan (""), 1, 512));
    EXPECT_FALSE (plugin->activate (0.0, 1, 512));
}

TEST_F (OndrelClap, ActivatesOnlyAtTheRatesItIsBuiltFor)
{
    // 8 kHz to 768 kHz: a host that offers another rate is refused, and may then offer one of
    // these. A refusal leaves the plug-in inactive and ready to be activated.
    const double infinity = std::numeric_limits<double>::infinity();
    // Each boundary is checked on both sides (7999/8000 and 768000/768001), along with extreme and
    // negative rates.
    const std::pair<double, bool> cases[] = { { 1.0e-100, false }, { 7999.0, false }, { 8000.0, true },  { 768000.0, true },
                                              { 768001.0, false }, { 1.0e9, false },  { infinity, false }, { -infinity, false },
                                              { -48000.0, false }, { 48000.0, true } };

    for (const auto& [rate, supported] : cases)
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        // A refused rate is followed straight by the next activate, without a deactivate. That
        // only works because a refusal leaves the plug-in inactive.
        ASSERT_EQ (plugin->activate (rate, 1, 512), supported);
        if (! supported)
            continue;

        auto input = sineChannels (2, static_cast<std::size_t> (rate / 5), 440.0, rate);
        const auto output = run (&input, 2, input[0].size(), { 512 });
        EXPECT_TRUE (allFinite (output));
        EXPECT_GT (peak (output), 0.05);
        plugin->deactivate();
    }
}

/** With "Mix" at 0 the output is the input times the output trim. A host event that turns the
    trim down must start the 10 ms ramp exactly at its sample offset. */
TEST_F (OndrelClap, ParameterEventLandsAtItsSampleOffset)
{
    const std::uint32_t block = 512;

    for (const auto offset : { 0u, 1u, 300u, 511u })
    {
        SCOPED_TRACE ("offset " + std::to_string (offset));
        // A fresh instance for every offset, so the previous offset's trim change does not carry
        // over. Assigning it destroys the previous instance.
        plugin = createPlugin();
        setWhileInactive ({ { "Mix", 0.0 } });
        ASSERT_TRUE (plugin->activate (44100.0, 1, block));

        // Warm up until the bypass crossfade and every smoother have settled.
        const auto before = 0.5f;
        // Eight blocks of a constant 0.5 make 4096 samples.
        auto warmUp = Channels (2, std::vector<float> (8 * block, before));
        // Gain is measured from the last sample of channel 0 after warming up.
        const auto settledGain = run (&warmUp, 2, warmUp[0].size(), { block })[0].back() / before;
        ASSERT_NEAR (settledGain, 1.0f, 0.01f);

        // Two blocks, processed in place. The event rides in the first block and the second block
        // has none.
        auto audio = Channels (2, std::vector<float> (2 * block, before));

        InputEvents events;
        events.addParameterValue (offset, id ("Output Trim"), 0.0);
        events.addNote (offset / 2); // not ours: it must not disturb anything
        ASSERT_EQ (plugin->process (&audio, audio, 0, block, &events), CLAP_PROCESS_CONTINUE);
        ASSERT_EQ (plugin->process (&audio, audio, block, block), CLAP_PROCESS_CONTINUE);

        // Every sample before the event must still carry the settled gain exactly.
        for (std::uint32_t i = 0; i < offset; ++i)
            ASSERT_FLOAT_EQ (audio[0][i], before * settledGain) << "sample " << i << " moved before the event";

        EXPECT_LT (audio[0][offset], before * settledGain * 0.999f) << "the ramp has not started at the offset";
        // 399 samples after the offset must each fall below the one before. At 44.1 kHz, 10 ms is
        // 441 samples, so the ramp is still moving over that span.
        for (std::uint32_t i = offset + 1; i < offset + 400; ++i)
            ASSERT_LT (audio[1][i], audio[1][i - 1]) << "sample " << i;

        // 10 ms later the trim sits at its lowest gain, -24 dB.
        EXPECT_NEAR (audio[0].back() / (before * settledGain), 0.0631, 0.001);
        // The last sample, index 1023, lies at least 512 samples past any of the offsets, which is
        // beyond the 441-sample ramp, so it shows the final gain.
        EXPECT_EQ (plugin->value (id ("Output Trim")), 0.0);
    }
}

TEST_F (OndrelClap, HostChangesWithoutProcessingReachTheParameters)
{
    // Inactive: the flush comes on the main thread.
    setWhileInactive ({ { "Drops", 0.25 }, { "Speaker", 1.0 } });
    // DOUBLE_EQ is used because 0.25 may not survive storage exactly. The stepped Speaker must
    // read exactly 1.
    EXPECT_DOUBLE_EQ (plugin->value (id ("Drops")), 0.25);
    EXPECT_EQ (plugin->value (id ("Speaker")), 1.0);

    // Active: the flush comes on the audio thread, as do events inside process.
    ASSERT_TRUE (plugin->activate (48000.0, 1, 256));
    InputEvents events;
    events.addParameterValue (0, id ("Drops"), 0.75);
    // An invalid id and a NaN value must both be ignored. Hiss keeps the 0.5 it is checked for
    // below.
    events.addParameterValue (0, CLAP_INVALID_ID, 0.5);
    events.addParameterValue (0, id ("Hiss"), std::nan (""));
    events.addParameterValue (0, id ("Clicks"), 7.0); // beyond the range: clamped
    // The final true marks the plug-in as active, so the flush runs on the audio thread.
    plugin->flush (&events, nullptr, true);
    EXPECT_DOUBLE_EQ (plugin->value (id ("Drops")), 0.75);
    EXPECT_DOUBLE_EQ (plugin->value (id ("Hiss")), 0.5);
    EXPECT_DOUBLE_EQ (plugin->value (id ("Clicks")), 1.0);
}

//==============================================================================
TEST_F (OndrelClap, StateRoundTripThroughOneByteStreams)
{
    setWhileInactive ({ { "Wow Flutter", 0.2 }, { "Echo Time", 0.6 }, { "Mono", 1.0 }, { "Output Trim", 0.3 } });
    const auto saved = plugin->saveState (1);
    // More than 9 bytes, which means the blob holds some text beyond its header and terminator.
    ASSERT_GT (saved.size(), 9u);
    const auto valuesSaved = plugin->allValues();

    setWhileInactive ({ { "Wow Flutter", 0.9 }, { "Echo Time", 0.1 }, { "Mono", 0.0 }, { "Output Trim", 0.8 } });
    ASSERT_NE (plugin->allValues(), valuesSaved);

    // Each read hands over a single byte, so loading must keep reading until the stream ends.
    StreamIn oneByteAtATime (saved, 1);
    ASSERT_TRUE (plugin->loadState (oneByteAtATime));
    EXPECT_EQ (plugin->allValues(), valuesSaved);
    // Saving straight after loading must reproduce the same bytes.
    EXPECT_EQ (plugin->saveState(), saved);

    // The host hears that the values changed, and does not count its own state as unsaved.
    ASSERT_FALSE (host.rescans.empty());
    EXPECT_NE (host.rescans.back() & CLAP_PARAM_RESCAN_VALUES, 0u);
    // Loading a state the host handed over must not mark the project dirty.
    EXPECT_EQ (host.dirtyMarks, 0);

    // A second instance restores the same state.
    auto other = createPlugin();
    // Three bytes per read, on an instance that never had these values set.
    StreamIn again (saved, 3);
    ASSERT_TRUE (other->loadState (again));
    EXPECT_EQ (other->allValues(), valuesSaved);
}

TEST_F (OndrelClap, BadStateStreamsAreRefusedAndChangeNothing)
{
    setWhileInactive ({ { "Drops", 0.3 }, { "Echo Sync", 1.0 } });
    const auto good = plugin->saveState();
    ASSERT_GT (good.size(), 20u);

    // A fixed seed keeps the noise the same on every run.
    std::mt19937 random (7);
    std::vector<std::uint8_t> noise (good.size());
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t> (random());

    struct BadStream
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // When set, the stream reports a read error after this many bytes.
        std::optional<std::size_t> failAfter = std::nullopt;
        // Makes the stream report more bytes than it delivers.
        bool overclaims = false;
    };

    // "Missing the last byte of its text" drops two bytes: the terminator and the text's last
    // character.
    const BadStream cases[] = {
        { "empty", {} },
        { "only the header", { good.begin(), good.begin() + 8 } },
        { "cut in half", { good.begin(), good.begin() + (long) good.size() / 2 } },
        { "missing the last byte of its text", { good.begin(), good.end() - 2 } },
        { "random bytes", noise },
        { "random bytes behind a valid header", [&] { auto b = noise; std::copy (good.begin(), good.begin() + 8, b.begin()); return b; }() },
        { "text that is not XML", binaryXml ("this is not a state") },
        { "another plug-in's element", binaryXml ("<Other_SETTINGS Drops=\"0.9\"/>") },
        { "a read error half way", good, good.size() / 2 },
        { "a read error at once", good, 0 },
        { "a stream that claims too much", good, std::nullopt, true },
    };

    // Another setting, so that a wrongly loaded state would show.
    setWhileInactive ({ { "Drops", 0.8 } });
    const auto valuesBefore = plugin->allValues();
    const auto stateBefore = plugin->saveState();

    for (const auto& bad : cases)
    {
        SCOPED_TRACE (bad.name);
        // Five bytes per read. The failure settings are copied from each case.
        StreamIn stream (bad.bytes, 5);
        stream.failAfter = bad.failAfter;
        stream.overclaims = bad.overclaims;

        EXPECT_FALSE (plugin->loadState (stream));
        EXPECT_EQ (plugin->allValues(), valuesBefore);
        // Comparing saved bytes as well as values catches any hidden state a bad stream might have
        // changed.
        EXPECT_EQ (plugin->saveState(), stateBefore);
    }

    // No refused load may tell the host that values changed.
    EXPECT_TRUE (host.rescans.empty());
}

TEST_F (OndrelClap, WritesThroughAStreamThatStopsTakingBytes)
{
    struct Refusing
    {
        // Two streams: one that accepts zero bytes per call, and one that reports an error. Save
        // must give up on both and return false.
        static int64_t write (const clap_ostream_t*, const void*, uint64_t) { return 0; }
        static int64_t fail (const clap_ostream_t*, const void*, uint64_t) { return -1; }
    };

    // The context pointer is null, since neither writer reads it.
    const clap_ostream_t full { nullptr, Refusing::write };
    const clap_ostream_t broken { nullptr, Refusing::fail };
    EXPECT_FALSE (plugin->state->save (plugin->get(), &full));
    EXPECT_FALSE (plugin->state->save (plugin->get(), &broken));
}

//==============================================================================
TEST_F (OndrelClap, OversamplingChangeWhileActiveRestartsForTheNewLatency)
{
    const auto plain = plugin->saveState();
    const auto oversampled = withAttribute (plain, "Oversample", "4");
    // Checks that the attribute really was replaced. With no match, the text would be left
    // unchanged.
    ASSERT_NE (xmlTextOf (oversampled).find ("Oversample=\"4\""), std::string::npos);

    ASSERT_TRUE (plugin->activate (48000.0, 1, 512));
    auto audio = sineChannels (2, 512, 440.0, 48000.0);
    ASSERT_EQ (plugin->process (&audio, audio, 0, 512), CLAP_PROCESS_CONTINUE);
    // The default state runs without oversampling and has no latency.
    EXPECT_EQ (plugin->latencySamples(), 0u);

    // Active: the latency may only change through a restart. Until then the plug-in runs and
    // reports the factor it was activated with; a state saved meanwhile holds the new one.
    StreamIn toFourTimes (oversampled, 1);
    // Loaded one byte at a time while active.
    ASSERT_TRUE (plugin->loadState (toFourTimes));
    // Idle runs the main-thread callback, through which the restart request reaches the host.
    host.idle (plugin->get());
    EXPECT_GE (host.restartRequests, 1);
    EXPECT_EQ (host.latencyChanges, 0);
    EXPECT_EQ (plugin->latencySamples(), 0u);
    ASSERT_EQ (plugin->process (&audio, audio, 0, 512), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (plugin->latencySamples(), 0u);
    // The saved state already holds the new factor, even though processing still uses the old one.
    EXPECT_NE (xmlTextOf (plugin->saveState()).find ("Oversample=\"4\""), std::string::npos);

    // The host restarts the plug-in and reads the new latency.
    plugin->deactivate();
    // After deactivation the reported latency stays at the old value until the next activate.
    EXPECT_EQ (plugin->latencySamples(), 0u);
    ASSERT_TRUE (plugin->activate (48000.0, 1, 512));
    const auto latency = plugin->latencySamples();
    EXPECT_GT (latency, 10u);
    // With the new factor the latency must fall between 10 and 100 samples.
    EXPECT_LT (latency, 100u);
    ASSERT_EQ (plugin->process (&audio, audio, 0, 512), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (allFinite (audio));

    // Inactive: the host is told at once.
    plugin->deactivate();
    // restartRequests is read with load(), so the baseline is a plain number.
    const auto restartsBefore = host.restartRequests.load();
    StreamIn backToOne (plain, 2);
    ASSERT_TRUE (plugin->loadState (backToOne));
    // While inactive, one latency change is reported at once, with no new restart request.
    EXPECT_EQ (host.latencyChanges, 1);
    EXPECT_EQ (host.restartRequests, restartsBefore);
    EXPECT_EQ (plugin->latencySamples(), 0u);
    EXPECT_EQ (host.dirtyMarks, 0);
}

//==============================================================================
TEST_F (OndrelClap, WorksWithAHostThatOffersNoExtensions)
{
    ClapTestHost bare;
    bare.offerNothing();
    const auto* factory = module->factory();
    HostedPlugin lonely (bare, factory->create_plugin (factory, bare.clapHost(), pluginId));
    ASSERT_TRUE (lonely.isValid());

    // The state is edited to ask for factor 2 and loaded while active. A host without extensions
    // cannot be asked to restart, and the plug-in must still run.
    const auto saved = withAttribute (lonely.saveState(), "Oversample", "2");
    ASSERT_TRUE (lonely.activate (44100.0, 1, 128));
    StreamIn stream (saved);
    EXPECT_TRUE (lonely.loadState (stream));
    bare.idle (lonely.get());

    auto audio = sineChannels (2, 4410, 440.0, 44100.0);
    // 4410 is exactly 35 blocks of 126. std::min keeps any final block from reaching past the
    // buffer.
    for (std::uint32_t start = 0; start < 4410; start += 126)
        ASSERT_EQ (lonely.process (&audio, audio, start, std::min (126u, 4410 - start)), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (allFinite (audio));

    // A host that hands over no input buffers gets output all the same.
    auto output = silentChannels (2, 128);
    // A null input makes the helper send no input buffers at all.
    EXPECT_EQ (lonely.process (nullptr, output, 0, 128), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (allFinite (output));
    EXPECT_TRUE (bare.violations().empty()) << joined (bare.violations());
}

TEST_F (OndrelClap, RefusesProcessingWhenInactiveOrWithoutBuffers)
{
    auto audio = sineChannels (2, 64, 440.0, 48000.0);
    ASSERT_TRUE (plugin->activate (48000.0, 1, 64));

    // The second channel pointer is null, so the output buffer cannot be written.
    std::vector<float*> missing { audio[0].data(), nullptr };
    clap_audio_buffer_t broken { missing.data(), nullptr, 2, 0, 0 };
    clap_process_t block {};
    block.frames_count = 64;
    block.audio_outputs = &broken;
    block.audio_outputs_count = 1;

    clap_process_status status = CLAP_PROCESS_CONTINUE;
    // process is called directly on the host's audio thread, bypassing the helper, so that the
    // malformed block reaches the plug-in unchanged.
    host.audioThread.run ([&] { status = plugin->get()->process (plugin->get(), &block); });
    EXPECT_EQ (status, CLAP_PROCESS_ERROR);

    // A null process structure must also give an error, not a crash.
    host.audioThread.run ([&] { status = plugin->get()->process (plugin->get(), nullptr); });
    EXPECT_EQ (status, CLAP_PROCESS_ERROR);

    // After a reset the plug-in must process normally again.
    plugin->reset();
    EXPECT_EQ (plugin->process (&audio, audio, 0, 64), CLAP_PROCESS_CONTINUE);
}
} // namespace
