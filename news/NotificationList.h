#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "news/NotificationIcons.h"

namespace kestrin
{
/** The rows of the notification window, 64 px each, in the order added. */
class NotificationList : public juce::Component
{
public:
    static constexpr int rowHeight = 64;

    /** One notification: icon, bold title, text; a click opens its web link. */
    class NotificationEntry : public juce::Component
    {
    public:
        NotificationEntry() = default;
        ~NotificationEntry() override = default;

        void setContent (const juce::String& title, const juce::String& text, const juce::String& link,
                         const juce::String& category);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        bool opensLink() const;
        const juce::String& getLink() const noexcept { return link; }
        const juce::AttributedString& getContent() const noexcept { return content; }
        const juce::Drawable* getIcon() const noexcept { return icon.get(); }

        bool isLast = true; // the last row draws no separator under itself

    private:
        bool hovered = false;
        juce::AttributedString content;
        std::unique_ptr<juce::Drawable> icon;
        juce::String link;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationEntry)
    };

    void addEntry (const juce::String& title, const juce::String& text, const juce::String& link, const juce::String& category);
    void clearEntries();

    int getNumRows() const noexcept { return rows.size(); }
    NotificationEntry* getRow (int index) const noexcept { return rows[index]; }

private:
    juce::OwnedArray<NotificationEntry> rows;
};
} // namespace kestrin
