/*
 * Tests `SharedData`, which holds the editor images decoded from embedded resources, shares one
 * instance among processors and rebuilds the images with a brightness/contrast adjustment,
 * together with the palette film-strip decoder beneath it. `adjustImage` is checked channel by
 * channel against `expectedChannel`, an independent double-precision copy of its formula, first on
 * small fixtures and then on every embedded image. The threading tests drive
 * `setBrightnessContrast`, `decodeInBackground` and deletion while a pass may run, pumping the
 * message loop until the thread stops. The film-strip tests demand that frames decoded on demand,
 * in any order, from several threads or past a segment that fails to inflate, match a whole decode
 * byte for byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "core/OndrelProcessor.h"
#include "editor/FilmStripDecoder.h"
#include "editor/SharedData.h"
#include "support/MessageLoop.h"

#include "OndrelBinaryData.h"

namespace
{
// Pixels in reading order: a top left, b top right, c bottom left, d bottom right, on a cleared
// image.
juce::Image twoByTwo (juce::Colour a, juce::Colour b, juce::Colour c, juce::Colour d)
{
    juce::Image image (juce::Image::ARGB, 2, 2, true);
    image.setPixelAt (0, 0, a);
    image.setPixelAt (1, 0, b);
    image.setPixelAt (0, 1, c);
    image.setPixelAt (1, 1, d);
    return image;
}

juce::Colour rgb (int r, int g, int b, int a = 255)
{
    return juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b, (juce::uint8) a);
}

/** The channel an adjustment gives, worked out independently in double precision. */
int expectedChannel (int c, double brightness, double contrast)
{
    // At contrast 0 the factor is 259 * 255 / (255 * 259) = 1; at 0.5 it is 259 * 305 / (255 *
    // 209), about 1.482.
    const auto factor = 259.0 * (100.0 * contrast + 255.0) / (255.0 * (259.0 - 100.0 * contrast));
    // Brightness shifts by 128 * brightness, so 0.5 adds 64; a channel of 128 is left alone by
    // contrast because its distance from 128 is zero.
    const auto v = (c - 128.0) * factor + 128.0 + 128.0 * brightness;
    // The negated test sends negatives, zero and NaN to 0; larger values are truncated toward zero
    // after the cap, so 64.9 gives 64.
    if (! (v > 0.0))
        return 0;
    return v > 255.0 ? 255 : (int) v;
}
} // namespace

