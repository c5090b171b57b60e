/*
 * Runs the about panel. show() lays it out, fades it in and resets the press counters; resized()
 * centres the 240 x 360 panel and rebuilds the logo, labels and bubble on every layout; paint()
 * draws only the rounded panel behind them. mouseDown() sends each press one of three ways: logo
 * presses go to countLogoClick(), presses on the bubble put it away, and any other press counts
 * toward closing. logoClicks, outsideClicks and outsideClicksToClose are shared state that show()
 * sets afresh each time.
 */
#include "editor/AboutWindow.h"

#include "editor/EmbeddedArt.h"
#include "editor/KestrinLookAndFeel.h"

namespace
{
// The bubble shows this when it first appears; layOutBubble() sets it again on every layout.
constexpr auto firstBubbleText = "You are uncommonly curious!";

/** The bubble's answers, by the logo press that brings them. */
struct BubbleLine
{
    int logoClicks;
    const char* text;
};
// Looked up after every logo press except the fourth. A count with no row keeps the previous text,
// so the seventh press still shows the sixth press's line.
constexpr BubbleLine bubbleLines[] = {
    { 6, "Look behind you,\na Three-Headed Monkey!" },
    { 8, "Banana Hammock." },
    { 10, "What happens if you\nclick it 42 times?" },
    { 38, "The answer is..." },
    { 42, "42" },
};
// The press that makes the bubble visible; earlier presses only count.
constexpr int logoClicksForBubble = 4;

/** Made once when the plug-in is loaded: the year it was built. */
const juce::String& buildYear()
{
    // __DATE__ has the form "Mmm dd yyyy", so its last four characters are the year.
    static const juce::String year = juce::String (__DATE__).getLastCharacters (4);
    return year;
}

void setUpLabel (juce::Label& label, const juce::String& text, float height, bool bold)
{
    // Labels let presses through, so a press on the text reaches mouseDown() as a press outside
    // the logo.
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setText (text, juce::dontSendNotification);
}
} // namespace

AboutWindow::AboutWindow()
{
    setAlwaysOnTop (true);
}

AboutWindow::~AboutWindow()
{
    // Matches the registration made in layOutBubble().
    bubble.removeMouseListener (this);
}

//==============================================================================
void AboutWindow::show()
{
    // The layout comes first, so the panel fades in already placed for the current size.
    resized();
    animator.fadeIn (this, fadeMs);
    // With the threshold at 1 and the count at 0, the first press outside the logo and the bubble
    // closes the window.
    outsideClicksToClose = 1;
    logoClicks = 0;
    outsideClicks = 0;
    bubble.hide();
}

void AboutWindow::hideWindow()
{
    // A window that is already invisible is not faded again.
    if (getAlpha() > 0.0f)
        animator.fadeOut (this, fadeMs);
}

//==============================================================================
void AboutWindow::paint (juce::Graphics& g)
{
    // Inset by one pixel on each side, so the one-pixel outline stays inside the panel box.
    const auto panel = juce::Rectangle<int> (panelX + 1, panelY + 1, panelWidth - 2, panelHeight - 2).toFloat();
    constexpr float cornerSize = 7.0f;

    g.setColour (juce::Colour (kestrin::KestrinLookAndFeel::panelFill));
    g.fillRoundedRectangle (panel, cornerSize);
    g.setColour (juce::Colour (kestrin::KestrinLookAndFeel::panelOutline));
    g.drawRoundedRectangle (panel, cornerSize, 1.0f);
}

void AboutWindow::resized()
{
    panelX = (getWidth() - panelWidth) / 2;
    // For a 400 x 600 component the panel sits at (80, 122): (400 - 240) / 2 and (600 - 360) / 2 +
    // 2.
    panelY = (getHeight() - panelHeight) / 2 + 2;

    layOutLogo();
    layOutLabels();
    layOutBubble();
}

