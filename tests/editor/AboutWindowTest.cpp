/*
 * Drives an AboutWindow with synthetic mouse presses and runs the message loop until its fades
 * end, then checks the window's layout, how presses on the logo are counted, the bubble that
 * appears at the fourth press and the texts it steps through, and which presses close the window.
 * ShownAbout gives each test a window the size of the plug-in window, already shown and faded in.
 * Its press helper also waits out the bubble's fade at the press that first shows it. The last
 * test draws the window over an editor fixture and writes a PNG snapshot.
 */
#include <gtest/gtest.h>

#include "editor/AboutWindow.h"
#include "support/EditorFixture.h"
#include "support/MessageLoop.h"

namespace
{
const juce::String firstText = "You are uncommonly curious!";

// Builds a single left-button click whose event and mouse-down positions are the same point, with
// the target as both event and origin component.
juce::MouseEvent pressAt (juce::Component& target, juce::Point<int> position)
{
    const auto now = juce::Time::getCurrentTime();
    const auto where = position.toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(), where, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, where, now, 1, false };
}

/** Lets the window's fade in run to its end. */
void finishFadeIn (const AboutWindow& about)
{
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return about.getAlpha() == 1.0f; }));
}

/** Lets the bubble's fade in run to its end. */
void finishFadeIn (const kestrin::KestrinBubble& bubble)
{
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! bubble.animator.isAnimating(); }));
    // The bubble's fade is expected to end within 0.01 of 0.99, not at exactly 1.
    EXPECT_NEAR (bubble.getAlpha(), 0.99f, 0.01f);
}

/** An about window the size of the plug-in window, shown and faded in. */
struct ShownAbout
{
    ShownAbout()
    {
        about.setSize (950, 669);
        about.show();
        finishFadeIn (about);
    }

    void press (juce::Point<int> position)
    {
        about.mouseDown (pressAt (about, position));
        // The bubble first appears at the fourth press, so only then is there a fade to wait for.
        if (about.getLogoClicks() == 4)
            finishFadeIn (about.getBubble());
    }
    juce::Point<int> logoCentre() const { return about.getLogoBounds().getCentre(); }

    AboutWindow about;
};
} // namespace

TEST (AboutWindow, PanelIsCentredTwoPixelsLow)
{
    ShownAbout shown;
    // Centring 240 by 360 in 950 by 669 gives x = (950 - 240) / 2 = 355 and y = 154, so 156 is two
    // pixels low; the logo strip spans the panel's width, 11 pixels below its top.
    EXPECT_EQ (shown.about.getPanelBounds(), juce::Rectangle<int> (355, 156, 240, 360));
    EXPECT_EQ (shown.about.getLogoBounds(), juce::Rectangle<int> (355, 167, 240, 48));
    EXPECT_TRUE (shown.about.isVisible());
}

TEST (AboutWindow, LogoPressesBringTheBubbleAndItsJokes)
{
    struct Row
    {
        int presses;
        bool bubbleShown;
        const char* text;
    };
    // Each row is a running press total: the bubble appears at 4 and stays, and its text changes
    // at 6, 8, 10, 38 and 42, then holds at "42".
    const Row rows[] = {
        { 1, false, "You are uncommonly curious!" },
        { 3, false, "You are uncommonly curious!" },
        { 4, true, "You are uncommonly curious!" },
        { 5, true, "You are uncommonly curious!" },
        { 6, true, "Look behind you,\na Three-Headed Monkey!" },
        { 7, true, "Look behind you,\na Three-Headed Monkey!" },
        { 8, true, "Banana Hammock." },
        { 9, true, "Banana Hammock." },
        { 10, true, "What happens if you\nclick it 42 times?" },
        { 37, true, "What happens if you\nclick it 42 times?" },
        { 38, true, "The answer is..." },
        { 41, true, "The answer is..." },
        { 42, true, "42" },
        { 50, true, "42" },
    };

    ShownAbout shown;
    int presses = 0;
    for (const auto& row : rows)
    {
        // Presses carry over between rows, so each row adds only the presses that take the count
        // up to its own total.
        while (presses < row.presses)
        {
            shown.press (shown.logoCentre());
            ++presses;
        }
        EXPECT_EQ (shown.about.getLogoClicks(), row.presses);
        EXPECT_EQ (shown.about.getBubble().isVisible(), row.bubbleShown) << row.presses;
        EXPECT_EQ (shown.about.getBubble().text, row.text) << row.presses;
        EXPECT_TRUE (shown.about.isVisible()) << "a press on the logo never closes the window";
    }

    // Opening again starts over: no presses counted, the bubble hidden with its first text.
    shown.about.show();
    EXPECT_EQ (shown.about.getLogoClicks(), 0);
    EXPECT_FALSE (shown.about.getBubble().isVisible());
    EXPECT_EQ (shown.about.getBubble().text, firstText);
}

