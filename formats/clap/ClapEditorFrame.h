#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "formats/clap/ClapHeaders.h"

namespace kestrin::clap
{
/** The processor's editor as a CLAP host embeds it: a frame on the desktop that is a child of
    the host's X11 window and holds the editor, scaled by the host's factor. Sizes to and from
    the host are in physical pixels, that is the editor's own size times the scale.

    Main thread only, like every gui call of CLAP. */
class ClapEditorFrame : private juce::ComponentListener
{
public:
    /** Called with the new physical size when the editor resizes itself (not when the host
        resized it); returns whether the host took the new size. */
    using ResizeRequest = std::function<bool (std::uint32_t width, std::uint32_t height)>;

    ClapEditorFrame (juce::AudioProcessor& processor, ResizeRequest onEditorResized);
    ~ClapEditorFrame() override;

    /** False when the processor gave no editor. */
    bool hasEditor() const noexcept { return editor != nullptr; }

    /** The host scales the frame takes. Below 1 the editor would be smaller than its smallest
        size; 4 is beyond what desktops offer, and keeps the editor's pixels and their image
        within reason (7600 x 5352 at its largest). */
    static constexpr double smallestScale = 1.0;
    static constexpr double largestScale = 4.0;
    static bool isUsableScale (double scale) noexcept { return scale >= smallestScale && scale <= largestScale; }

    bool setScale (double newScale);
    void getSize (std::uint32_t& width, std::uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints_t& hints) const;
    bool adjustSize (std::uint32_t& width, std::uint32_t& height) const;
    bool setSize (std::uint32_t width, std::uint32_t height);
    bool setParent (unsigned long x11Window);
    bool setVisible (bool shouldBeVisible);

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }

    /** Runs work that may reach the frame's X window (JUCE's message loop, a resize) with the X
        errors about that window kept from the host: the host may have destroyed its window,
        and ours with it. A window found gone leaves the desktop, so nothing draws into it. */
    void guardWindow (const std::function<void()>& work);

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void fitFrameToEditor();
    unsigned long nativeWindow() const noexcept;
    /** The editor's largest size, in its own units, whose physical size fits in the one given
        and that keeps its limits and aspect; none when even its smallest does not fit. */
    std::optional<juce::Rectangle<int>> largestSizeWithin (std::uint32_t width, std::uint32_t height) const;
    juce::Rectangle<int> smallestSize() const;

    juce::Component frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    ResizeRequest onEditorResized;
    double scale = 1.0;
    bool resizingForHost = false;
    // The editor's last size that the host's window has too, to go back to when it refuses one.
    juce::Rectangle<int> agreedSize;
};
} // namespace kestrin::clap
