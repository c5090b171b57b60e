// Development aid: composes the whole window from the written images, the way the editor lays it
// out, so the artwork can be judged in place (ondrel-artwork-generator <resources> --preview <folder>).

#include "Preview.h"

#include "Materials.h"
#include "PanelLayout.h"

#include <map>

namespace artwork
{
namespace
{
struct Images
{
    juce::File folder;
    std::map<juce::String, juce::Image> cache;

    juce::Image operator() (const juce::String& name)
    {
        auto& image = cache[name];
        if (! image.isValid())
            image = juce::ImageFileFormat::loadFrom (folder.getChildFile (name + ".png"));
        return image;
    }
};

void drawFrame (juce::Graphics& g, const juce::Image& strip, int frames, int frame, juce::Rectangle<float> area)
{
    const int frameHeight = strip.getHeight() / frames;
    g.drawImage (strip, juce::roundToInt (area.getX()), juce::roundToInt (area.getY()), juce::roundToInt (area.getWidth()),
                 juce::roundToInt (area.getHeight()), 0, frame * frameHeight, strip.getWidth(), frameHeight);
}

juce::Rectangle<float> bounds (const layout::Place& p) { return { p.x, p.y, p.w, p.h }; }

void drawWindow (juce::Graphics& g, Images& image, int variant)
{
    g.drawImage (image ("background"), { 0, 0, 950, 669 });

    auto shadow = [&] (juce::Rectangle<float> r) { g.drawImage (image ("shadowKnob"), r); };
    auto knob = [&] (const char* strip, int frames, const layout::Place& p, int frame, bool withShadow)
    {
        if (withShadow)
            shadow (bounds (p).expanded (1));
        drawFrame (g, image (strip), frames, frame, bounds (p));
    };

    drawFrame (g, image ("leftReel"), 129, variant * 37 % 128, bounds (layout::leftReel));
    drawFrame (g, image ("rightReel"), 129, variant * 53 % 128, bounds (layout::rightReel));
    int frame = 10 + variant * 30;
    for (const auto& p : layout::bigKnobs)
    {
        const bool light = juce::String (p.name).startsWith ("Wow") || juce::String (p.name).startsWith ("Drops")
                           || juce::String (p.name).startsWith ("Clicks") || juce::String (p.name).startsWith ("Tilt")
                           || juce::String (p.name).startsWith ("Echo");
        knob (light ? "lightKnob" : "blackKnob", 129, p, frame % 129, true);
        frame += 23;
    }
    shadow ({ layout::outputTrim.x - 2, layout::outputTrim.y, layout::outputTrim.w + 4, layout::outputTrim.h + 4 });
    knob ("nakedKnob", 129, layout::outputTrim, 64, false);
    drawFrame (g, image ("valve"), 20, variant == 0 ? 6 : 17, bounds (layout::meter));

    bool on = variant == 1;
    for (const auto& p : layout::leverSwitches)
    {
        const auto name = juce::String (p.name);
        shadow ({ p.x, p.y + 4, p.w, p.h });
        juce::String off = "switchLeft", onImage = "switchRight";
        if (name == "Echo Bypass" || name == "Echo Wet Only")
            off = "switchUp2", onImage = "switchDown2";
        if (name == "RecStop")
            off = "switchDown", onImage = "switchUp";
        g.drawImage (image (on ? onImage : off), bounds (p));
        on = ! on;
    }
    for (const auto& p : layout::toggles)
    {
        shadow ({ p.x + 3, p.y + 6, p.w - 4, p.h - 6 });
        g.drawImage (image (on ? "toggleRight" : "toggleLeft"), bounds (p));
        on = ! on;
    }
    shadow ({ layout::runLamp.x, layout::runLamp.y + 4, layout::runLamp.w, layout::runLamp.h });
    g.drawImage (image (variant == 0 ? "greenLedOn" : "greenLedOff"), bounds (layout::runLamp));
    shadow ({ layout::funkLamp.x, layout::funkLamp.y + 2, layout::funkLamp.w, layout::funkLamp.h });
    g.drawImage (image (variant == 1 ? "redLedOn" : "redLedOff"), bounds (layout::funkLamp));
    g.drawImage (image (variant == 1 ? "syncOn" : "syncOff"), bounds (layout::echoSync));
    g.drawImage (image (variant == 1 ? "envelopeEditOn" : "envelopeEditOff"), bounds (layout::envelopeButton));
    g.setOpacity (0.82f);
    g.drawImage (image ("sticker"), bounds (layout::sticker));
    g.setOpacity (1.0f);

    // The two connector lines the window draws itself.
    for (auto r : { juce::Rectangle<float> (59, 630, 26, 18), juce::Rectangle<float> (349, 545, 23, 14) })
    {
        juce::Path link;
        link.startNewSubPath (r.getX() + 2, r.getY() + 2);
        link.lineTo (r.getX() + 2, r.getBottom() - 3);
        link.lineTo (r.getRight() - 5, r.getBottom() - 3);
        g.setColour (juce::Colour (0xffd2d2d2));
        g.strokePath (link, juce::PathStrokeType (1.25f));
        g.fillEllipse (r.getRight() - 5.5f, r.getBottom() - 5, 4, 4);
    }

    for (const auto& c : layout::captions)
    {
        const bool title = c.style == layout::CaptionStyle::title;
        g.setFont (openSans (layout::captionFontHeight (c.style), title));
        g.setColour (title ? juce::Colour (0xffc0c0c0) : (c.style == layout::CaptionStyle::state && variant == 1 && juce::String (c.text) == "ON") ? juce::Colour (0xfffebd7e) : juce::Colour (0xffd2d2d2));
        g.drawFittedText (c.text, juce::Rectangle<float> (c.x, c.y, c.w, c.h).toNearestInt(), juce::Justification::centred, 1);
    }

    // Top bar: product name, the two boxes and their buttons.
    g.setFont (openSans (27.0f, true));
    g.setColour (juce::Colour (0xffd2d2d2));
    g.drawText ("ONDREL", juce::Rectangle<float> (39, 1, 150, 46), juce::Justification::left);
    g.drawEllipse (8, 9, 29, 29, 3.0f);
    for (const auto& box : { layout::presetTopBox, layout::utilityTopBox })
    {
        const auto r = bounds (box);
        g.setColour (juce::Colour (0xff232323));
        g.fillRoundedRectangle (r.getX() + 1, r.getY() + 1, r.getWidth() - 2, r.getHeight() - 3, 3);
        g.setColour (juce::Colour (0xff333535).withAlpha (0.7f));
        g.drawRoundedRectangle (r.getX() + 1, r.getY() + 1, r.getWidth() - 2, r.getHeight() - 2, 3, 1);
        g.setColour (juce::Colour (0xff0a0a0b));
        g.drawRoundedRectangle (r.getX() + 1, r.getY() + 1, r.getWidth() - 2, r.getHeight() - 3, 3, 1);
    }
    auto button = [&] (const char* name, float x, float y)
    {
        const auto img = image (name);
        g.drawImage (img, { x, y, float (img.getWidth() / 2), float (img.getHeight() / 2) });
    };
    button ("presetPreviousNormal", 317, 11);
    button ("presetNextDown", 317, 25);
    g.setFont (openSans (14.0f, false));
    g.drawText ("Init", juce::Rectangle<float> (340, 11, 200, 25), juce::Justification::centredLeft);
    button ("presetSaveNormal", 541, 11);
    button (variant == 1 ? "presetDeleteDown" : "presetDeleteNormal", 573, 11);
    button ("randomizerNormal", 605, 11);
    button ("notificationsNormal", 855, 14);
    button ("optionsNormal", 885, 14);
    button (variant == 1 ? "bypassOn" : "bypassOff", 915, 14);
}

void writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

void writePreviews (const juce::File& imageFolder, const juce::File& previewFolder)
{
    previewFolder.createDirectory();
    Images images { imageFolder, {} };
    for (int scale : { 1, 2 })
        for (int variant : { 0, 1 })
        {
            juce::Image window (juce::Image::ARGB, 950 * scale, 669 * scale, true, juce::SoftwareImageType());
            juce::Graphics g (window);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.addTransform (juce::AffineTransform::scale (float (scale)));
            drawWindow (g, images, variant);
            writePng (window, previewFolder.getChildFile ("window-x" + juce::String (scale) + "-" + juce::String (variant) + ".png"));
            if (scale == 2)
                for (int quarter = 0; quarter < 4; ++quarter)
                    writePng (window.getClippedImage ({ (quarter % 2) * 950, (quarter / 2) * 669, 950, 669 }),
                              previewFolder.getChildFile ("crop-" + juce::String (variant) + "-" + juce::String (quarter) + ".png"));
        }

    // Native-size frames of each strip on the panel colour, for detail.
    struct StripRow
    {
        const char* name;
        int frames;
        std::vector<int> shown;
    };
    const StripRow rows[] = {
        { "leftReel", 129, { 0, 42, 85, 127 } }, { "rightReel", 129, { 0, 42, 85, 127 } },
        { "blackKnob", 129, { 0, 32, 64, 96, 128 } }, { "lightKnob", 129, { 0, 32, 64, 96, 128 } },
        { "nakedKnob", 129, { 0, 64, 128 } }, { "valve", 20, { 0, 6, 12, 19 } },
    };
    for (const auto& row : rows)
    {
        const auto strip = images (row.name);
        const int w = strip.getWidth(), h = strip.getHeight() / row.frames;
        juce::Image sheet (juce::Image::ARGB, (w + 8) * int (row.shown.size()) + 8, h + 16, true, juce::SoftwareImageType());
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff3a3c3e));
        for (size_t i = 0; i < row.shown.size(); ++i)
            g.drawImage (strip, 8 + int (i) * (w + 8), 8, w, h, 0, row.shown[i] * h, w, h);
        writePng (sheet, previewFolder.getChildFile (juce::String ("strip-") + row.name + ".png"));
    }

    // The single images side by side at native size.
    const char* singles[] = { "switchLeft", "switchRight", "switchUp", "switchDown", "switchLeft2", "switchRight2",
                              "switchUp2", "switchDown2", "toggleLeft", "toggleRight", "redLedOff", "redLedOn",
                              "greenLedOff", "greenLedOn", "syncOff", "syncOn", "envelopeEditOff", "envelopeEditOn",
                              "padlockClosed", "shadowKnob", "sticker" };
    juce::Image sheet (juce::Image::ARGB, 1200, 560, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff3a3c3e));
    int x = 8, y = 8, rowHeight = 0;
    for (const char* name : singles)
    {
        const auto img = images (name);
        if (x + img.getWidth() > sheet.getWidth())
        {
            x = 8;
            y += rowHeight + 8;
            rowHeight = 0;
        }
        g.drawImageAt (img, x, y);
        x += img.getWidth() + 8;
        rowHeight = juce::jmax (rowHeight, img.getHeight());
    }
    writePng (sheet, previewFolder.getChildFile ("singles.png"));
}
} // namespace artwork
