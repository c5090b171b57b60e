#include "PalettePng.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace artwork
{
namespace
{
// Premultiplied colour as one key: alpha, red, green, blue from the high byte down.
using ColourKey = std::uint32_t;

constexpr int channels = 4;
// How much an error in each channel counts (red, green, blue, alpha). Alpha errors show as
// holes or halos at every edge, so they weigh most.
constexpr std::array<double, channels> channelWeight { 3.0, 4.0, 2.0, 6.0 };

struct ColourCount
{
    std::array<int, channels> value; // premultiplied red, green, blue, alpha
    std::uint32_t count;
};

std::array<int, channels> unpackKey (ColourKey key)
{
    return { int ((key >> 16) & 0xff), int ((key >> 8) & 0xff), int (key & 0xff), int (key >> 24) };
}

std::vector<ColourKey> readPremultipliedKeys (const juce::Image& image)
{
    const juce::Image argb = image.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData pixels (argb, juce::Image::BitmapData::readOnly);
    std::vector<ColourKey> keys;
    keys.reserve (size_t (argb.getWidth()) * size_t (argb.getHeight()));
    for (int y = 0; y < argb.getHeight(); ++y)
    {
        const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));
        for (int x = 0; x < argb.getWidth(); ++x)
        {
            const auto& p = row[x];
            keys.push_back ((ColourKey (p.getAlpha()) << 24) | (ColourKey (p.getRed()) << 16)
                            | (ColourKey (p.getGreen()) << 8) | ColourKey (p.getBlue()));
        }
    }
    return keys;
}

double distance (const std::array<int, channels>& a, const std::array<double, channels>& b)
{
    double sum = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        const double d = double (a[size_t (c)]) - b[size_t (c)];
        sum += channelWeight[size_t (c)] * d * d;
    }
    return sum;
}

struct Box
{
    size_t begin, end;
    double error = 0.0;
    int widestChannel = 0;
};

void measureBox (const std::vector<ColourCount>& colours, Box& box)
{
    std::array<double, channels> sum {}, sumSquares {};
    double weight = 0.0;
    for (size_t i = box.begin; i < box.end; ++i)
    {
        const double w = colours[i].count;
        weight += w;
        for (size_t c = 0; c < channels; ++c)
        {
            const double v = colours[i].value[c];
            sum[c] += w * v;
            sumSquares[c] += w * v * v;
        }
    }
    box.error = 0.0;
    double widest = -1.0;
    for (size_t c = 0; c < channels; ++c)
    {
        const double spread = channelWeight[c] * (sumSquares[c] - sum[c] * sum[c] / weight);
        box.error += spread;
        if (spread > widest)
        {
            widest = spread;
            box.widestChannel = int (c);
        }
    }
    if (box.end - box.begin < 2)
        box.error = 0.0;
}

/** Splits the colours into at most maxColours boxes, always cutting the box with the largest
    weighted squared error at the weighted median of its widest channel. */
std::vector<std::array<double, channels>> medianCut (std::vector<ColourCount>& colours, size_t maxColours)
{
    std::vector<Box> boxes { Box { 0, colours.size() } };
    measureBox (colours, boxes.front());

    while (boxes.size() < maxColours)
    {
        auto worst = std::max_element (boxes.begin(), boxes.end(),
                                       [] (const Box& a, const Box& b) { return a.error < b.error; });
        if (worst->error <= 0.0)
            break;

        Box box = *worst;
        const auto channel = size_t (box.widestChannel);
        std::sort (colours.begin() + std::ptrdiff_t (box.begin), colours.begin() + std::ptrdiff_t (box.end),
                   [channel] (const ColourCount& a, const ColourCount& b)
                   {
                       if (a.value[channel] != b.value[channel])
                           return a.value[channel] < b.value[channel];
                       return a.value < b.value;
                   });

        double total = 0.0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += colours[i].count;
        double running = 0.0;
        size_t split = box.begin + 1;
        for (size_t i = box.begin; i < box.end - 1; ++i)
        {
            running += colours[i].count;
            split = i + 1;
            if (running >= total * 0.5)
                break;
        }

        Box lower { box.begin, split }, upper { split, box.end };
        measureBox (colours, lower);
        measureBox (colours, upper);
        *worst = lower;
        boxes.push_back (upper);
    }

    std::vector<std::array<double, channels>> centres;
    for (const auto& box : boxes)
    {
        std::array<double, channels> sum {};
        double weight = 0.0;
        for (size_t i = box.begin; i < box.end; ++i)
        {
            weight += colours[i].count;
            for (size_t c = 0; c < channels; ++c)
                sum[c] += double (colours[i].count) * colours[i].value[c];
        }
        for (auto& s : sum)
            s /= weight;
        centres.push_back (sum);
    }
    return centres;
}

