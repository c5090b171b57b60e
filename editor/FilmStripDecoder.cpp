#include "editor/FilmStripDecoder.h"

#include <zlib.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace paletteImageDecoder
{
namespace
{
constexpr std::uint8_t pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
// The private chunk our artwork generator writes into film strips: the frame count, the frames
// per segment, then where each segment's data starts in the zlib stream of the IDAT chunks.
// A segment of whole frames can be inflated on its own.
constexpr char frameIndexChunk[] = "frIX";
constexpr int paletteColourType = 3;

std::uint32_t readBigEndian (const std::uint8_t* bytes)
{
    return (std::uint32_t (bytes[0]) << 24) | (std::uint32_t (bytes[1]) << 16) | (std::uint32_t (bytes[2]) << 8) | bytes[3];
}

/** One IDAT chunk's data and where it sits in the zlib stream that all of them make up. */
struct StreamPiece
{
    const std::uint8_t* data;
    size_t size;
    size_t streamOffset;
};

/** What a palette PNG with a frame index holds, pointing into the embedded bytes. */
struct StripLayout
{
    int width = 0, height = 0, bitDepth = 0;
    std::array<juce::PixelARGB, 256> table {};
    bool hasAlpha = false;
    int frames = 0, framesPerSegment = 0;
    std::vector<std::uint32_t> segmentOffsets;
    std::vector<StreamPiece> stream;
    size_t streamLength = 0;

    int segments() const noexcept { return (int) segmentOffsets.size(); }
    int segmentHeight() const noexcept { return height / frames * framesPerSegment; }
    size_t rowBytes() const noexcept { return ((size_t) width * (size_t) bitDepth + 7) / 8; }
};

/** The colour table: each palette entry converted once, recoloured when asked. Indices beyond
    the palette (a broken file) show as transparent black. */
void fillTable (StripLayout& layout, const std::uint8_t* palette, size_t paletteEntries,
                const std::uint8_t* alphas, size_t alphaCount, const Recolour& recolour)
{
    layout.hasAlpha = alphaCount > 0;
    for (size_t i = 0; i < paletteEntries; ++i)
    {
        auto colour = juce::Colour (palette[3 * i], palette[3 * i + 1], palette[3 * i + 2],
                                    i < alphaCount ? alphas[i] : (juce::uint8) 255);
        if (recolour)
            colour = recolour (colour);
        layout.table[i] = colour.getPixelARGB();
    }
}

bool frameIndexFits (const StripLayout& layout, int frames)
{
    if (layout.frames != frames || frames < 2 || layout.height % frames != 0 || layout.framesPerSegment < 1
        || layout.segments() != (frames + layout.framesPerSegment - 1) / layout.framesPerSegment)
        return false;

    std::uint32_t previous = 1; // the first segment starts after the stream's two-byte header
    for (auto offset : layout.segmentOffsets)
    {
        if (offset <= previous || offset >= layout.streamLength)
            return false;
        previous = offset;
    }
    return true;
}

/** The layout of a non-interlaced palette PNG that carries a frame index for `frames` frames;
    nothing for any other data. */
std::optional<StripLayout> readStripLayout (const std::uint8_t* bytes, size_t size, int frames, const Recolour& recolour)
{
    if (size < sizeof (pngSignature) || std::memcmp (bytes, pngSignature, sizeof (pngSignature)) != 0)
        return {};

    StripLayout layout;
    const std::uint8_t *palette = nullptr, *alphas = nullptr;
    size_t paletteEntries = 0, alphaCount = 0;
    bool headerSeen = false;

    for (size_t position = sizeof (pngSignature); position + 12 <= size;)
    {
        const auto length = (size_t) readBigEndian (bytes + position);
        const auto* type = bytes + position + 4;
        const auto* body = bytes + position + 8;
        if (length > size - position - 12)
            return {};

        if (std::memcmp (type, "IHDR", 4) == 0 && length == 13)
        {
            layout.width = (int) readBigEndian (body);
            layout.height = (int) readBigEndian (body + 4);
            layout.bitDepth = body[8];
            const auto depthOk = layout.bitDepth == 1 || layout.bitDepth == 2 || layout.bitDepth == 4 || layout.bitDepth == 8;
            if (! depthOk || body[9] != paletteColourType || body[12] != 0 || layout.width <= 0 || layout.height <= 0)
                return {};
            headerSeen = true;
        }
        else if (std::memcmp (type, "PLTE", 4) == 0)
        {
            palette = body;
            paletteEntries = juce::jmin ((size_t) 256, length / 3);
        }
        else if (std::memcmp (type, "tRNS", 4) == 0)
        {
            alphas = body;
            alphaCount = juce::jmin ((size_t) 256, length);
        }
        else if (std::memcmp (type, frameIndexChunk, 4) == 0 && length >= 8 && length % 4 == 0)
        {
            layout.frames = (int) juce::jmin (readBigEndian (body), (std::uint32_t) 1 << 20);
            layout.framesPerSegment = (int) juce::jmin (readBigEndian (body + 4), (std::uint32_t) 1 << 20);
            for (size_t at = 8; at < length; at += 4)
                layout.segmentOffsets.push_back (readBigEndian (body + at));
        }
        else if (std::memcmp (type, "IDAT", 4) == 0)
        {
            layout.stream.push_back ({ body, length, layout.streamLength });
            layout.streamLength += length;
        }
        else if (std::memcmp (type, "IEND", 4) == 0)
        {
            break;
        }

        position += length + 12;
    }

    if (! headerSeen || palette == nullptr || ! frameIndexFits (layout, frames))
        return {};

    fillTable (layout, palette, paletteEntries, alphas, alphaCount, recolour);
    return layout;
}

int paeth (int left, int up, int upLeft)
{
    const int p = left + up - upLeft;
    const int toLeft = std::abs (p - left), toUp = std::abs (p - up), toUpLeft = std::abs (p - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

/** Undoes a row's PNG filter in place; `previous` is the row above, already unfiltered. Every
    palette pixel counts as one byte for the filters, whatever its bit depth. */
bool unfilterRow (int type, std::uint8_t* row, const std::uint8_t* previous, size_t length)
{
    switch (type)
    {
        case 0:
            return true;
        case 1:
            for (size_t i = 1; i < length; ++i)
                row[i] = std::uint8_t (row[i] + row[i - 1]);
            return true;
        case 2:
            for (size_t i = 0; i < length; ++i)
                row[i] = std::uint8_t (row[i] + previous[i]);
            return true;
        case 3:
            for (size_t i = 0; i < length; ++i)
                row[i] = std::uint8_t (row[i] + ((i > 0 ? row[i - 1] : 0) + previous[i]) / 2);
            return true;
        case 4:
            for (size_t i = 0; i < length; ++i)
                row[i] = std::uint8_t (row[i] + paeth (i > 0 ? row[i - 1] : 0, previous[i], i > 0 ? previous[i - 1] : 0));
            return true;
        default:
            return false;
    }
}

/** Inflates `out.size()` bytes of raw deflate data that starts at `streamOffset`. */
bool inflateFrom (const StripLayout& layout, size_t streamOffset, std::vector<std::uint8_t>& out)
{
    z_stream stream {};
    if (inflateInit2 (&stream, -MAX_WBITS) != Z_OK)
        return false;

    stream.next_out = out.data();
    stream.avail_out = (uInt) out.size();

    for (const auto& piece : layout.stream)
    {
        if (piece.streamOffset + piece.size <= streamOffset)
            continue;

        const auto skip = streamOffset > piece.streamOffset ? streamOffset - piece.streamOffset : 0;
        stream.next_in = const_cast<Bytef*> (piece.data + skip);
        stream.avail_in = (uInt) (piece.size - skip);

        const auto result = inflate (&stream, Z_NO_FLUSH);
        if (stream.avail_out == 0 || (result != Z_OK && result != Z_BUF_ERROR))
            break;
    }

    const auto complete = stream.avail_out == 0;
    inflateEnd (&stream);
    return complete;
}

/** The strip's pixels, decoded a segment of frames at a time on first use. Untouched segments
    are never written, so their memory pages are never made resident. */
class FilmStripPixelData final : public juce::ImagePixelData
{
public:
    explicit FilmStripPixelData (StripLayout stripLayout)
        : juce::ImagePixelData (stripLayout.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, stripLayout.width, stripLayout.height),
          layout (std::move (stripLayout)),
          pixelStride (pixelFormat == juce::Image::RGB ? 3 : 4),
          lineStride ((pixelStride * width + 3) & ~3),
          segmentHeight (layout.segmentHeight()),
          decoded (new std::atomic<bool>[(size_t) layout.segments()])
    {
        pixels.malloc ((size_t) lineStride * (size_t) height);
        for (int segment = 0; segment < layout.segments(); ++segment)
            decoded[(size_t) segment].store (false, std::memory_order_relaxed);
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        decodeRows (0, height);
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        decodeRows (y, y + juce::jmax (1, bitmap.height));

        const auto offset = (size_t) x * (size_t) pixelStride + (size_t) y * (size_t) lineStride;
        bitmap.data = pixels + offset;
        bitmap.size = (size_t) height * (size_t) lineStride - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = pixelStride;

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    Ptr clone() override
    {
        decodeRows (0, height);
        juce::Image copy (pixelFormat, width, height, false, juce::SoftwareImageType());
        const juce::Image::BitmapData target (copy, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            std::memcpy (target.getLinePointer (y), pixels + (size_t) y * (size_t) lineStride, (size_t) (pixelStride * width));
        return copy.getPixelData();
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    void decodeRows (int firstRow, int endRow)
    {
        const auto lastSegment = juce::jmin (layout.segments() - 1, (endRow - 1) / segmentHeight);
        for (int segment = juce::jmax (0, firstRow / segmentHeight); segment <= lastSegment; ++segment)
            if (! decoded[(size_t) segment].load (std::memory_order_acquire))
                decodeSegmentOnce (segment);
    }

    void decodeSegmentOnce (int segment)
    {
        const std::lock_guard<std::mutex> lock (decodeMutex);
        if (decoded[(size_t) segment].load (std::memory_order_relaxed))
            return;

        // A segment that cannot be decoded on its own (not written by our generator) takes the
        // whole strip, decoded from its start.
        if (! decodeSegment (segment))
        {
            if (! decodeWholeStrip())
            {
                jassertfalse; // a broken file shows plain frames rather than garbage
                clearSegmentsNotHandedOut();
            }
            for (int s = 0; s < layout.segments(); ++s)
                decoded[(size_t) s].store (true, std::memory_order_release);
            return;
        }

        decoded[(size_t) segment].store (true, std::memory_order_release);
    }

    /** Blanks the frames nobody has been given yet. The decoded ones keep their pixels: a
        painter on another thread may be reading them at this moment. */
    void clearSegmentsNotHandedOut()
    {
        for (int segment = 0; segment < layout.segments(); ++segment)
        {
            if (decoded[(size_t) segment].load (std::memory_order_relaxed))
                continue;

            const auto firstRow = segment * segmentHeight;
            const auto rows = juce::jmin (segmentHeight, height - firstRow);
            std::memset (pixels + (size_t) firstRow * (size_t) lineStride, 0, (size_t) rows * (size_t) lineStride);
        }
    }

    bool decodeSegment (int segment)
    {
        const auto firstRow = segment * segmentHeight;
        return decodeRowsFrom (layout.segmentOffsets[(size_t) segment], firstRow, juce::jmin (segmentHeight, height - firstRow), segment == 0);
    }

    bool decodeWholeStrip()
    {
        return decodeRowsFrom (layout.segmentOffsets.front(), 0, height, true);
    }

    /** Inflates `rowCount` scan lines from `streamOffset` into the pixels from `firstRow` on.
        Only the image's first row may use a filter that looks at the row above: elsewhere
        the row above is not at hand. */
    bool decodeRowsFrom (size_t streamOffset, int firstRow, int rowCount, bool startsTheImage)
    {
        const auto rowBytes = layout.rowBytes();
        std::vector<std::uint8_t> lines ((rowBytes + 1) * (size_t) rowCount);
        if (! inflateFrom (layout, streamOffset, lines))
            return false;

        std::vector<std::uint8_t> zeros (rowBytes, 0);
        const std::uint8_t* previous = zeros.data();
        for (int row = 0; row < rowCount; ++row)
        {
            auto* line = lines.data() + (size_t) row * (rowBytes + 1);
            const auto filter = line[0];
            if (row == 0 && ! startsTheImage && filter > 1)
                return false;
            if (! unfilterRow (filter, line + 1, previous, rowBytes))
                return false;

            // Rows already handed out stay untouched, as readers may be looking at them.
            if (! decoded[(size_t) ((firstRow + row) / segmentHeight)].load (std::memory_order_relaxed))
                writeRow (firstRow + row, line + 1);
            previous = line + 1;
        }
        return true;
    }

    void writeRow (int y, const std::uint8_t* indices)
    {
        auto* destination = pixels + (size_t) y * (size_t) lineStride;
        const auto depth = layout.bitDepth;
        const auto perByte = 8 / depth;
        const auto mask = (1 << depth) - 1;

        for (int x = 0; x < width; ++x, destination += pixelStride)
        {
            const auto index = depth == 8 ? indices[x] : (indices[x / perByte] >> (8 - depth * (x % perByte + 1))) & mask;
            const auto& colour = layout.table[(size_t) index];
            if (pixelFormat == juce::Image::ARGB)
                reinterpret_cast<juce::PixelARGB*> (destination)->set (colour);
            else
                reinterpret_cast<juce::PixelRGB*> (destination)->set (colour);
        }
    }

    const StripLayout layout;
    const int pixelStride, lineStride, segmentHeight;
    juce::HeapBlock<juce::uint8> pixels;
    std::unique_ptr<std::atomic<bool>[]> decoded;
    std::mutex decodeMutex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripPixelData)
};
} // namespace

juce::Image decodeFilmStrip (const void* data, size_t size, int frames, const Recolour& recolour)
{
    if (data == nullptr || size == 0)
        return {};

    if (auto layout = readStripLayout (static_cast<const std::uint8_t*> (data), size, frames, recolour))
        return juce::Image (*new FilmStripPixelData (std::move (*layout)));

    return decode (data, size, recolour);
}

bool decodesOnDemand (const juce::Image& image)
{
    return dynamic_cast<const FilmStripPixelData*> (image.getPixelData()) != nullptr;
}
} // namespace paletteImageDecoder
