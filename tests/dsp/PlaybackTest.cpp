#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "dsp/LoopLibrary.h"
#include "dsp/Playback.h"
#include "support/TinyAudioFiles.h"

using kestrin::Playback;

namespace
{
/** A sawtooth that never repeats a value within the file, so a misplaced read shows. */
float saw (int, int frame) { return (float) (frame % 1000) / 1000.0f - 0.5f; }

/** Polls until `done` holds. The bound is far beyond any real wait, even on a loaded machine
    under Wine: it is there so that a fault fails the test instead of hanging it. */
template <typename Condition>
bool waitUntil (Condition done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

bool waitForDecoding (const Playback& player)
{
    return waitUntil ([&] { return player.isDecodeFinished(); });
}

/** Waits until the file is decoded; the next sample step then starts the loop from frame 0. */
void decodeNow (Playback& player)
{
    ASSERT_TRUE (waitForDecoding (player));
}


/** What the player should produce: linear interpolation of `frames` at a position that
    advances by `ratio` and wraps at the end. */
std::vector<float> expectedLoop (const std::vector<float>& frames, double ratio, int numSamples, double start = 0.0)
{
    std::vector<float> expected;
    const auto length = (int) frames.size();
    auto position = start;

    for (int k = 0; k < numSamples; ++k)
    {
        const auto i = (int) position;
        const auto fraction = (float) (position - i);
        const auto j = (i + 1) % length;
        expected.push_back ((float) (frames[(size_t) j] * (double) fraction + frames[(size_t) i] * (1.0 - fraction)));
        position += ratio;
        if (position >= length)
            position -= length;
    }
    return expected;
}

std::vector<float> framesOf (int numFrames)
{
    std::vector<float> frames;
    for (int frame = 0; frame < numFrames; ++frame)
        frames.push_back (saw (0, frame));
    return frames;
}

struct LoadedPlayer
{
    juce::MemoryBlock file;
    std::unique_ptr<Playback> player = std::make_unique<Playback> (17);

    LoadedPlayer (juce::MemoryBlock fileBytes, int fileType, double hostRate)
        : file (std::move (fileBytes))
    {
        player->loadFromMemory (file.getData(), file.getSize(), fileType);
        player->looping = true;
        waitForDecoding (*player);
        player->prepare (hostRate);
        player->setSpeed (1.0);
    }
};

// 24-bit FLAC keeps the sawtooth to within a quantisation step.
constexpr float flacTolerance = 1.0e-6f;
} // namespace

TEST (Playback, PlaysFromFrameZeroAtTheFirstStepAfterDecoding)
{
    const auto flac = testsupport::tinyFlac (44100.0, 1, 3000, saw);
    Playback player (17);
    player.loadFromMemory (flac.getData(), flac.getSize(), Playback::flacFile);
    player.looping = true;

    // Decoding runs off the audio thread from the load on; until the player takes the file
    // over, it adds nothing.
    ASSERT_TRUE (waitForDecoding (player));
    ASSERT_NE (player.getDecodedLoop(), nullptr);
    EXPECT_FALSE (player.isReady()) << "the player takes the file over at its next step";
    EXPECT_EQ (player.loadState, Playback::pending);

    std::vector<float> left (64, 0.0f), right (64, 0.0f);
    player.addToBlock (left.data(), right.data(), 64);
    EXPECT_TRUE (player.isReady());
    EXPECT_EQ (player.loadState, Playback::finished);

    for (int k = 0; k < 64; ++k)
    {
        ASSERT_NEAR (left[(size_t) k], saw (0, k), flacTolerance) << "sample " << k;
        ASSERT_EQ (left[(size_t) k], right[(size_t) k]) << "a mono file feeds both channels";
    }
}

TEST (Playback, PlayersOfTheSameBytesShareOneDecodedCopyAndNoThread)
{
    const auto flac = testsupport::tinyFlac (44100.0, 1, 2000, saw);

    std::vector<std::unique_ptr<Playback>> players;
    for (int i = 0; i < 8; ++i)
    {
        players.push_back (std::make_unique<Playback> (i));
        players.back()->loadFromMemory (flac.getData(), flac.getSize(), Playback::flacFile);
    }

    for (const auto& player : players)
    {
        ASSERT_TRUE (waitForDecoding (*player));
        EXPECT_EQ (player->getDecodedLoop(), players.front()->getDecodedLoop());
    }
    ASSERT_NE (players.front()->getDecodedLoop(), nullptr);

    // The decoder ends once there is nothing left to decode: no player keeps a thread. Asked of
    // the library rather than counted among the process's threads, which a runtime (Wine's,
    // for one) starts and ends at any time.
    const auto library = kestrin::LoopLibrary::getInstance();
    EXPECT_TRUE (waitUntil ([&] { return ! library->isDecoderRunning(); }));

    // Another file after the decoder has ended is decoded too.
    const auto other = testsupport::tinyFlac (44100.0, 1, 500, saw);
    Playback late (3);
    late.loadFromMemory (other.getData(), other.getSize(), Playback::flacFile);
    ASSERT_TRUE (waitForDecoding (late));
    EXPECT_NE (late.getDecodedLoop(), nullptr);
    EXPECT_NE (late.getDecodedLoop(), players.front()->getDecodedLoop());
}

TEST (Playback, APrepareAfterDecodingTakesTheFileOverSoARandomStartWorksAtOnce)
{
    const auto flac = testsupport::tinyFlac (44100.0, 1, 3000, saw);
    Playback player (5);
    player.loadFromMemory (flac.getData(), flac.getSize(), Playback::flacFile);
    player.looping = true;
    ASSERT_TRUE (waitForDecoding (player));

    player.prepare (44100.0);
    EXPECT_TRUE (player.isReady());
    player.randomiseStartPosition();
    EXPECT_GE (player.position, 1.0);

    const auto start = player.position;
    EXPECT_NEAR (player.getNextSample(), saw (0, (int) start), flacTolerance);
}

TEST (Playback, InterpolatesAFileAtAnotherRateAndWrapsWithoutAGap)
{
    constexpr int numFrames = 700;
    LoadedPlayer loaded (testsupport::tinyFlac (48000.0, 1, numFrames, saw), Playback::flacFile, 44100.0);
    auto& player = *loaded.player;

    // Three passes of the loop, each numFrames * 44100 / 48000 samples long.
    constexpr int numSamples = 3 * numFrames * 44100 / 48000;
    std::vector<float> left (numSamples, 0.0f), right (numSamples, 0.0f);
    player.addToBlock (left.data(), right.data(), numSamples);
    EXPECT_DOUBLE_EQ (player.ratio, 48000.0 / 44100.0);

    const auto expected = expectedLoop (framesOf (numFrames), 48000.0 / 44100.0, numSamples);
    for (int k = 0; k < numSamples; ++k)
        ASSERT_NEAR (left[(size_t) k], expected[(size_t) k], flacTolerance) << "sample " << k;
}

TEST (Playback, ZeroGainFreezesThePositionAndRaisingItResumes)
{
    LoadedPlayer loaded (testsupport::tinyFlac (44100.0, 2, 2000, saw), Playback::flacFile, 44100.0);
    auto& player = *loaded.player;

    player.gain.setTarget (0.0f);
    for (int k = 0; k < 441; ++k)
        player.getNextSample();
    const auto frozenAt = player.position;

    std::vector<float> left (500, 0.0f), right (500, 0.0f);
    player.addToBlock (left.data(), right.data(), 500);
    EXPECT_EQ (player.getNextSample(), 0.0f);
    EXPECT_EQ (player.position, frozenAt);
    for (auto sample : left)
        ASSERT_EQ (sample, 0.0f);

    player.gain.setTarget (1.0f);
    player.gain.snap();
    EXPECT_NEAR (player.getNextSample(), saw (0, (int) frozenAt), flacTolerance);
}

TEST (Playback, OggVorbisStereoLoopPlaysItsLeftChannelThroughGetNextSample)
{
    // Left a 441 Hz sine, right silent; Vorbis is lossy, so only levels are compared.
    const auto sine = [] (int channel, int frame)
    { return channel == 0 ? 0.5f * (float) std::sin (6.283185307179586 * 441.0 * frame / 44100.0) : 0.0f; };
    LoadedPlayer loaded (testsupport::tinyOgg (44100.0, 2, 22050, sine), Playback::oggVorbisFile, 44100.0);
    auto& player = *loaded.player;
    float peak = 0.0f;
    for (int k = 0; k < 10000; ++k)
        peak = std::max (peak, std::abs (player.getNextSample()));

    EXPECT_EQ (player.numChannels, 2);
    EXPECT_NEAR (player.length, 22050, 2048);
    EXPECT_NEAR (peak, 0.5f, 0.05f);

    std::vector<float> left (1000, 0.0f), right (1000, 0.0f);
    player.addToBlock (left.data(), right.data(), 1000);
    float rightPeak = 0.0f;
    for (auto sample : right)
        rightPeak = std::max (rightPeak, std::abs (sample));
    EXPECT_LT (rightPeak, 0.05f);
}

TEST (Playback, UnreadableFilesStaySilent)
{
    juce::MemoryBlock garbage (4096);
    juce::Random random (3);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());
    const auto flac = testsupport::tinyFlac (44100.0, 1, 1000, saw);

