#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "core/OndrelProcessor.h"
#include "editor/OndrelEditor.h"
#include "editor/OndrelPluginWindow.h"
#include "support/ProcessorFixture.h"

namespace testsupport
{
/** A processor with its editor, as a host opens it; the editor goes first at the end. */
struct EditorFixture
{
    explicit EditorFixture (double scale = 1.0)
    {
        processor->setRandomSeed (fixedSeed);
        processor->setUiScale (scale);
        editor.reset (dynamic_cast<OndrelEditor*> (processor->createEditor()));
        editor->saveGuiSettings = [this] { ++saves; return true; };
    }

    ~EditorFixture()
    {
        editor.reset();
        processor.reset();
    }

    OndrelPluginWindow& window() const { return *editor->getWindow(); }

    std::unique_ptr<OndrelProcessor> processor = std::make_unique<OndrelProcessor>();
    std::unique_ptr<OndrelEditor> editor;
    int saves = 0;
};

/** Counts distinct colours in an image, at most up to `limit`: a blank image has one. */
inline int countColours (const juce::Image& image, int limit = 16)
{
    juce::Array<juce::uint32> seen;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; y += 3)
        for (int x = 0; x < pixels.width; x += 3)
        {
            seen.addIfNotAlreadyThere (pixels.getPixelColour (x, y).getARGB());
            if (seen.size() >= limit)
                return limit;
        }
    return seen.size();
}
} // namespace testsupport
