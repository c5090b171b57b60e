#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "core/OndrelProcessor.h"
#include "editor/SharedData.h"
#include "support/MessageLoop.h"

#include "OndrelBinaryData.h"

namespace
{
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
    const auto factor = 259.0 * (100.0 * contrast + 255.0) / (255.0 * (259.0 - 100.0 * contrast));
    const auto v = (c - 128.0) * factor + 128.0 + 128.0 * brightness;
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
    EXPECT_EQ (brighter.getPixelAt (0, 0), rgb (64, 128, 192));
    EXPECT_EQ (brighter.getPixelAt (1, 0), rgb (255, 255, 65));
    EXPECT_EQ (SharedData::adjustImage (source, 0.0f, 0.5f).getPixelAt (0, 1), rgb (128, 128, 128));
    EXPECT_EQ (SharedData::adjustImage (source, 0.0f, 0.5f).getPixelAt (0, 0).getRed(), 0) << "a negative result becomes 0";
    EXPECT_EQ (source.getPixelAt (0, 0), rgb (0, 64, 128));
}

TEST (SharedData, RecolourKeepsAlpha)
{
    const auto source = twoByTwo (rgb (255, 255, 255, 128), rgb (0, 0, 0, 0), rgb (100, 100, 100, 255), rgb (255, 0, 0, 64));
    const auto adjusted = SharedData::adjustImage (source, 0.2f, 0.1f);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ (adjusted.getPixelAt (x, y).getAlpha(), source.getPixelAt (x, y).getAlpha());
}

TEST (SharedData, ProcessorsShareOneInstanceAndTheLastFreesIt)
{
    std::weak_ptr<SharedData> watcher;
    {
        auto first = std::make_unique<OndrelProcessor>();
        auto second = std::make_unique<OndrelProcessor>();
        ASSERT_NE (first->getSharedData(), nullptr);
        EXPECT_EQ (first->getSharedData(), second->getSharedData());
        watcher = first->getSharedData();

        const auto images = second->getSharedData()->getImages();
        first.reset();
        EXPECT_FALSE (watcher.expired()) << "the other instance still holds the images";
        EXPECT_EQ (second->getSharedData()->getImages().background.getWidth(), images.background.getWidth());
    }
    EXPECT_TRUE (watcher.expired()) << "the last processor freed the images";

    OndrelProcessor fresh;
    EXPECT_NE (fresh.getSharedData(), nullptr);
}

TEST (SharedData, RebuildWithoutCompletionFinishesOnTheCallingThread)
{
    SharedData data;
    const auto plain = data.getImages();
    data.setBrightnessContrast (0.3f, 0.0f, {});

    const auto adjusted = data.getImages();
    ASSERT_TRUE (adjusted.background.isValid());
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
    ASSERT_TRUE (SharedData::buildImages (plain, 0.0f, 0.0f));
    const auto before = plain.sticker.getPixelAt (140, 40);
    EXPECT_EQ (adjusted.sticker.getPixelAt (140, 40).getGreen(), expectedChannel (before.getGreen(), -0.2, 0.0));
}

TEST (SharedData, ThreadedRebuildCallsTheCompletionAndARequestDuringItIsNotLost)
{
    SharedData data;
    data.getImages();

    std::atomic<int> firstCalls { 0 }, secondCalls { 0 };
    data.setBrightnessContrast (0.1f, 0.0f, [&] { ++firstCalls; });
    // Arrives while the first pass runs: a second pass serves it with its values.
    data.setBrightnessContrast (-0.3f, 0.2f, [&] { ++secondCalls; });

    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return secondCalls.load() == 1; }, 60000));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! data.isThreadRunning(); }));
    EXPECT_EQ (firstCalls.load(), 1);
    EXPECT_EQ (secondCalls.load(), 1);
    EXPECT_EQ (data.getBrightness(), -0.3f);

    EditorImages plain;
    ASSERT_TRUE (SharedData::buildImages (plain, 0.0f, 0.0f));
    const auto before = plain.background.getPixelAt (500, 500);
    EXPECT_EQ (data.getImages().background.getPixelAt (500, 500).getBlue(), expectedChannel (before.getBlue(), -0.3, 0.2))
        << "the images end at the latest values";

    // A request after the thread has finished starts it again.
    data.setBrightnessContrast (0.0f, 0.0f, [&] { ++firstCalls; });
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return firstCalls.load() == 2; }, 60000));
}

TEST (SharedData, DeletedDuringARebuildStopsWithoutWaitingForItsCompletion)
{
    // The completion wants the message thread, which is busy deleting the images' owner.
    std::atomic<bool> completionGotTheLock { false };
    {
        auto data = std::make_unique<SharedData>();
        data->getImages();
        data->setBrightnessContrast (0.2f, 0.2f, [&]
        {
            const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
            completionGotTheLock = lock.lockWasGained();
        });
        juce::Thread::sleep (50);
    }
    EXPECT_FALSE (completionGotTheLock.load());
}

TEST (SharedData, EveryImageDecodesAsJuceDecodesItAndRecoloursAsAdjustImageDoes)
{
    EditorImages plain, adjusted;
    ASSERT_TRUE (SharedData::buildImages (plain, 0.0f, 0.0f));
    ASSERT_TRUE (SharedData::buildImages (adjusted, 0.25f, -0.3f));

    for (const auto& entry : EditorImages::entries())
    {
        const auto& image = plain.*entry.member;
        ASSERT_TRUE (image.isValid()) << entry.resourceName;
        EXPECT_EQ (image.getHeight() % entry.frames, 0) << entry.resourceName;

        int size = 0;
        const auto* data = OndrelBinaryData::getNamedResource (entry.resourceName, size);
        const auto reference = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        ASSERT_EQ (image.getBounds(), reference.getBounds()) << entry.resourceName;
        EXPECT_EQ (image.getFormat(), reference.getFormat()) << entry.resourceName;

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
                const auto tolerance = alpha == 255 ? 0 : 3 + 2 * 255 / juce::jmax (1, alpha);
                ASSERT_NEAR (got.getRed(), want.getRed(), tolerance) << entry.resourceName << " " << x << "," << y;
                ASSERT_NEAR (got.getGreen(), want.getGreen(), tolerance) << entry.resourceName;
                ASSERT_NEAR (got.getBlue(), want.getBlue(), tolerance) << entry.resourceName;
                ASSERT_EQ (got.getAlpha(), want.getAlpha()) << entry.resourceName;
            }
    }
}