    struct Case
    {
        const juce::MemoryBlock* file;
        int fileType;
    };

    const Case cases[] = {
        { &garbage, Playback::flacFile },
        { &garbage, Playback::oggVorbisFile },
        { &flac, Playback::oggVorbisFile },
        { &flac, 7 }, // an unknown type code makes no reader at all
    };

    for (const auto& c : cases)
    {
        Playback player (1);
        player.loadFromMemory (c.file->getData(), c.file->getSize(), c.fileType);
        player.looping = true;
        if (c.fileType == Playback::flacFile || c.fileType == Playback::oggVorbisFile)
            decodeNow (player);
        player.prepare (44100.0);

        std::vector<float> left (256, 0.0f), right (256, 0.0f);
        player.addToBlock (left.data(), right.data(), 256);
        SCOPED_TRACE (testing::Message() << "type " << c.fileType << ", " << c.file->getSize() << " bytes");
        EXPECT_FALSE (player.isReady());
        EXPECT_EQ (player.getDecodedLoop(), nullptr);
        EXPECT_EQ (player.loadState, Playback::finished);
        EXPECT_EQ (player.getNextSample(), 0.0f);
        for (auto sample : left)
            ASSERT_EQ (sample, 0.0f);
    }
}

TEST (Playback, RandomStartLeavesRoomAtTheEnd)
{
    struct Case
    {
        int numFrames;
        double lowest;
        double highest;
    };

    const Case cases[] = { { 100, 0.0, 0.0 }, { 101, 1.0, 1.0 }, { 1000, 1.0, 899.0 } };

    for (const auto& c : cases)
    {
        const auto flac = testsupport::tinyFlac (44100.0, 1, c.numFrames, saw);
        Playback player (17);
        player.loadFromMemory (flac.getData(), flac.getSize(), Playback::flacFile);
        player.randomiseStartPosition();
        EXPECT_EQ (player.position, 0.0) << "nothing moves before the file is taken over";

        decodeNow (player);
        player.prepare (44100.0);

        for (int draw = 0; draw < 50; ++draw)
        {
            player.randomiseStartPosition();
            ASSERT_GE (player.position, c.lowest) << c.numFrames << " frames";
            ASSERT_LE (player.position, c.highest) << c.numFrames << " frames";
            ASSERT_EQ (player.position, std::floor (player.position));
        }
    }
}