TEST (SharedData, RecolourArithmeticOnATwoByTwoFixture)
{
    // Opaque pixels, so the premultiplied storage holds the channels exactly.
    const auto source = twoByTwo (rgb (0, 64, 128), rgb (200, 255, 1), rgb (128, 128, 128), rgb (10, 250, 90));

    struct Case
    {
        float brightness, contrast;
    };
    // Brightness alone in both directions, contrast alone in both directions, then both together.
    const Case cases[] = { { 0.5f, 0.0f }, { -0.5f, 0.0f }, { 0.0f, 0.5f }, { 0.0f, -0.5f }, { 0.3f, 0.3f }, { -0.25f, 0.45f } };

    for (const auto& c : cases)
    {
        const auto adjusted = SharedData::adjustImage (source, c.brightness, c.contrast);
        ASSERT_EQ (adjusted.getWidth(), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
            {
                const auto in = source.getPixelAt (x, y);
                const auto out = adjusted.getPixelAt (x, y);
                EXPECT_EQ (out.getRed(), expectedChannel (in.getRed(), c.brightness, c.contrast)) << c.brightness << " " << c.contrast;
                EXPECT_EQ (out.getGreen(), expectedChannel (in.getGreen(), c.brightness, c.contrast));
                EXPECT_EQ (out.getBlue(), expectedChannel (in.getBlue(), c.brightness, c.contrast));
                EXPECT_EQ (out.getAlpha(), 255);
            }
    }

    // Spot values: +64 capped at 255; 128 stays at any contrast; the source is untouched.
    const auto brighter = SharedData::adjustImage (source, 0.5f, 0.0f);
    // 0 + 64, 64 + 64 and 128 + 64.
    EXPECT_EQ (brighter.getPixelAt (0, 0), rgb (64, 128, 192));
    // 200 + 64 = 264 and 255 + 64 are capped at 255; 1 + 64 = 65.
    EXPECT_EQ (brighter.getPixelAt (1, 0), rgb (255, 255, 65));
    EXPECT_EQ (SharedData::adjustImage (source, 0.0f, 0.5f).getPixelAt (0, 1), rgb (128, 128, 128));
    // (0 - 128) * 1.482 + 128 is about -61.7.
    EXPECT_EQ (SharedData::adjustImage (source, 0.0f, 0.5f).getPixelAt (0, 0).getRed(), 0) << "a negative result becomes 0";
    EXPECT_EQ (source.getPixelAt (0, 0), rgb (0, 64, 128));
}

TEST (SharedData, RecolourKeepsAlpha)
{
    // Alpha values include 0 and 64, so even fully transparent and faint pixels must keep their
    // alpha unchanged.
    const auto source = twoByTwo (rgb (255, 255, 255, 128), rgb (0, 0, 0, 0), rgb (100, 100, 100, 255), rgb (255, 0, 0, 64));
    const auto adjusted = SharedData::adjustImage (source, 0.2f, 0.1f);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ (adjusted.getPixelAt (x, y).getAlpha(), source.getPixelAt (x, y).getAlpha());
}

TEST (SharedData, ProcessorsShareOneInstanceAndTheLastFreesIt)
{
    // Observes the shared instance without keeping it alive, so `expired()` shows when the last
    // owner let go.
    std::weak_ptr<SharedData> watcher;
    {
        auto first = std::make_unique<OndrelProcessor>();
        auto second = std::make_unique<OndrelProcessor>();
        ASSERT_NE (first->getSharedData(), nullptr);
        EXPECT_EQ (first->getSharedData(), second->getSharedData());
        watcher = first->getSharedData();

        // A copy taken before `first` goes, to compare against what `second` still reads.
        const auto images = second->getSharedData()->getImages();
        first.reset();
        EXPECT_FALSE (watcher.expired()) << "the other instance still holds the images";
        EXPECT_EQ (second->getSharedData()->getImages().background.getWidth(), images.background.getWidth());
    }
    EXPECT_TRUE (watcher.expired()) << "the last processor freed the images";

    // After the last owner freed it, a new processor still gets an instance.
    OndrelProcessor fresh;
    EXPECT_NE (fresh.getSharedData(), nullptr);
}

TEST (SharedData, RebuildWithoutCompletionFinishesOnTheCallingThread)
{
    SharedData data;
    const auto plain = data.getImages();
    // An empty completion makes the rebuild finish before the call returns, so the images read
    // next are already adjusted.
    data.setBrightnessContrast (0.3f, 0.0f, {});

    const auto adjusted = data.getImages();
    ASSERT_TRUE (adjusted.background.isValid());
    // `juce::Image::operator==` compares the underlying pixel data object, so inequality means the
    // rebuild made new pixels rather than sharing the old ones.
    EXPECT_FALSE (adjusted.background == plain.background) << "a new image object";
    const auto before = plain.background.getPixelAt (900, 600);
    const auto after = adjusted.background.getPixelAt (900, 600);
    EXPECT_EQ (after.getRed(), expectedChannel (before.getRed(), 0.3, 0.0));
    EXPECT_FALSE (data.isThreadRunning());
}

TEST (SharedData, SavedAdjustmentIsAppliedWhenTheImagesAreFirstDecoded)
{
    SharedData data;
    data.setBrightnessContrast (-0.2f, 0.0f, {});
    const auto adjusted = data.getImages();

    EditorImages plain;
    // Builds a reference set directly with no adjustment; a false return means a resource failed
    // to decode.
    ASSERT_TRUE (SharedData::buildImages (plain, 0.0f, 0.0f));
    const auto before = plain.sticker.getPixelAt (140, 40);
    EXPECT_EQ (adjusted.sticker.getPixelAt (140, 40).getGreen(), expectedChannel (before.getGreen(), -0.2, 0.0));
}

TEST (SharedData, BackgroundDecodeRunsOnceAndEndsWithTheLatestValues)
{
    // The processor starts the decode at construction; the editor may ask for the images, or a
    // second processor for its saved adjustment, while it runs.
    struct Case
    {
        const char* name;
        float savedBrightness;   // asked for before the decode starts
        // NaN marks a case with no later request; `std::isnan` tests it below because NaN compares
        // unequal to everything.
        float laterBrightness;   // asked for while it may still run; NaN for none
    };
    const Case cases[] = { { "plain", 0.0f, std::nanf ("") },
                           { "saved adjustment", 0.3f, std::nanf ("") },
                           { "adjustment during the decode", 0.0f, -0.2f } };

    EditorImages plain;
    ASSERT_TRUE (SharedData::buildImages (plain, 0.0f, 0.0f));
    const auto before = plain.background.getPixelAt (500, 500);

    for (const auto& c : cases)
    {
        SharedData data;
        // Zero skips the call, so the plain case never touches the adjustment.
        if (c.savedBrightness != 0.0f)
            data.setBrightnessContrast (c.savedBrightness, 0.0f, {});
        data.decodeInBackground();
        if (! std::isnan (c.laterBrightness))
        {
            // Well inside the decode, which has read the earlier values by now.
            juce::Thread::sleep (5);
            data.setBrightnessContrast (c.laterBrightness, 0.0f, {});
        }

        const auto first = data.getImages();
        // Pumps the message loop until the decode thread stops, giving up after 60000.
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! data.isThreadRunning(); }, 60000)) << c.name;
        const auto settled = data.getImages();
        // `first` may be read mid-decode; equal pixel data means the decode produced one set of
        // images and a later request during it was folded in rather than triggering a second
        // decode.
        EXPECT_TRUE (first.background == settled.background) << c.name << ": decoded once, not again behind the editor's back";

        // The expected result follows the last request made, whether it came before or during the
        // decode.
        const auto brightness = std::isnan (c.laterBrightness) ? c.savedBrightness : c.laterBrightness;
        EXPECT_EQ (settled.background.getPixelAt (500, 500).getBlue(), expectedChannel (before.getBlue(), brightness, 0.0)) << c.name;
        EXPECT_EQ (data.getCompletedPasses(), 0) << c.name << ": no rebuild pass, so no completion is owed";
    }
}

