/*
 * Builds and shows popup menus of a parameter's values. build adds one item for each value in a
 * range, labelled with its display text, and show runs that menu asynchronously, then hands the
 * chosen value to a callback on the message thread.
 */
#include "model/ValueMenu.h"
#include "model/ParDes.h"

juce::PopupMenu ValueMenu::build (int displayCode, int first, int last, const ObjectNameSource* names)
{
    juce::PopupMenu menu;
    // The counter is 64-bit, so a last of INT_MAX ends the loop instead of overflowing.
    for (int64_t v = first; v <= last; ++v)
    {
        const auto text = ParDes::getValueText (displayCode, (int) v, names);
        if (text != hiddenText)
            menu.addItem ((int) v + itemIdOffset, text, true, false);
    }
    return menu;
}

void ValueMenu::show (int displayCode, int first, int last, const ObjectNameSource* names,
                      std::function<void (int)> onChoice, juce::PopupMenu::Options options)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto menu = build (displayCode, first, last, names);

    // The look must outlive the menu's window, which goes away only after the callback has run.
    std::shared_ptr<juce::LookAndFeel> look (getPopupMenuLookAndFeel());
    menu.setLookAndFeel (look.get());

    menu.showMenuAsync (options, [look, onChoice = std::move (onChoice)] (int result) mutable
    {
        if (onChoice)
            onChoice (valueOfResult (result));
        // The posted empty lambda holds the last reference, so the look is released on a later
        // message-loop pass.
        juce::MessageManager::callAsync ([keep = std::move (look)] {});
    });
}