TEST (Playback, LettingGoOfTheLastPlayerStopsADecodeUnderWay)
{
    // Long enough that the decode is still running when the player goes.
    const auto flac = testsupport::tinyFlac (44100.0, 1, 44100 * 30, saw);
    auto player = std::make_unique<Playback>();
    player->loadFromMemory (flac.getData(), flac.getSize(), Playback::flacFile);
    const auto loop = kestrin::LoopLibrary::getInstance()->request (flac.getData(), flac.getSize(), Playback::flacFile);

    // The player held the library's last share: the decode is given up between two chunks
    // rather than finished, so nobody waits for the rest of the file.
    player.reset();
    EXPECT_FALSE (loop->isFinished());
    EXPECT_EQ (loop->decoded(), nullptr);
}

TEST (Playback, SamplesInRunsAreTheSampleBySampleSequence)
{
    // A short loop at another rate wraps many times; the gain ramps to zero (where the position
    // stands still) and back; a player that does not loop runs out. Runs of every length must
    // give the very same floats and leave the same position as one sample at a time.
    for (const auto looping : { true, false })
    {
        SCOPED_TRACE (looping);
        LoadedPlayer single (testsupport::tinyFlac (48000.0, 1, 300, saw), Playback::flacFile, 44100.0);
        LoadedPlayer runs (testsupport::tinyFlac (48000.0, 1, 300, saw), Playback::flacFile, 44100.0);
        single.player->looping = runs.player->looping = looping;

        std::vector<float> samples (64);
        for (int length = 1, n = 0; n < 3000; n += length, length = (length + 6) % 64 + 1)
        {
            if (n > 1000 && n < 1100)
            {
                single.player->gain.setTarget (0.0f);
                runs.player->gain.setTarget (0.0f);
            }
            else if (n >= 1100)
            {
                single.player->gain.setTarget (1.0f);
                runs.player->gain.setTarget (1.0f);
            }

            runs.player->getNextSamples (samples.data(), length);
            for (int i = 0; i < length; ++i)
            {
                const auto expected = single.player->getNextSample();
                ASSERT_EQ (std::memcmp (&samples[(size_t) i], &expected, sizeof (float)), 0) << "sample " << n + i;
            }

            ASSERT_EQ (runs.player->position, single.player->position);
        }
    }
}