TEST (SharedData, ThreadedRebuildCallsTheCompletionAndARequestDuringItIsNotLost)
{
    SharedData data;
    // The images exist before the two requests below.
    data.getImages();

    std::atomic<int> firstCalls { 0 }, secondCalls { 0 };
    // A non-empty completion sends the rebuild to the background thread, unlike the empty one
    // earlier.
    data.setBrightnessContrast (0.1f, 0.0f, [&] { ++firstCalls; });
    // Arrives while the first pass runs: a second pass serves it with its values.
    data.setBrightnessContrast (-0.3f, 0.2f, [&] { ++secondCalls; });

    // Pumps the message loop until the second completion has run, up to 60000.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return secondCalls.load() == 1; }, 60000));
    // The thread must also stop, so the counts below are final.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! data.isThreadRunning(); }));
    EXPECT_EQ (firstCalls.load(), 1);
    EXPECT_EQ (secondCalls.load(), 1);
    // The last request's values win.
    EXPECT_EQ (data.getBrightness(), -0.3f);

    EditorImages plain;
    ASSERT_TRUE (SharedData::buildImages (plain, 0.0f, 0.0f));
    const auto before = plain.background.getPixelAt (500, 500);
    EXPECT_EQ (data.getImages().background.getPixelAt (500, 500).getBlue(), expectedChannel (before.getBlue(), -0.3, 0.2))
        << "the images end at the latest values";

    // A request after the thread has finished starts it again.
    data.setBrightnessContrast (0.0f, 0.0f, [&] { ++firstCalls; });
    // Only the completion passed just above can take `firstCalls` to 2, so this proves a third
    // pass ran.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return firstCalls.load() == 2; }, 60000));
}

