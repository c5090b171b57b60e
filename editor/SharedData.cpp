#include "editor/SharedData.h"

#include "editor/EmbeddedArt.h"
#include "editor/FilmStripDecoder.h"
#include "editor/PaletteImageDecoder.h"

#include <array>
#include <cmath>
#include <utility>

namespace
{
using ChannelMap = std::array<juce::uint8, 256>;

/** The adjustment depends on the channel value alone, so it is worked out once per value. */
ChannelMap makeChannelMap (float brightness, float contrast)
{
    const auto factor = 259.0f * (100.0f * contrast + 255.0f) / (255.0f * (259.0f - 100.0f * contrast));
    const auto offset = 128.0f * brightness;

    ChannelMap map {};
    for (int c = 0; c < 256; ++c)
    {
        const auto v = ((float) c - 128.0f) * factor + 128.0f + offset;
        map[(size_t) c] = ! (v > 0.0f) ? 0 : (v > 255.0f ? 255 : (juce::uint8) (int) v);
    }
    return map;
}

juce::Colour mapChannels (const ChannelMap& map, juce::Colour colour)
{
    return juce::Colour (map[colour.getRed()], map[colour.getGreen()], map[colour.getBlue()], colour.getAlpha());
}
} // namespace

const std::vector<EditorImages::Entry>& EditorImages::entries()
{
    static const std::vector<Entry> table {
        { &EditorImages::background, "background_png", 1 },
        { &EditorImages::leftReel, "leftReel_png", 129 },
        { &EditorImages::rightReel, "rightReel_png", 129 },
        { &EditorImages::blackKnob, "blackKnob_png", 129 },
        { &EditorImages::lightKnob, "lightKnob_png", 129 },
        { &EditorImages::nakedKnob, "nakedKnob_png", 129 },
        { &EditorImages::valve, "valve_png", 20 },
        { &EditorImages::switchLeft, "switchLeft_png", 1 },
        { &EditorImages::switchRight, "switchRight_png", 1 },
        { &EditorImages::switchUp, "switchUp_png", 1 },
        { &EditorImages::switchDown, "switchDown_png", 1 },
        { &EditorImages::switchLeft2, "switchLeft2_png", 1 },
        { &EditorImages::switchRight2, "switchRight2_png", 1 },
        { &EditorImages::switchUp2, "switchUp2_png", 1 },
        { &EditorImages::switchDown2, "switchDown2_png", 1 },
        { &EditorImages::syncOff, "syncOff_png", 1 },
        { &EditorImages::syncOn, "syncOn_png", 1 },
        { &EditorImages::redLedOff, "redLedOff_png", 1 },
        { &EditorImages::redLedOn, "redLedOn_png", 1 },
        { &EditorImages::greenLedOff, "greenLedOff_png", 1 },
        { &EditorImages::greenLedOn, "greenLedOn_png", 1 },
        { &EditorImages::toggleLeft, "toggleLeft_png", 1 },
        { &EditorImages::toggleRight, "toggleRight_png", 1 },
        { &EditorImages::envelopeEditOff, "envelopeEditOff_png", 1 },
        { &EditorImages::envelopeEditOn, "envelopeEditOn_png", 1 },
        { &EditorImages::sticker, "sticker_png", 1 },
        { &EditorImages::shadowKnob, "shadowKnob_png", 1 },
    };
    return table;
}

//==============================================================================
SharedData::SharedData()
    : juce::Thread (juce::String ("Ondrel") + "GraphicUpdate")
{
}

SharedData::~SharedData()
{
    // The rebuild gives up between images, and a completion waiting for the message-manager
    // lock gives up too, so this wait cannot deadlock against the message thread.
    signalThreadShouldExit();
    stopThread (-1);
}

std::shared_ptr<SharedData> SharedData::getInstance()
{
    static juce::SpinLock instanceLock;
    static std::weak_ptr<SharedData> instance;

    const juce::SpinLock::ScopedLockType lock (instanceLock);
    if (auto existing = instance.lock())
        return existing;

    auto created = std::make_shared<SharedData>();
    instance = created;
    return created;
}

EditorImages SharedData::getImages()
{
    {
        const juce::SpinLock::ScopedLockType lock (imagesLock);
        if (imagesBuilt)
            return images;
    }

    // A decode under way on this object's thread holds the build lock: this waits for it.
    decodeOnce ({});

    const juce::SpinLock::ScopedLockType lock (imagesLock);
    return images;
}

void SharedData::decodeInBackground()
{
    {
        const juce::SpinLock::ScopedLockType lock (imagesLock);
        if (imagesBuilt)
            return;
    }

    {
        const juce::ScopedLock lock (requestLock);
        if (workerBusy)
            return;
        decodePending = true;
        workerBusy = true;
    }

    // A worker that found no more work may still be on its way out.
    waitForThreadToExit (-1);
    startThread (juce::Thread::Priority::normal);
}

void SharedData::decodeOnce (const std::function<bool()>& shouldStop)
{
    const juce::ScopedLock building (buildLock);
    {
        const juce::SpinLock::ScopedLockType lock (imagesLock);
        if (imagesBuilt)
            return;
    }

    const auto requestedBrightness = getBrightness();
    const auto requestedContrast = getContrast();
    EditorImages fresh;
    if (buildImages (fresh, requestedBrightness, requestedContrast, shouldStop))
        swapIn (fresh, requestedBrightness, requestedContrast);
}