size_t nearest (const std::array<int, channels>& colour, const std::vector<std::array<double, channels>>& centres)
{
    size_t best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (size_t i = 0; i < centres.size(); ++i)
    {
        const double d = distance (colour, centres[i]);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

/** A few Lloyd passes: each colour goes to its nearest centre, each centre moves to the mean of
    its colours. The fully transparent centre (when there is one) stays where it is. */
void refine (const std::vector<ColourCount>& colours, std::vector<std::array<double, channels>>& centres,
             size_t fixedCentres)
{
    constexpr int passes = 4;
    for (int pass = 0; pass < passes; ++pass)
    {
        std::vector<std::array<double, channels>> sums (centres.size());
        std::vector<double> weights (centres.size(), 0.0);
        for (const auto& colour : colours)
        {
            const size_t i = nearest (colour.value, centres);
            weights[i] += colour.count;
            for (size_t c = 0; c < channels; ++c)
                sums[i][c] += double (colour.count) * colour.value[c];
        }
        for (size_t i = fixedCentres; i < centres.size(); ++i)
            if (weights[i] > 0.0)
                for (size_t c = 0; c < channels; ++c)
                    centres[i][c] = sums[i][c] / weights[i];
    }
}

PaletteColour toStraightColour (const std::array<double, channels>& premultiplied)
{
    const int alpha = juce::jlimit (0, 255, juce::roundToInt (premultiplied[3]));
    if (alpha == 0)
        return { 0, 0, 0, 0 };
    auto unpremultiply = [alpha] (double v)
    { return std::uint8_t (juce::jlimit (0, 255, juce::roundToInt (v * 255.0 / alpha))); };
    return { unpremultiply (premultiplied[0]), unpremultiply (premultiplied[1]), unpremultiply (premultiplied[2]),
             std::uint8_t (alpha) };
}

/** Puts colours with transparency first (so the tRNS chunk is short), then orders by
    brightness so that neighbouring indices hold similar colours. */
void sortPalette (IndexedImage& image)
{
    const size_t n = image.palette.size();
    std::vector<size_t> order (n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    auto sortKey = [&] (size_t i)
    {
        const auto& p = image.palette[i];
        const int luma = 299 * p.red + 587 * p.green + 114 * p.blue;
        return std::make_tuple (p.alpha == 255 ? 1 : 0, int (p.alpha), luma, p.red, p.green, p.blue);
    };
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return sortKey (a) < sortKey (b); });

    std::vector<std::uint8_t> newIndex (n);
    std::vector<PaletteColour> sorted (n);
    for (size_t i = 0; i < n; ++i)
    {
        sorted[i] = image.palette[order[i]];
        newIndex[order[i]] = std::uint8_t (i);
    }
    image.palette = sorted;
    for (auto& index : image.indices)
        index = newIndex[index];
}

// ---------------------------------------------------------------------------------------------
// PNG encoding

void appendBigEndian (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back (std::uint8_t (value >> shift));
}

void appendChunk (std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    appendBigEndian (out, std::uint32_t (data.size()));
    const size_t typeStart = out.size();
    out.insert (out.end(), type, type + 4);
    out.insert (out.end(), data.begin(), data.end());
    const auto crc = crc32 (0L, out.data() + typeStart, uInt (out.size() - typeStart));
    appendBigEndian (out, std::uint32_t (crc));
}

int bitDepthFor (size_t paletteSize)
{
    if (paletteSize <= 2)
        return 1;
    if (paletteSize <= 4)
        return 2;
    if (paletteSize <= 16)
        return 4;
    return 8;
}

std::vector<std::uint8_t> packRows (const IndexedImage& image, int bitDepth)
{
    const size_t rowBytes = (size_t (image.width) * size_t (bitDepth) + 7) / 8;
    std::vector<std::uint8_t> rows (rowBytes * size_t (image.height), 0);
    const int perByte = 8 / bitDepth;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const auto index = image.indices[size_t (y) * size_t (image.width) + size_t (x)];
            const int shift = 8 - bitDepth * (x % perByte + 1);
            rows[size_t (y) * rowBytes + size_t (x / perByte)] |= std::uint8_t (index << shift);
        }
    return rows;
}