TEST (SharedData, DeletedDuringARebuildStopsWithoutWaitingForItsCompletion)
{
    // The completion wants the message thread, which is busy deleting the images' owner.
    std::atomic<bool> completionGotTheLock { false };
    {
        auto data = std::make_unique<SharedData>();
        data->getImages();
        // Passing the current thread lets the lock give up if that thread is asked to stop while
        // waiting; `lockWasGained` then reports false.
        data->setBrightnessContrast (0.2f, 0.2f, [&]
        {
            const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
            completionGotTheLock = lock.lockWasGained();
        });
        // Gives the pass time to start; leaving the scope then deletes `data` on this thread while
        // the pass runs.
        juce::Thread::sleep (50);
    }
    // Deletion stopped the thread, so the completion never got the message manager lock.
    EXPECT_FALSE (completionGotTheLock.load());
}

TEST (SharedData, EveryImageDecodesAsJuceDecodesItAndRecoloursAsAdjustImageDoes)
{
    EditorImages plain, adjusted;
    ASSERT_TRUE (SharedData::buildImages (plain, 0.0f, 0.0f));
    ASSERT_TRUE (SharedData::buildImages (adjusted, 0.25f, -0.3f));

    // Each entry names a resource, its frame count and the `EditorImages` member it fills.
    for (const auto& entry : EditorImages::entries())
    {
        const auto& image = plain.*entry.member;
        ASSERT_TRUE (image.isValid()) << entry.resourceName;
        // A film strip's frames are stacked vertically, so the height must divide evenly by the
        // frame count.
        EXPECT_EQ (image.getHeight() % entry.frames, 0) << entry.resourceName;
        EXPECT_EQ (paletteImageDecoder::decodesOnDemand (image), entry.frames > 1) << entry.resourceName << ": film strips decode their frames when read";

        int size = 0;
        const auto* data = OndrelBinaryData::getNamedResource (entry.resourceName, size);
        // JUCE's own loader is the reference decode, read from the same embedded bytes.
        const auto reference = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_EQ (image.getBounds(), reference.getBounds()) << entry.resourceName;
        EXPECT_EQ (image.getFormat(), reference.getFormat()) << entry.resourceName;

        // Adjusting the plain image gives what `buildImages` should produce at the same values.
        const auto expected = SharedData::adjustImage (image, 0.25f, -0.3f);
        const juce::Image::BitmapData ours (image, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData juces (reference, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData wanted (expected, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData recoloured (adjusted.*entry.member, juce::Image::BitmapData::readOnly);

        // Every 7th row keeps the check quick on the tall film strips.
        for (int y = 0; y < image.getHeight(); y += 7)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                ASSERT_EQ (ours.getPixelColour (x, y), juces.getPixelColour (x, y)) << entry.resourceName << " " << x << "," << y;
                const auto want = wanted.getPixelColour (x, y);
                const auto got = recoloured.getPixelColour (x, y);
                // Translucent pixels are recoloured before premultiplication here, and after an
                // unpremultiply there; reading either back unpremultiplies once more. Each of
                // those loses up to 255 / alpha steps of a channel.
                const auto alpha = (int) want.getAlpha();
                // Opaque pixels must match exactly; alpha 128 allows 3 + 2 * (255 / 128) = 5 in
                // integer division, and `jmax` keeps alpha 0 from dividing by zero, allowing 513.
                const auto tolerance = alpha == 255 ? 0 : 3 + 2 * 255 / juce::jmax (1, alpha);
                ASSERT_NEAR (got.getRed(), want.getRed(), tolerance) << entry.resourceName << " " << x << "," << y;
                ASSERT_NEAR (got.getGreen(), want.getGreen(), tolerance) << entry.resourceName;
                ASSERT_NEAR (got.getBlue(), want.getBlue(), tolerance) << entry.resourceName;
                ASSERT_EQ (got.getAlpha(), want.getAlpha()) << entry.resourceName;
            }
    }
}

//==============================================================================
// The film strips decode a few frames at a time: each frame must come out exactly as a whole
// decode gives it, whichever frames were read before, on whichever thread.

namespace
{
struct Strip
{
    const char* resourceName;
    int frames;
};

// Only entries with more than one frame, since those are the ones decoded frame by frame.
std::vector<Strip> embeddedStrips()
{
    std::vector<Strip> strips;
    for (const auto& entry : EditorImages::entries())
        if (entry.frames > 1)
            strips.push_back ({ entry.resourceName, entry.frames });
    return strips;
}

// Decodes with the frame count, producing an image that decodes its frames when read if the PNG
// carries a frame index.
juce::Image decodeStrip (const Strip& strip, const paletteImageDecoder::Recolour& recolour = {})
{
    int size = 0;
    const auto* data = OndrelBinaryData::getNamedResource (strip.resourceName, size);
    return paletteImageDecoder::decodeFilmStrip (data, (size_t) size, strip.frames, recolour);
}

// Decodes the whole strip at once, as the reference for each frame.
juce::Image decodeWhole (const Strip& strip, const paletteImageDecoder::Recolour& recolour = {})
{
    int size = 0;
    const auto* data = OndrelBinaryData::getNamedResource (strip.resourceName, size);
    return paletteImageDecoder::decode (data, (size_t) size, recolour);
}

/** Compares one frame's stored pixels (premultiplied, as drawn) byte for byte. */
bool sameFrame (const juce::Image& a, const juce::Image& b, int frame, int frameHeight)
{
    const juce::Image::BitmapData left (a, 0, frame * frameHeight, a.getWidth(), frameHeight);
    const juce::Image::BitmapData right (b, 0, frame * frameHeight, b.getWidth(), frameHeight);
    if (left.pixelFormat != right.pixelFormat)
        return false;
    for (int y = 0; y < frameHeight; ++y)
        if (std::memcmp (left.getLinePointer (y), right.getLinePointer (y), (size_t) (left.width * left.pixelStride)) != 0)
            return false;
    return true;
}

/** Visits the frames out of order, so that every frame is decoded on its own. */
std::vector<int> scrambledFrames (int frames)
{
    std::vector<int> order;
    for (int i = 0; i < frames; ++i)
        order.push_back ((i * 37 + 11) % frames);
    return order;
}
} // namespace

TEST (SharedDataFilmStrips, EveryFrameOfEveryStripMatchesTheWholeDecodeExactly)
{
    // Brightens the colour but puts the original alpha back, so only the channels change.
    const auto brighter = [] (juce::Colour c) { return c.withMultipliedBrightness (1.3f).withAlpha (c.getAlpha()); };

    for (const auto& strip : embeddedStrips())
        for (const auto& recolour : { paletteImageDecoder::Recolour {}, paletteImageDecoder::Recolour (brighter) })
        {
            const auto framed = decodeStrip (strip, recolour);
            const auto whole = decodeWhole (strip, recolour);
            EXPECT_TRUE (paletteImageDecoder::decodesOnDemand (framed)) << strip.resourceName << " has its frame index";
            ASSERT_EQ (framed.getBounds(), whole.getBounds()) << strip.resourceName;
            EXPECT_EQ (framed.getFormat(), whole.getFormat()) << strip.resourceName;

            // Integer division; the earlier test checks that the height divides evenly.
            const auto frameHeight = whole.getHeight() / strip.frames;
            for (auto frame : scrambledFrames (strip.frames))
                ASSERT_TRUE (sameFrame (framed, whole, frame, frameHeight)) << strip.resourceName << " frame " << frame;
        }
}

TEST (SharedDataFilmStrips, DrawsAFrameAsTheWholeImageDrawsIt)
{
    // The knobs draw a frame through a clipped image, scaled to half size.
    for (const auto& strip : embeddedStrips())
    {
        const auto framed = decodeStrip (strip);
        const auto whole = decodeWhole (strip);
        const auto frameHeight = whole.getHeight() / strip.frames;
        // A frame past the middle, e.g. 16 of 30.
        const auto frame = strip.frames / 2 + 1;

        const auto drawHalf = [&] (const juce::Image& source)
        {
            juce::Image target (juce::Image::ARGB, whole.getWidth() / 2, frameHeight / 2, true);
            juce::Graphics g (target);
            // `getClippedImage` refers to the strip's own pixels, so the drawing reads the frame
            // out of the on-demand image, not a copy.
            g.drawImageTransformed (source.getClippedImage ({ 0, frame * frameHeight, whole.getWidth(), frameHeight }),
                                    juce::AffineTransform::scale (0.5f));
            return target;
        };
        // Frame 0 of the half-size targets is the whole target, `frameHeight / 2` rows high.
        EXPECT_TRUE (sameFrame (drawHalf (framed), drawHalf (whole), 0, frameHeight / 2)) << strip.resourceName;
    }
}

TEST (SharedDataFilmStrips, AStripWithoutAFrameIndexIsDecodedWhole)
{
    // JUCE's own PNG writer knows nothing of frames.
    juce::Image source (juce::Image::ARGB, 8, 12, true);
    // Alpha rises from 128 by 10 per row, so the stored pixels are premultiplied and translucent.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 8; ++x)
            source.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 30), (juce::uint8) (y * 20), 77, (juce::uint8) (128 + y * 10)));
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (source, png));

    // Three frames of 12 rows, each 4 rows high.
    const auto strip = paletteImageDecoder::decodeFilmStrip (png.getData(), png.getDataSize(), 3);
    EXPECT_FALSE (paletteImageDecoder::decodesOnDemand (strip));
    const auto reference = juce::ImageFileFormat::loadFrom (png.getData(), png.getDataSize());
    ASSERT_EQ (strip.getBounds(), reference.getBounds());
    // Frames are read out of order, each 12 / 3 = 4 rows high.
    for (int frame : { 2, 0, 1 })
        EXPECT_TRUE (sameFrame (strip, reference, frame, 4)) << frame;

    // 9 is the length of the text, which is not PNG data.
    EXPECT_FALSE (paletteImageDecoder::decodeFilmStrip ("not a png", 9, 3).isValid());
}