TEST (Playback, BlocksAddTheFrameByFrameSequence)
{
    // Mono and stereo files, looping or running out, a gain ramp to zero and back: blocks of
    // every length must add the very same floats and leave the same position as frame by frame.
    const auto stereoSaw = [] (int channel, int frame) { return channel == 0 ? saw (0, frame) : 0.3f - 0.7f * saw (0, frame + 17); };

    for (const auto numChannels : { 1, 2 })
        for (const auto looping : { true, false })
        {
            SCOPED_TRACE (testing::Message() << numChannels << " channels, looping " << looping);
            LoadedPlayer frames (testsupport::tinyFlac (48000.0, numChannels, 300, stereoSaw), Playback::flacFile, 44100.0);
            LoadedPlayer blocks (testsupport::tinyFlac (48000.0, numChannels, 300, stereoSaw), Playback::flacFile, 44100.0);
            frames.player->looping = blocks.player->looping = looping;

            juce::Random random (5);
            std::vector<float> left (64), right (64);
            for (int length = 1, n = 0; n < 3000; n += length, length = (length + 6) % 64 + 1)
            {
                const auto gainTarget = n > 1000 && n < 1100 ? 0.0f : 1.0f;
                frames.player->gain.setTarget (gainTarget);
                blocks.player->gain.setTarget (gainTarget);

                for (int i = 0; i < length; ++i)
                {
                    left[(size_t) i] = random.nextFloat() - 0.5f;
                    right[(size_t) i] = random.nextFloat() - 0.5f;
                }
                auto expectedLeft = left, expectedRight = right;

                blocks.player->addToBlock (left.data(), right.data(), length);
                for (int i = 0; i < length; ++i)
                    frames.player->addFrame (expectedLeft[(size_t) i], expectedRight[(size_t) i]);

                for (int i = 0; i < length; ++i)
                    ASSERT_TRUE (std::memcmp (&left[(size_t) i], &expectedLeft[(size_t) i], sizeof (float)) == 0
                                 && std::memcmp (&right[(size_t) i], &expectedRight[(size_t) i], sizeof (float)) == 0)
                        << "frame " << n + i;

                ASSERT_EQ (blocks.player->position, frames.player->position);
            }
        }
}