TEST (AboutWindow, PressesOnTheLogoEdgesCountAndAnyOtherPressCloses)
{
    // A temporary window supplies the logo bounds; each case then gets a fresh window, because a
    // press off the logo closes it.
    const auto logo = ShownAbout().about.getLogoBounds();
    struct Case
    {
        juce::Point<int> position;
        bool onLogo;
    };
    // getBottomRight is one pixel past what Rectangle::contains accepts, so these cases require
    // the logo hit test to include the right and bottom edges, while one pixel further out closes
    // the window.
    const Case cases[] = {
        { logo.getTopLeft(), true },
        { logo.getBottomRight(), true },
        { { logo.getRight() + 1, logo.getCentreY() }, false },
        { { logo.getCentreX(), logo.getBottom() + 1 }, false },
        { { logo.getCentreX(), logo.getY() - 1 }, false },
        { { 10, 10 }, false }, // outside the panel
        { { 475, 400 }, false }, // inside the panel, below the logo
    };

    for (const auto& c : cases)
    {
        ShownAbout shown;
        shown.press (c.position);
        EXPECT_EQ (shown.about.getLogoClicks(), c.onLogo ? 1 : 0) << c.position.toString();
        EXPECT_EQ (shown.about.isVisible(), c.onLogo) << c.position.toString();
    }
}

TEST (AboutWindow, APressOnTheBubbleHidesOnlyTheBubble)
{
    ShownAbout shown;
    for (int i = 0; i < 4; ++i)
        shown.press (shown.logoCentre());
    // getBubble returns a const reference; the cast lets the test press the bubble directly.
    auto& bubble = const_cast<kestrin::KestrinBubble&> (shown.about.getBubble());
    ASSERT_TRUE (bubble.isVisible());

    // A real press reaches the bubble first, then the window as the bubble's mouse listener.
    const auto event = pressAt (bubble, { 5, 5 });
    bubble.mouseDown (event);
    shown.about.mouseDown (event);
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_TRUE (shown.about.isVisible());
}

TEST (AboutWindow, ShowingItAgainAtFullAlphaDoesNotRestartTheFade)
{
    ShownAbout shown;
    shown.about.show();
    EXPECT_EQ (shown.about.getAlpha(), 1.0f);
}

TEST (AboutWindow, ScreenshotOverThePluginWindow)
{
    testsupport::EditorFixture fixture;
    auto& window = fixture.window();
    AboutWindow about;
    window.addChildComponent (about);
    about.setBounds (window.getLocalBounds());
    about.show();
    for (int i = 0; i < 4; ++i)
        about.mouseDown (pressAt (about, about.getLogoBounds().getCentre()));
    finishFadeIn (about);
    finishFadeIn (about.getBubble());

    const auto shot = window.createComponentSnapshot (window.getLocalBounds());
    const auto panel = about.getPanelBounds();
    // A pixel six pixels inside the panel's left edge must be bright, which shows the panel was
    // drawn over the window.
    EXPECT_GT (shot.getPixelAt (panel.getX() + 6, panel.getCentreY()).getBrightness(), 0.75f) << "the light panel is drawn";

    const juce::File folder (ONDREL_SCREENSHOT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile ("about-window.png");
    // FileOutputStream appends to an existing file, so the old snapshot is removed first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, stream));
    // The window keeps a pointer to this child, so it is detached before the local AboutWindow is
    // destroyed.
    window.removeChildComponent (&about);
}
