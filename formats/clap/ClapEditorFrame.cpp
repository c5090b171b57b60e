#include "formats/clap/ClapEditorFrame.h"

#include <cmath>

namespace kestrin::clap
{
namespace
{
    std::uint32_t physical (int logical, double scale) noexcept
    {
        return static_cast<std::uint32_t> (juce::jmax (1, juce::roundToInt (logical * scale)));
    }
} // namespace

ClapEditorFrame::ClapEditorFrame (juce::AudioProcessor& processor, ResizeRequest resizeRequest)
    : editor (processor.createEditorIfNeeded()),
      onEditorResized (std::move (resizeRequest))
{
    if (editor == nullptr)
        return;

    // The editor paints every pixel; the frame under it never shows.
    frame.setOpaque (true);
    frame.addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, 0);
    editor->addComponentListener (this);
    agreedSize = editor->getLocalBounds();
    fitFrameToEditor();
}

ClapEditorFrame::~ClapEditorFrame()
{
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        // The processor hears of it through the editor's destructor.
        editor.reset();
    }

    frame.removeFromDesktop();
}

bool ClapEditorFrame::setScale (double newScale)
{
    if (editor == nullptr || ! std::isfinite (newScale) || newScale <= 0.0)
        return false;

    scale = newScale;
    // The host knows the new size: it asks for it after setting the scale.
    const juce::ScopedValueSetter<bool> forHost (resizingForHost, true);
    editor->setScaleFactor (static_cast<float> (scale));
    fitFrameToEditor();
    return true;
}

void ClapEditorFrame::getSize (std::uint32_t& width, std::uint32_t& height) const
{
    width = physical (editor->getWidth(), scale);
    height = physical (editor->getHeight(), scale);
}

bool ClapEditorFrame::canResize() const
{
    return editor != nullptr && editor->isResizable();
}

bool ClapEditorFrame::getResizeHints (clap_gui_resize_hints_t& hints) const
{
    if (! canResize())
        return false;

    hints = {};
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;

    const auto* constrainer = editor->getConstrainer();
    const auto aspect = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;
    if (aspect > 0.0)
    {
        hints.preserve_aspect_ratio = true;
        hints.aspect_ratio_width = static_cast<std::uint32_t> (editor->getWidth());
        hints.aspect_ratio_height = static_cast<std::uint32_t> (juce::roundToInt (editor->getWidth() / aspect));
    }
    return true;
}

juce::Rectangle<int> ClapEditorFrame::logicalSizeFor (std::uint32_t width, std::uint32_t height) const
{
    auto bounds = juce::Rectangle<int> (juce::roundToInt (width / scale), juce::roundToInt (height / scale));

    if (auto* constrainer = editor->getConstrainer())
        constrainer->checkBounds (bounds, editor->getBounds(), { 0, 0, 1 << 16, 1 << 16 }, false, false, true, true);
    return bounds;
}

bool ClapEditorFrame::adjustSize (std::uint32_t& width, std::uint32_t& height) const
{
    if (! canResize())
        return false;

    const auto bounds = logicalSizeFor (width, height);
    width = physical (bounds.getWidth(), scale);
    height = physical (bounds.getHeight(), scale);
    return true;
}

bool ClapEditorFrame::setSize (std::uint32_t width, std::uint32_t height)
{
    if (! canResize())
        return false;

    const auto bounds = logicalSizeFor (width, height);
    const juce::ScopedValueSetter<bool> forHost (resizingForHost, true);
    editor->setSize (bounds.getWidth(), bounds.getHeight());
    fitFrameToEditor();
    return true;
}

bool ClapEditorFrame::setParent (unsigned long x11Window)
{
    if (editor == nullptr || x11Window == 0)
        return false;

    frame.addToDesktop (0, reinterpret_cast<void*> (static_cast<juce::pointer_sized_uint> (x11Window)));
    return frame.isOnDesktop();
}

bool ClapEditorFrame::setVisible (bool shouldBeVisible)
{
    if (editor == nullptr)
        return false;

    frame.setVisible (shouldBeVisible);
    // JUCE leaves the map or unmap in its X connection's buffer until its next round trip;
    // the pointer query is one, so the host sees the window hidden when hide() returns.
    juce::ignoreUnused (juce::Desktop::getMousePosition());
    return true;
}

void ClapEditorFrame::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (! wasResized)
        return;

    if (resizingForHost || ! onEditorResized)
    {
        agreedSize = editor->getLocalBounds();
        fitFrameToEditor();
        return;
    }

    // The editor changed its own size (its corner, a double click on it): the host resizes its
    // window, or refuses and the editor goes back to the size the window has.
    std::uint32_t width = 0, height = 0;
    getSize (width, height);

    if (onEditorResized (width, height))
    {
        agreedSize = editor->getLocalBounds();
    }
    else
    {
        const juce::ScopedValueSetter<bool> goingBack (resizingForHost, true);
        editor->setSize (agreedSize.getWidth(), agreedSize.getHeight());
    }

    fitFrameToEditor();
}

void ClapEditorFrame::fitFrameToEditor()
{
    frame.setSize (editor->getBoundsInParent().getWidth(), editor->getBoundsInParent().getHeight());
}
} // namespace kestrin::clap