TEST (SharedDataFilmStrips, FramesReadFromSeveralThreadsAtOnceAreWhole)
{
    // Editors paint on the message thread, and with OpenGL on its render thread too.
    for (const auto& strip : embeddedStrips())
    {
        const auto framed = decodeStrip (strip);
        const auto whole = decodeWhole (strip);
        const auto frameHeight = whole.getHeight() / strip.frames;

        std::atomic<int> mismatches { 0 };
        std::vector<std::thread> readers;
        // Four readers each visit every third frame, offset by 5 per reader, so different threads
        // can ask for the same frames at the same time.
        for (int reader = 0; reader < 4; ++reader)
            readers.emplace_back ([&, reader]
            {
                for (int i = 0; i < strip.frames; i += 3)
                {
                    const auto frame = (i + reader * 5) % strip.frames;
                    if (! sameFrame (framed, whole, frame, frameHeight))
                        ++mismatches;
                }
            });
        for (auto& reader : readers)
            reader.join();
        EXPECT_EQ (mismatches.load(), 0) << strip.resourceName;
    }
}

namespace
{
/** A strip's PNG with every compressed byte of its last segment overwritten, so that neither
    that segment nor the whole strip can be inflated (0xff starts a deflate block of the
    reserved type). */
struct StripWithABrokenEnd
{
    // A copy of the resource, so the embedded bytes are never changed.
    juce::MemoryBlock png;
    // Both counts come from the frame index chunk; they stay 0 if the PNG has none.
    int framesPerSegment = 0;
    int segments = 0;
};

StripWithABrokenEnd breakLastSegment (const Strip& strip)
{
    int size = 0;
    const auto* data = OndrelBinaryData::getNamedResource (strip.resourceName, size);
    StripWithABrokenEnd broken { juce::MemoryBlock (data, (size_t) size) };
    auto* bytes = static_cast<std::uint8_t*> (broken.png.getData());
    // Reads four bytes big-endian, the byte order PNG uses for chunk lengths.
    const auto bigEndian = [bytes] (size_t at)
    {
        return (std::uint32_t (bytes[at]) << 24) | (std::uint32_t (bytes[at + 1]) << 16) | (std::uint32_t (bytes[at + 2]) << 8) | bytes[at + 3];
    };

    std::uint32_t lastSegmentStart = 0;
    size_t streamPosition = 0;
    // Chunks start after the 8-byte signature; each is a 4-byte length, a 4-byte type, the body
    // and a 4-byte CRC, hence `length + 12` per step and the stop once fewer than 12 bytes remain.
    for (size_t position = 8; position + 12 <= broken.png.getSize();)
    {
        const auto length = (size_t) bigEndian (position);
        const auto* type = bytes + position + 4;
        const auto body = position + 8;

        if (std::memcmp (type, "frIX", 4) == 0)
        {
            // As read here, the body's second word is frames per segment and from byte 8 on come
            // 4-byte segment offsets; a length of 24 gives (24 - 8) / 4 = 4 segments, and the last
            // word is the last segment's start.
            broken.framesPerSegment = (int) bigEndian (body + 4);
            broken.segments = (int) (length - 8) / 4;
            lastSegmentStart = bigEndian (body + length - 4);
        }
        else if (std::memcmp (type, "IDAT", 4) == 0 && lastSegmentStart > 0)
        {
            // `streamPosition` counts compressed bytes across every IDAT chunk after the index, so
            // the bytes from the last segment's start onward are overwritten and the CRCs are left
            // as they were.
            for (size_t i = 0; i < length; ++i, ++streamPosition)
                if (streamPosition >= lastSegmentStart)
                    bytes[body + i] = 0xff;
        }
        position += length + 12;
    }
    return broken;
}

// True when every stored byte of the frame is zero, i.e. transparent black.
bool isPlainFrame (const juce::Image& image, int frame, int frameHeight)
{
    const juce::Image::BitmapData pixels (image, 0, frame * frameHeight, image.getWidth(), frameHeight);
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < pixels.width * pixels.pixelStride; ++x)
            if (pixels.getLinePointer (y)[x] != 0)
                return false;
    return true;
}
} // namespace