int paeth (int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

/** Filters one row with the given PNG filter type (0 none, 1 sub, 2 up, 3 average, 4 Paeth). */
void filterRow (int type, const std::uint8_t* row, const std::uint8_t* previous, size_t length, std::uint8_t* out)
{
    for (size_t i = 0; i < length; ++i)
    {
        const int left = i > 0 ? row[i - 1] : 0;
        const int up = previous != nullptr ? previous[i] : 0;
        const int upLeft = (previous != nullptr && i > 0) ? previous[i - 1] : 0;
        int predicted = 0;
        switch (type)
        {
            case 1: predicted = left; break;
            case 2: predicted = up; break;
            case 3: predicted = (left + up) / 2; break;
            case 4: predicted = paeth (left, up, upLeft); break;
            default: break;
        }
        out[i] = std::uint8_t (row[i] - predicted);
    }
}

/** Raw scan lines with their filter bytes: one fixed filter type (0-4) for every row, or, for
    adaptive (-1), per row the filter whose output has the smallest sum of absolute signed bytes.
    The first row of each segment (every rowsPerSegment rows) uses no filter that looks at the
    row above, so a segment can be decoded without the one before it. */
std::vector<std::uint8_t> filterImage (const std::vector<std::uint8_t>& rows, size_t rowBytes, int height, int fixedType,
                                       int rowsPerSegment)
{
    std::vector<std::uint8_t> out;
    out.reserve ((rowBytes + 1) * size_t (height));
    std::vector<std::uint8_t> candidate (rowBytes), best (rowBytes);
    for (int y = 0; y < height; ++y)
    {
        const auto* row = rows.data() + size_t (y) * rowBytes;
        const auto* previous = y > 0 ? row - rowBytes : nullptr;
        const bool firstOfSegment = y > 0 && y % rowsPerSegment == 0;
        const int lastType = firstOfSegment ? 1 : 4; // none and sub look only along the row
        int bestType = fixedType;
        if (fixedType >= 0)
        {
            if (firstOfSegment && fixedType > lastType)
                bestType = 0;
            filterRow (bestType, row, previous, rowBytes, best.data());
        }
        else
        {
            long bestCost = std::numeric_limits<long>::max();
            for (int type = 0; type <= lastType; ++type)
            {
                filterRow (type, row, previous, rowBytes, candidate.data());
                long cost = 0;
                for (auto v : candidate)
                    cost += std::abs (int (std::int8_t (v)));
                if (cost < bestCost)
                {
                    bestCost = cost;
                    bestType = type;
                    best = candidate;
                }
            }
        }
        out.push_back (std::uint8_t (bestType));
        out.insert (out.end(), best.begin(), best.end());
    }
    return out;
}

struct Compressed
{
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> segmentOffsets; // where each segment's data starts in the zlib stream
};

/** Compresses the scan lines, flushing fully after every segment: the compressor then forgets
    what came before, so each segment's data can be inflated on its own from its offset. */
Compressed deflateBytes (const std::vector<std::uint8_t>& raw, size_t segmentBytes)
{
    z_stream stream {};
    if (deflateInit2 (&stream, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error ("zlib could not start");
    Compressed out;
    out.bytes.resize (deflateBound (&stream, uLong (raw.size())) + 16 * (raw.size() / segmentBytes + 1));
    stream.next_out = out.bytes.data();
    stream.avail_out = uInt (out.bytes.size());

    int result = Z_OK;
    for (size_t start = 0; start < raw.size(); start += segmentBytes)
    {
        const auto length = std::min (segmentBytes, raw.size() - start);
        const bool last = start + length == raw.size();
        out.segmentOffsets.push_back (std::uint32_t (stream.total_out));
        stream.next_in = const_cast<Bytef*> (raw.data() + start);
        stream.avail_in = uInt (length);
        result = deflate (&stream, last ? Z_FINISH : Z_FULL_FLUSH);
        if (stream.avail_in != 0 || (! last && result != Z_OK))
            break;
    }
    deflateEnd (&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error ("zlib could not compress");
    out.bytes.resize (stream.total_out);
    // The first segment starts after the stream's two-byte header.
    out.segmentOffsets.front() = 2;
    return out;
}
} // namespace

IndexedImage quantise (const juce::Image& image, int maxColours)
{
    const auto paletteSize = size_t (juce::jlimit (2, 256, maxColours));
    IndexedImage result;
    result.width = image.getWidth();
    result.height = image.getHeight();

    const std::vector<ColourKey> pixels = readPremultipliedKeys (image);
    std::vector<ColourKey> uniqueKeys = pixels;
    std::sort (uniqueKeys.begin(), uniqueKeys.end());
    uniqueKeys.erase (std::unique (uniqueKeys.begin(), uniqueKeys.end()), uniqueKeys.end());

    std::vector<std::uint32_t> counts (uniqueKeys.size(), 0);
    for (auto key : pixels)
        ++counts[size_t (std::lower_bound (uniqueKeys.begin(), uniqueKeys.end(), key) - uniqueKeys.begin())];

    std::vector<std::array<double, channels>> centres;
    std::vector<ColourCount> colours;
    size_t fixedCentres = 0;
    for (size_t i = 0; i < uniqueKeys.size(); ++i)
    {
        if (uniqueKeys[i] == 0 && uniqueKeys.size() > paletteSize)
            continue; // fully transparent keeps an exact entry of its own
        colours.push_back ({ unpackKey (uniqueKeys[i]), counts[i] });
    }
    const bool hasTransparent = uniqueKeys.front() == 0;

    if (uniqueKeys.size() <= paletteSize)
    {
        for (const auto& c : colours)
            centres.push_back ({ double (c.value[0]), double (c.value[1]), double (c.value[2]), double (c.value[3]) });
    }
    else
    {
        if (hasTransparent)
        {
            centres.push_back ({ 0.0, 0.0, 0.0, 0.0 });
            fixedCentres = 1;
        }
        auto cut = medianCut (colours, paletteSize - fixedCentres);
        centres.insert (centres.end(), cut.begin(), cut.end());
        refine (colours, centres, fixedCentres);
    }

    // Index of every unique colour, then of every pixel.
    std::vector<std::uint8_t> indexOfKey (uniqueKeys.size());
    for (size_t i = 0; i < uniqueKeys.size(); ++i)
        indexOfKey[i] = std::uint8_t (nearest (unpackKey (uniqueKeys[i]), centres));

    result.indices.resize (pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        result.indices[i] = indexOfKey[size_t (std::lower_bound (uniqueKeys.begin(), uniqueKeys.end(), pixels[i]) - uniqueKeys.begin())];

    for (const auto& centre : centres)
        result.palette.push_back (toStraightColour (centre));

    // Drop palette entries that no pixel uses.
    std::vector<bool> used (result.palette.size(), false);
    for (auto index : result.indices)
        used[index] = true;
    std::vector<std::uint8_t> remap (result.palette.size(), 0);
    std::vector<PaletteColour> compact;
    for (size_t i = 0; i < result.palette.size(); ++i)
        if (used[i])
        {
            remap[i] = std::uint8_t (compact.size());
            compact.push_back (result.palette[i]);
        }
    result.palette = compact;
    for (auto& index : result.indices)
        index = remap[index];

    sortPalette (result);
    return result;
}

std::vector<std::uint8_t> encodePalettePng (const IndexedImage& image, int frames)
{
    const int bitDepth = bitDepthFor (image.palette.size());
    const size_t rowBytes = (size_t (image.width) * size_t (bitDepth) + 7) / 8;
    const auto rows = packRows (image, bitDepth);
    // A frame larger than the compressor's 32 KiB window gains little from the frame before
    // it, so it is a segment of its own. Smaller frames (the knobs') share segments of at
    // least 256 KiB of scan lines, so they still find their likeness in the frame before,
    // and decoding a segment stays a matter of a millisecond or two.
    constexpr size_t compressorWindow = 32 * 1024, sharedSegmentBytes = 256 * 1024;
    const bool framed = frames > 1 && image.height % frames == 0;
    const size_t frameBytes = (rowBytes + 1) * size_t (framed ? image.height / frames : image.height);
    const int framesPerSegment = ! framed || frameBytes > compressorWindow
                                     ? 1
                                     : std::min (frames, int ((sharedSegmentBytes + frameBytes - 1) / frameBytes));
    const int rowsPerSegment = framed ? framesPerSegment * (image.height / frames) : image.height;
    const size_t segmentBytes = frameBytes * size_t (framesPerSegment);

    // Whichever compresses better: no filtering (usually best for palette images) or per-row choice.
    Compressed compressed;
    for (int filter : { 0, -1 })
    {
        auto candidate = deflateBytes (filterImage (rows, rowBytes, image.height, filter, rowsPerSegment), segmentBytes);
        if (compressed.bytes.empty() || candidate.bytes.size() < compressed.bytes.size())
            compressed = std::move (candidate);
    }

    std::vector<std::uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    std::vector<std::uint8_t> header;
    appendBigEndian (header, std::uint32_t (image.width));
    appendBigEndian (header, std::uint32_t (image.height));
    header.push_back (std::uint8_t (bitDepth));
    header.push_back (3); // palette colour
    header.push_back (0); // deflate
    header.push_back (0); // adaptive filtering
    header.push_back (0); // no interlace
    appendChunk (png, "IHDR", header);

    std::vector<std::uint8_t> palette, transparency;
    for (const auto& c : image.palette)
    {
        palette.insert (palette.end(), { c.red, c.green, c.blue });
        if (c.alpha != 255)
            transparency.push_back (c.alpha);
    }
    appendChunk (png, "PLTE", palette);
    if (! transparency.empty())
        appendChunk (png, "tRNS", transparency);

    if (framed)
    {
        std::vector<std::uint8_t> frameIndex;
        appendBigEndian (frameIndex, std::uint32_t (frames));
        appendBigEndian (frameIndex, std::uint32_t (framesPerSegment));
        for (auto offset : compressed.segmentOffsets)
            appendBigEndian (frameIndex, offset);
        appendChunk (png, frameIndexChunk, frameIndex);
    }

    // IDAT in pieces of at most 64 KiB, like most encoders.
    const auto& bytes = compressed.bytes;
    constexpr size_t idatPiece = 65536;
    for (size_t start = 0; start < bytes.size(); start += idatPiece)
        appendChunk (png, "IDAT", std::vector<std::uint8_t> (bytes.begin() + std::ptrdiff_t (start),
                                                             bytes.begin() + std::ptrdiff_t (std::min (bytes.size(), start + idatPiece))));
    appendChunk (png, "IEND", {});
    return png;
}
} // namespace artwork