void SharedData::setBrightnessContrast (float newBrightness, float newContrast, std::function<void()> completion)
{
    if (completion)
    {
        bool startWorker = false;
        {
            const juce::ScopedLock lock (requestLock);
            brightness = newBrightness;
            contrast = newContrast;
            pendingCompletions.push_back (std::move (completion));
            passPending = true;
            startWorker = ! workerBusy;
            workerBusy = true;
        }

        if (startWorker)
        {
            // A worker that found no more work may still be on its way out.
            waitForThreadToExit (-1);
            startThread (juce::Thread::Priority::normal);
        }
        return;
    }

    {
        const juce::ScopedLock lock (requestLock);
        // Whatever is decoded, being decoded or queued already follows these values.
        if (brightness == newBrightness && contrast == newContrast)
            return;
        brightness = newBrightness;
        contrast = newContrast;
    }

    // A decode under way read the old values: wait for it, then rebuild over it.
    const juce::ScopedLock building (buildLock);
    bool needsBuild;
    {
        const juce::SpinLock::ScopedLockType lock (imagesLock);
        const auto sameValues = builtBrightness == newBrightness && builtContrast == newContrast;
        needsBuild = imagesBuilt && ! sameValues;
    }

    if (needsBuild)
        rebuild (newBrightness, newContrast, {});
}

float SharedData::getBrightness() const
{
    const juce::ScopedLock lock (requestLock);
    return brightness;
}

float SharedData::getContrast() const
{
    const juce::ScopedLock lock (requestLock);
    return contrast;
}

int SharedData::getCompletedPasses() const
{
    const juce::ScopedLock lock (requestLock);
    return completedPasses;
}

void SharedData::run()
{
    if (takeDecodeRequest())
        decodeOnce ([this] { return threadShouldExit(); });

    float passBrightness = 0.0f, passContrast = 0.0f;
    std::vector<std::function<void()>> completions;

    while (takeRequest (passBrightness, passContrast, completions))
    {
        if (! rebuild (passBrightness, passContrast, [this] { return threadShouldExit(); }))
            break;

        {
            // Counted before the completions run: a completion is how a waiting editor learns
            // that the pass is over.
            const juce::ScopedLock lock (requestLock);
            ++completedPasses;
        }

        for (auto& completion : completions)
        {
            if (threadShouldExit())
                break;
            completion();
        }

        completions.clear();
    }

    const juce::ScopedLock lock (requestLock);
    workerBusy = false;
}

bool SharedData::takeDecodeRequest()
{
    const juce::ScopedLock lock (requestLock);
    return std::exchange (decodePending, false);
}

bool SharedData::takeRequest (float& passBrightness, float& passContrast, std::vector<std::function<void()>>& completions)
{
    const juce::ScopedLock lock (requestLock);
    if (! passPending || threadShouldExit())
        return false;

    passPending = false;
    passBrightness = brightness;
    passContrast = contrast;
    completions.swap (pendingCompletions);
    return true;
}

bool SharedData::rebuild (float newBrightness, float newContrast, const std::function<bool()>& shouldStop)
{
    const juce::ScopedLock building (buildLock);
    EditorImages fresh;
    if (! buildImages (fresh, newBrightness, newContrast, shouldStop))
        return false;

    swapIn (fresh, newBrightness, newContrast);
    return true;
}

void SharedData::swapIn (EditorImages& fresh, float newBrightness, float newContrast)
{
    {
        const juce::SpinLock::ScopedLockType lock (imagesLock);
        std::swap (images, fresh);
        imagesBuilt = true;
        builtBrightness = newBrightness;
        builtContrast = newContrast;
    }
    // `fresh` now holds the old set; it is released here, outside the lock.
}

//==============================================================================
bool SharedData::buildImages (EditorImages& result, float newBrightness, float newContrast,
                              const std::function<bool()>& shouldStop)
{
    // A NaN compares unequal to 0 and so counts as an adjustment, as any other value would.
    const auto adjust = ! (newBrightness == 0.0f) || ! (newContrast == 0.0f);
    const auto channelMap = makeChannelMap (newBrightness, newContrast);

    // Palette images are recoloured through their colour table, which gives each pixel what
    // adjustImage gives it, without visiting the pixels twice.
    paletteImageDecoder::Recolour recolour;
    if (adjust)
        recolour = [&channelMap] (juce::Colour colour) { return mapChannels (channelMap, colour); };

    for (const auto& entry : EditorImages::entries())
    {
        if (shouldStop && shouldStop())
            return false;

        // Film strips decode their frames when first drawn: an editor shows one frame of each,
        // and decoding the reels' 14 million pixels each up front kept the host waiting.
        const auto file = embeddedArt::find (entry.resourceName);
        result.*entry.member = entry.frames > 1 ? paletteImageDecoder::decodeFilmStrip (file.data, file.size, entry.frames, recolour)
                                                : paletteImageDecoder::decode (file.data, file.size, recolour);
        jassert ((result.*entry.member).isValid());
    }

    return true;
}

juce::Image SharedData::adjustImage (const juce::Image& source, float newBrightness, float newContrast)
{
    if (! source.isValid())
        return {};

    const auto channelMap = makeChannelMap (newBrightness, newContrast);
    auto copy = source.createCopy();
    juce::Image::BitmapData pixels (copy, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            pixels.setPixelColour (x, y, mapChannels (channelMap, pixels.getPixelColour (x, y)));

    return copy;
}
