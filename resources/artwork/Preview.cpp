// Development aid: composes the whole window from the written images, the way the editor lays it
// out, so the artwork can be judged in place (ondrel-artwork-generator <resources> --preview <folder>).

#include "Preview.h"

#include "Materials.h"
#include "resources/layout/PanelLayout.h"
#include "resources/layout/TopBarLayout.h"

#include <map>

namespace artwork
{
namespace
{
// Loads images lazily by name: the first request reads name.png from folder and keeps it in cache,
// and later requests reuse it. Indexing the map inserts an empty entry, so a file that fails to
// load leaves an invalid image there and is read again on the next request.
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

// Film strips stack their frames top to bottom, so frame n is the band starting at n *
// frameHeight; with 129 frames in a strip 21930 high, each frame is 170 high and frame 37 starts
// at 6290. The target is rounded to whole pixels.
void drawFrame (juce::Graphics& g, const juce::Image& strip, int frames, int frame, juce::Rectangle<float> area)
{
    const int frameHeight = strip.getHeight() / frames;
    g.drawImage (strip, juce::roundToInt (area.getX()), juce::roundToInt (area.getY()), juce::roundToInt (area.getWidth()),
                 juce::roundToInt (area.getHeight()), 0, frame * frameHeight, strip.getWidth(), frameHeight);
}

juce::Rectangle<float> bounds (const panelLayout::Place& p) { return p.bounds().toFloat(); }

// Paints one state of the whole window in design units; variants 0 and 1 give two contrasting
// states so both looks of each control can be judged. Everything is drawn over the background, so
// it must come first.
void drawWindow (juce::Graphics& g, Images& image, int variant)
{
    using namespace panelLayout;
    g.drawImage (image ("background"), { 0, 0, 950, 669 });

    // Each shadowed control has its shadow drawn before the control itself, so the control covers
    // it.
    auto shadow = [&] (const Place& p) { g.drawImage (image ("shadowKnob"), shadowBounds (p.shadow, p.bounds()).toFloat()); };

    // Only frames 0-127 are used; variant 0 gives both reels frame 0, while variant 1 gives 37 and
    // 53 so they stand at different angles.
    drawFrame (g, image ("leftReel"), 129, variant * 37 % 128, bounds (leftReel));
    drawFrame (g, image ("rightReel"), 129, variant * 53 % 128, bounds (rightReel));
    // Each knob takes the running frame modulo 129 and the frame steps by 23, so neighbours point
    // different ways: variant 0 gives 10, 33, 56, 79, 102, 125, then 148 % 129 = 19.
    int frame = 10 + variant * 30;
    for (const auto& p : knobs)
    {
        bool light = false; // the wire and echo knobs
        // A knob counts as light when its corner matches one of these places exactly.
        for (const auto& l : { wowFlutter, drops, clicks, tiltEq, echoTime, echoFeedback, echoLevel })
            light = light || (l.x == p.x && l.y == p.y);
        shadow (p);
        // Knobs narrower than knobSize use the naked strip, always at its middle frame 64, but
        // they still advance the running frame.
        drawFrame (g, image (p.width < knobSize ? "nakedKnob" : light ? "lightKnob" : "blackKnob"), 129,
                   p.width < knobSize ? 64 : frame % 129, bounds (p));
        frame += 23;
    }
    // The meter strip has 20 frames; variant 0 shows frame 6, variant 1 frame 17.
    drawFrame (g, image ("valve"), 20, variant == 0 ? 6 : 17, bounds (meter));

    struct Switch
    {
        Place place;
        const char *off, *on;
    };
    const Switch switches[] = { { mic, "switchLeft", "switchRight" },           { speaker, "switchLeft", "switchRight" },
                                { noiseEnv, "switchLeft", "switchRight" },      { echoBypass, "switchUp2", "switchDown2" },
                                { echoWetOnly, "switchUp2", "switchDown2" },    { softClip, "switchLeft", "switchRight" },
                                { recStop, "switchDown", "switchUp" },          { routing, "toggleLeft", "toggleRight" },
                                { mono, "toggleLeft", "toggleRight" } };
    // Switches alternate between off and on down the list, and variant 1 flips the whole pattern,
    // so every switch shows each state in one of the two previews.
    bool on = variant == 1;
    for (const auto& s : switches)
    {
        shadow (s.place);
        g.drawImage (image (on ? s.on : s.off), bounds (s.place));
        on = ! on;
    }
    // Variant 0 lights only the green lamp; variant 1 lights the red one, along with sync and
    // envelope edit.
    shadow (runLamp);
    g.drawImage (image (variant == 0 ? "greenLedOn" : "greenLedOff"), bounds (runLamp));
    shadow (funkLamp);
    g.drawImage (image (variant == 1 ? "redLedOn" : "redLedOff"), bounds (funkLamp));
    g.drawImage (image (variant == 1 ? "syncOn" : "syncOff"), bounds (echoSync));
    g.drawImage (image (variant == 1 ? "envelopeEditOn" : "envelopeEditOff"), bounds (envelopeButton));
    // The sticker is drawn at 82 % opacity, and opacity goes back to 1 so nothing after it is
    // faded.
    g.setOpacity (0.82f);
    g.drawImage (image ("sticker"), sticker.toFloat());
    g.setOpacity (1.0f);

    // The two connector lines the window draws itself.
    for (auto r : { envelopeLinkFor (envelopeButton.bounds()).toFloat(), echoLinkFor (echoSync.bounds()).toFloat() })
    {
        juce::Path link;
        // Each link is an L: from 2 in at the top left straight down to 3 above the bottom, then
        // right to 5 short of the right edge, where a 4-wide dot caps it.
        link.startNewSubPath (r.getX() + 2, r.getY() + 2);
        link.lineTo (r.getX() + 2, r.getBottom() - 3);
        link.lineTo (r.getRight() - 5, r.getBottom() - 3);
        g.setColour (juce::Colour (0xffd2d2d2));
        g.strokePath (link, juce::PathStrokeType (1.25f));
        g.fillEllipse (r.getRight() - 5.5f, r.getBottom() - 5, 4, 4);
    }

    for (const auto& c : captions)
    {
        const bool title = c.list == CaptionList::section;
        g.setFont (openSans (styleOf (c.list).fontHeight, title));
        // Titles are a dimmer grey; in variant 1 the state captions reading ON turn orange, and
        // the rest stay light grey.
        g.setColour (title ? juce::Colour (0xffc0c0c0) : (c.list == CaptionList::state && variant == 1 && juce::String (c.text) == "ON") ? juce::Colour (0xfffebd7e) : juce::Colour (0xffd2d2d2));
        // Centred and held to one line, squeezed if the text is too long.
        g.drawFittedText (c.text, c.designBounds(), juce::Justification::centred, 1);
    }

    // Top bar: product name, the two boxes and their buttons.
    g.setFont (openSans (27.0f, true));
    g.setColour (juce::Colour (0xffd2d2d2));
    g.drawText ("ONDREL", juce::Rectangle<float> (39, 1, 150, 46), juce::Justification::left);
    g.drawEllipse (8, 9, 29, 29, 3.0f);
    // Each box gets a dark fill and two outlines; the lighter outline is one unit taller than the
    // dark one drawn over it, so only its lower edge shows as a highlight.
    for (const auto& box : { topBarLayout::presetGroupBox, topBarLayout::utilityGroupBox })
    {
        const auto r = box.toFloat();
        g.setColour (juce::Colour (0xff232323));
        g.fillRoundedRectangle (r.getX() + 1, r.getY() + 1, r.getWidth() - 2, r.getHeight() - 3, 3);
        g.setColour (juce::Colour (0xff333535).withAlpha (0.7f));
        g.drawRoundedRectangle (r.getX() + 1, r.getY() + 1, r.getWidth() - 2, r.getHeight() - 2, 3, 1);
        g.setColour (juce::Colour (0xff0a0a0b));
        g.drawRoundedRectangle (r.getX() + 1, r.getY() + 1, r.getWidth() - 2, r.getHeight() - 3, 3, 1);
    }
    // Button images are drawn at half their pixel size, so in the x2 preview they map one to one.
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

// The old file is deleted first because a FileOutputStream on an existing file appends to it
// instead of replacing it.
void writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

// For scales 1 and 2 and variants 0 and 1 it writes four window images, then one sheet per film
// strip and one sheet of single images, all drawn through the same lazy image cache.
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
            // The transform lets drawWindow work in 950 x 669 design units whatever the output
            // size.
            g.addTransform (juce::AffineTransform::scale (float (scale)));
            drawWindow (g, images, variant);
            writePng (window, previewFolder.getChildFile ("window-x" + juce::String (scale) + "-" + juce::String (variant) + ".png"));
            // The x2 window is also cut into four 950 x 669 quarters: quarter % 2 picks the column
            // and quarter / 2 the row, so quarter 3 is the lower right one starting at 950, 669.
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
    // Frames picked to span each strip; the reels stop at 127, as in drawWindow, while the knobs
    // reach their last frame, 128.
    const StripRow rows[] = {
        { "leftReel", 129, { 0, 42, 85, 127 } }, { "rightReel", 129, { 0, 42, 85, 127 } },
        { "blackKnob", 129, { 0, 32, 64, 96, 128 } }, { "lightKnob", 129, { 0, 32, 64, 96, 128 } },
        { "nakedKnob", 129, { 0, 64, 128 } }, { "valve", 20, { 0, 6, 12, 19 } },
    };
    for (const auto& row : rows)
    {
        const auto strip = images (row.name);
        const int w = strip.getWidth(), h = strip.getHeight() / row.frames;
        // Frames sit 8 apart with an 8 margin all round: four 170-wide frames make a sheet (170 +
        // 8) * 4 + 8 = 720 wide.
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
    // A fixed 1200 x 560 sheet; it does not grow to fit the images.
    juce::Image sheet (juce::Image::ARGB, 1200, 560, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff3a3c3e));
    int x = 8, y = 8, rowHeight = 0;
    for (const char* name : singles)
    {
        const auto img = images (name);
        // Wrap to a new row when the next image would cross the right edge; the new row starts 8
        // below the tallest image of the last one.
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
