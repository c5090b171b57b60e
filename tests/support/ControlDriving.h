#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "editor/DesktopHooks.h"

namespace testsupport
{
/** A mouse event on a component, as JUCE would deliver it. Each event gets its own time, so
    JUCE does not take two wheel events for one. */
inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<float> position,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                      int clicks = 1, juce::Point<float> downPosition = {})
{
    static juce::int64 tick = 0;
    const auto time = juce::Time (juce::Time::getCurrentTime().toMilliseconds() + ++tick);
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &component, &component, time, downPosition, time, clicks, false };
}

inline juce::MouseWheelDetails wheel (float deltaX, float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    return details;
}

/** Holds modifier keys and mouse buttons down for the controls, and catches the menus they
    open instead of showing them; restores the real desktop at the end. */
struct FakeDesktop
{
    FakeDesktop()
    {
        kestrin::desktop::currentModifiers() = [this] { return held; };
        kestrin::desktop::showMenu() = [this] (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                               std::function<void (int)> done)
        {
            ++menusShown;
            lastMenu = menu;
            lastTarget = options.getTargetComponent();
            lastItemHeight = options.getStandardItemHeight();
            choose = std::move (done);
        };
    }

    ~FakeDesktop() { kestrin::desktop::useRealDesktop(); }

    /** Picks an item of the menu shown last, as the user would. */
    void pick (int itemId)
    {
        auto callback = std::move (choose);
        choose = nullptr;
        if (callback)
            callback (itemId);
    }

    juce::ModifierKeys held = juce::ModifierKeys::leftButtonModifier;
    int menusShown = 0;
    juce::PopupMenu lastMenu;
    juce::Component* lastTarget = nullptr;
    int lastItemHeight = 0;
    std::function<void (int)> choose;
};

/** Item texts and ids of a menu, submenus opened in place, as "text#id" or "[text]" for a
    submenu and "-" for a separator. */
inline juce::StringArray describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            items.add ("-");
        else if (item.subMenu != nullptr)
        {
            items.add ("[" + item.text + "]");
            items.addArray (describeMenu (*item.subMenu));
        }
        else
            items.add (item.text + "#" + juce::String (item.itemID) + (item.image != nullptr ? "+icon" : ""));
    }
    return items;
}

/** Records what a host hears from the parameters: "begin Hiss", "value Hiss", "end Hiss". */
struct HostRecorder : juce::AudioProcessorListener
{
    explicit HostRecorder (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ("value", index); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin", index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end", index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** The events with repeated values of one gesture folded into one "value". */
    juce::StringArray folded() const
    {
        juce::StringArray result;
        for (const auto& event : events)
            if (! (event.startsWith ("value") && result.size() > 0 && result[result.size() - 1] == event))
                result.add (event);
        return result;
    }

    void add (const char* what, int index)
    {
        events.add (juce::String (what) + " " + processor.getParameters()[index]->getName (50));
    }

    juce::AudioProcessor& processor;
    juce::StringArray events;
};
} // namespace testsupport