TEST (SharedDataFilmStrips, AStripThatCannotBeInflatedLeavesTheFramesItHandedOutAsTheyWere)
{
    const auto strips = embeddedStrips();
    // Needs at least two segments, so frame 0 lies in a segment that still inflates while the last
    // one does not.
    const auto strip = std::find_if (strips.begin(), strips.end(), [] (const Strip& s) { return breakLastSegment (s).segments >= 2; });
    ASSERT_NE (strip, strips.end()) << "a strip of several segments";
    const auto broken = breakLastSegment (*strip);
    const auto framed = paletteImageDecoder::decodeFilmStrip (broken.png.getData(), broken.png.getSize(), strip->frames);
    // The frame index is intact, so the strip still decodes on demand.
    ASSERT_TRUE (paletteImageDecoder::decodesOnDemand (framed));
    const auto whole = decodeWhole (*strip);
    const auto frameHeight = whole.getHeight() / strip->frames;

    // The first frame is handed out, and a painter on another thread keeps drawing it while
    // the last segment fails to decode.
    ASSERT_TRUE (sameFrame (framed, whole, 0, frameHeight)) << strip->resourceName;
    std::atomic<bool> failedFrameRead { false };
    std::atomic<int> paintsSeen { 0 }, mismatches { 0 };
    std::thread painter ([&]
    {
        // Keeps drawing until the main thread has read the broken frame, and at least once in any
        // case.
        while (! failedFrameRead || paintsSeen == 0)
        {
            if (! sameFrame (framed, whole, 0, frameHeight))
                ++mismatches;
            ++paintsSeen;
        }
    });

    const auto lastFrame = strip->frames - 1;
    // The last frame must fall inside the broken segment: its index is at least the first frame of
    // the last segment.
    ASSERT_GE (lastFrame, (broken.segments - 1) * broken.framesPerSegment);
    // Reading the last frame makes its failed decode happen while the painter is drawing frame 0.
    const auto failedFrameIsPlain = isPlainFrame (framed, lastFrame, frameHeight);
    // Set only after the read, so the painter's loop covers the whole failing decode.
    failedFrameRead = true;
    painter.join();

    EXPECT_EQ (mismatches.load(), 0) << strip->resourceName << ": the painter saw the frame it was given change";
    EXPECT_TRUE (sameFrame (framed, whole, 0, frameHeight)) << strip->resourceName;
    EXPECT_TRUE (failedFrameIsPlain) << strip->resourceName;
}
