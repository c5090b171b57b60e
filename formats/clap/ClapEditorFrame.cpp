#include "formats/clap/ClapEditorFrame.h"

#include <cmath>

#include "formats/clap/X11ErrorTrap.h"

namespace kestrin::clap
{
namespace
{
    // Far beyond any editor's limits, and small enough that no arithmetic on it overflows.
    constexpr int largestLogicalSide = 1 << 20;

    std::uint32_t physical (int logical, double scale) noexcept
    {
        return static_cast<std::uint32_t> (juce::jlimit (1.0, (double) largestLogicalSide * ClapEditorFrame::largestScale,
                                                         std::round (logical * scale)));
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
    guardWindow ([this]
    {
        if (editor != nullptr)
        {
            editor->removeComponentListener (this);
            // The processor hears of it through the editor's destructor.
            editor.reset();
        }

        frame.removeFromDesktop();
    });
}

unsigned long ClapEditorFrame::nativeWindow() const noexcept
{
    if (auto* peer = frame.getPeer())
        return static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    return 0;
}

void ClapEditorFrame::guardWindow (const std::function<void()>& work)
{
    const auto window = nativeWindow();
    if (window == 0)
    {
        work();
        return;
    }

    const X11ErrorTrap trap (window);
    work();

    // JUCE would go on drawing into the window it lost; leaving the desktop destroys the
    // window once more, which the trap keeps quiet too.
    if (trap.windowHasFailed() && frame.isOnDesktop())
        frame.removeFromDesktop();
}

bool ClapEditorFrame::setScale (double newScale)
{
    if (editor == nullptr || ! isUsableScale (newScale))
        return false;

    scale = newScale;
    // The host knows the new size: it asks for it after setting the scale.
    const juce::ScopedValueSetter<bool> forHost (resizingForHost, true);
    guardWindow ([this]
    {
        editor->setScaleFactor (static_cast<float> (scale));
        fitFrameToEditor();
    });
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

std::optional<juce::Rectangle<int>> ClapEditorFrame::largestSizeWithin (std::uint32_t width, std::uint32_t height) const
{
    // The host's pixels in the editor's own units, rounded down so that the way back fits. The
    // tiny allowance keeps 1425 / 1.5 from landing just under 950. A window far larger than any
    // editor is held to a size an int holds before it becomes one.
    const auto room = [this] (std::uint32_t pixels)
    {
        return static_cast<int> (juce::jmin (std::floor (pixels / scale + 1.0e-9), (double) largestLogicalSide));
    };
    const auto roomWidth = room (width), roomHeight = room (height);

    const auto* constrainer = editor->getConstrainer();
    const auto aspect = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;
    const auto minimum = constrainer != nullptr ? juce::Rectangle<int> (constrainer->getMinimumWidth(), constrainer->getMinimumHeight())
                                                : juce::Rectangle<int> (1, 1);
    const auto maximum = constrainer != nullptr ? juce::Rectangle<int> (constrainer->getMaximumWidth(), constrainer->getMaximumHeight())
                                                : juce::Rectangle<int> (largestLogicalSide, largestLogicalSide);

    auto fitting = juce::Rectangle<int> (juce::jmin (roomWidth, maximum.getWidth()), juce::jmin (roomHeight, maximum.getHeight()));

    if (aspect > 0.0)
    {
        // The widest editor whose height, as the editor itself derives it, still fits.
        auto fittingWidth = static_cast<int> (juce::jmin ((double) fitting.getWidth(), std::floor ((fitting.getHeight() + 0.5) * aspect)));
        while (fittingWidth > 0 && juce::roundToInt (fittingWidth / aspect) > fitting.getHeight())
            --fittingWidth;
        fitting = { fittingWidth, juce::roundToInt (fittingWidth / aspect) };
    }

    if (fitting.getWidth() < minimum.getWidth() || fitting.getHeight() < minimum.getHeight())
        return std::nullopt;
    return fitting;
}

juce::Rectangle<int> ClapEditorFrame::smallestSize() const
{
    const auto* constrainer = editor->getConstrainer();
    if (constrainer == nullptr)
        return { 1, 1 };

    const auto aspect = constrainer->getFixedAspectRatio();
    const auto width = constrainer->getMinimumWidth();
    return { width, aspect > 0.0 ? juce::jmax (constrainer->getMinimumHeight(), juce::roundToInt (width / aspect))
                                 : constrainer->getMinimumHeight() };
}

bool ClapEditorFrame::adjustSize (std::uint32_t& width, std::uint32_t& height) const
{
    if (! canResize())
        return false;

    // The closest usable size that fits in the one given; below the editor's smallest size
    // none does, and the host keeps the size it has.
    const auto fitting = largestSizeWithin (width, height);
    if (! fitting.has_value())
        return false;

    width = physical (fitting->getWidth(), scale);
    height = physical (fitting->getHeight(), scale);
    return true;
}

bool ClapEditorFrame::setSize (std::uint32_t width, std::uint32_t height)
{
    if (! canResize())
        return false;

    // A size from adjust_size comes back unchanged; a window too small for the editor gets
    // the editor at its smallest.
    const auto bounds = largestSizeWithin (width, height).value_or (smallestSize());
    const juce::ScopedValueSetter<bool> forHost (resizingForHost, true);
    guardWindow ([&]
    {
        editor->setSize (bounds.getWidth(), bounds.getHeight());
        fitFrameToEditor();
    });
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

    guardWindow ([&]
    {
        frame.setVisible (shouldBeVisible);
        // JUCE leaves the map or unmap in its X connection's buffer until its next round trip;
        // the pointer query is one, so the host sees the window hidden when hide() returns.
        juce::ignoreUnused (juce::Desktop::getMousePosition());
    });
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
