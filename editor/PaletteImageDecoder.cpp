/*
 * Decodes PNG data held in memory, first through a palette-only libpng path and otherwise through
 * JUCE's loader. decode hands a MemoryReader to a Decoder. The Decoder's readPalette must succeed
 * before readPixels is called, because readPixels uses the table, the size and the alpha flag that
 * readPalette fills. libpng reports failures through stopOnError, which jumps back to the setjmp
 * point of whichever step is running. The optional recolour runs once per palette entry on the
 * fast path but once per pixel on the fallback.
 */
#include "editor/PaletteImageDecoder.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>

namespace paletteImageDecoder
{
namespace
{
struct MemoryReader
{
    const png_byte* data;
    size_t size;
    size_t position = 0;
};

void readFromMemory (png_structp png, png_bytep destination, png_size_t length)
{
    auto& reader = *static_cast<MemoryReader*> (png_get_io_ptr (png));
    // A read past the end raises a libpng error, which lands at the active setjmp instead of
    // handing back short data.
    if (length > reader.size - reader.position)
        png_error (png, "truncated image");
    std::memcpy (destination, reader.data + reader.position, length);
    reader.position += length;
}

void stopOnError (png_structp png, png_const_charp)
{
    // libpng's error handler must not return, so control goes back to the setjmp of the current
    // decoding step.
    std::longjmp (png_jmpbuf (png), 1);
}

void ignoreWarning (png_structp, png_const_charp) {}

juce::Image recoloured (juce::Image image, const Recolour& recolour)
{
    if (! recolour || ! image.isValid())
        return image;

    // This is the fallback's slow path: each pixel is read, recoloured and written back
    // separately.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            pixels.setPixelColour (x, y, recolour (pixels.getPixelColour (x, y)));
    return image;
}

struct Decoder
{
    explicit Decoder (MemoryReader& source)
        : reader (source)
    {
        png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, stopOnError, ignoreWarning);
        if (png != nullptr)
            info = png_create_info_struct (png);
    }

    ~Decoder() { png_destroy_read_struct (&png, &info, nullptr); }

    /** False when the image is not a plain (non-interlaced) palette PNG. */
    bool readPalette (const Recolour& recolour)
    {
        if (png == nullptr || info == nullptr)
            return false;

        // A bad signature or a truncated header jumps here, and the false result sends decode to
        // the fallback loader.
        if (setjmp (png_jmpbuf (png)))
            return false;

        png_set_read_fn (png, &reader, readFromMemory);
        png_read_info (png, info);

        if (png_get_color_type (png, info) != PNG_COLOR_TYPE_PALETTE
            || png_get_interlace_type (png, info) != PNG_INTERLACE_NONE)
            return false;

        png_colorp palette = nullptr;
        int paletteSize = 0;
        png_get_PLTE (png, info, &palette, &paletteSize);

        png_bytep alphas = nullptr;
        int alphaCount = 0;
        png_get_tRNS (png, info, &alphas, &alphaCount, nullptr);
        // Any transparency entry makes the image ARGB; without one it is RGB.
        hasAlpha = alphaCount > 0;

        // Indices beyond the palette (a broken file) show as transparent black.
        for (int i = 0; i < paletteSize; ++i)
        {
            auto colour = juce::Colour (palette[i].red, palette[i].green, palette[i].blue,
                                        i < alphaCount ? alphas[i] : (juce::uint8) 255);
            if (recolour)
                colour = recolour (colour);
            // The table stores premultiplied colours, because the pixels are copied straight from
            // it.
            table[(size_t) i] = colour.getPixelARGB();
        }

        // Depths below 8 bits are unpacked to one index per byte.
        png_set_packing (png);
        // With packing applied, each row holds one byte per pixel: a 10-pixel row at 4 bits takes
        // 5 bytes in the file and 10 in the row buffer.
        png_read_update_info (png, info);
        width = (int) png_get_image_width (png, info);
        height = (int) png_get_image_height (png, info);
        return width > 0 && height > 0;
    }

    juce::Image readPixels()
    {
        juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
        juce::HeapBlock<png_byte> row ((size_t) width);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        // Everything with a destructor exists before this point, so a jump back skips none.
        if (setjmp (png_jmpbuf (png)))
            return {};

        for (int y = 0; y < height; ++y)
        {
            png_read_row (png, row.get(), nullptr);
            auto* destination = pixels.getLinePointer (y);

            if (hasAlpha)
            {
                // Each byte indexes the 256-entry table, so no index can read past it.
                for (int x = 0; x < width; ++x, destination += pixels.pixelStride)
                    reinterpret_cast<juce::PixelARGB*> (destination)->set (table[row[x]]);
            }
            else
            {
                for (int x = 0; x < width; ++x, destination += pixels.pixelStride)
                    reinterpret_cast<juce::PixelRGB*> (destination)->set (table[row[x]]);
            }
        }

        png_read_end (png, nullptr);
        return image;
    }

    MemoryReader& reader;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::array<juce::PixelARGB, 256> table {};
    bool hasAlpha = false;
    int width = 0, height = 0;
};
} // namespace

juce::Image decode (const void* data, size_t size, const Recolour& recolour)
{
    if (data == nullptr || size == 0)
        return {};

    MemoryReader reader { static_cast<const png_byte*> (data), size };
    {
        Decoder decoder (reader);
        if (decoder.readPalette (recolour))
            return decoder.readPixels();
    }

    return recoloured (juce::ImageFileFormat::loadFrom (data, size), recolour);
}
} // namespace paletteImageDecoder