void AboutWindow::layOutLogo()
{
    // Remade on each layout, so it always takes the colour the look-and-feel gives now.
    const auto svg = embeddedArt::find (embeddedArt::logo);
    logo = juce::Drawable::createFromImageData (svg.data, svg.size);
    if (logo == nullptr)
        return;

    addAndMakeVisible (*logo, 0);
    if (panelWidth > 0)
        logo->setTransformToFit (getLogoBounds().toFloat(), juce::RectanglePlacement::centred);
    // Black in the artwork takes the label text colour, so the logo follows the look-and-feel.
    logo->replaceColour (juce::Colours::black, findColour (juce::Label::textColourId));
}

void AboutWindow::layOutLabels()
{
    const auto x = panelX;
    const auto y = panelY;
    const auto w = panelWidth;

    struct Line
    {
        juce::Label& label;
        juce::String text;
        float fontHeight;
        bool bold;
        juce::Rectangle<int> box;
    };
    const Line lines[] = {
        { productName, "Ondrel", 16.0f, true, { x, y + 73, w, 20 } },
        { version, "Version 1.2.5 (built " + buildYear() + ")", 12.0f, false, { x, y + 93, w, 20 } },
        { boldLine1, "Created by", 14.0f, true, { x, y + 125, w, 22 } },
        { plainLine1, "Tervalo Software", 14.0f, false, { x, y + 141, w, 22 } },
        { boldLine2, "Code", 14.0f, true, { x, y + 170, w, 22 } },
        { plainLine2, "JUCE 7.0", 14.0f, false, { x, y + 186, w, 22 } },
        { boldLine3, "Design", 14.0f, true, { x, y + 215, w, 22 } },
        { plainLine3, "Wire & reel", 14.0f, false, { x, y + 231, w, 22 } },
        { boldLine4, "UI", 14.0f, true, { x, y + 260, w, 22 } },
        { plainLine4, "Artwork from code", 14.0f, false, { x, y + 276, w, 22 } },
        { notice, "Copyright Tervalo.\nAll rights reserved.", 12.0f, false, { x, y + 313, w, 42 } },
    };

    for (const auto& line : lines)
    {
        addAndMakeVisible (line.label);
        setUpLabel (line.label, line.text, line.fontHeight, line.bold);
        line.label.setBounds (line.box);
    }
}

void AboutWindow::layOutBubble()
{
    addChildComponent (bubble);
    // A 15-pixel margin on each side gives a 210-pixel-wide bubble, placed just below the logo.
    bubble.setBounds (panelX + 15, panelY + 77, panelWidth - 30, 40);
    bubble.setText (firstBubbleText);

    const juce::Font bubbleFont (14.0f, juce::Font::plain);
    if (bubble.font != bubbleFont)
    {
        bubble.font = bubbleFont;
        bubble.repaint();
    }

    // Presses on the bubble reach mouseDown too, so it can tell them from presses that close.
    bubble.removeMouseListener (this);
    bubble.addMouseListener (this, true);
}

//==============================================================================
void AboutWindow::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getEventRelativeTo (this).getPosition();
    const auto logoBox = getLogoBounds();

    // Both edges of the logo box count as the logo.
    if (position.x >= logoBox.getX() && position.x <= logoBox.getRight()
        && position.y >= logoBox.getY() && position.y <= logoBox.getBottom())
    {
        countLogoClick();
        return;
    }

    // A press on the bubble puts it away but must not close the window. The bubble's own
    // mouseDown has usually hidden it already; hiding twice would announce it twice.
    if (event.eventComponent == &bubble || bubble.isParentOf (event.eventComponent))
    {
        if (bubble.isVisible())
            bubble.hide();
        return;
    }

    ++outsideClicks;
    if (outsideClicks >= outsideClicksToClose)
        hideWindow();
}

void AboutWindow::countLogoClick()
{
    ++logoClicks;

    // Only the exact fourth press shows the bubble; it returns before the bubbleLines lookup.
    if (logoClicks == logoClicksForBubble)
    {
        bubble.setAlpha (0.0f);
        bubble.setVisible (true);
        // Fades from alpha 0 up to maxAlpha while the bubble keeps its bounds.
        bubble.animator.animateComponent (&bubble, bubble.getBounds(), bubble.maxAlpha, bubbleFadeInMs, false, 1.0, 1.0);
        bubble.sendChangeMessage();
        return;
    }

    for (const auto& line : bubbleLines)
        if (line.logoClicks == logoClicks)
            bubble.setText (line.text);
}
