/*
 * Builds value popup menus, where each value in first..last becomes an item whose id is the value
 * plus itemIdOffset, and values whose text is hiddenText are skipped. show runs the menu
 * asynchronously in a freshly made look whose lifetime is tied to the result callback.
 */
#include "ui/frame/ValueMenu.h"
#include "model/ParDes.h"
#include "model/ParameterTable.h"

juce::PopupMenu ValueMenu::build (int displayCode, int first, int last, const ObjectNameSource* names)
{
    juce::PopupMenu menu;
    // The counter is 64-bit, so last equal to the largest int still ends the loop instead of
    // overflowing.
    for (int64_t v = first; v <= last; ++v)
    {
        const auto text = ParDes::getValueText (displayCode, (int) v, names);
        // For example, value 5 gets id 1005, and valueOfResult subtracts the offset again to give
        // back 5.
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
        // This posted lambda takes the last reference to the look, which is deleted when the
        // posted message has run and is destroyed.
        juce::MessageManager::callAsync ([keep = std::move (look)] {});
    });
}

void ValueMenu::chooseParameterValue (const ParameterTable& table, int index, const ObjectNameSource* names,
                                      std::function<void (int)> onChoice)
{
    // An unknown index still answers the caller, synchronously, so the caller's continuation runs
    // on both paths.
    if (! table.contains (index))
    {
        if (onChoice)
            onChoice (dismissed);
        return;
    }
    show (table.displayCode (index), table.minimum (index), table.maximum (index), names, std::move (onChoice));
}

//======================================================================================================
std::unique_ptr<juce::LookAndFeel_V2> getPopupMenuLookAndFeel()
{
    auto look = std::make_unique<juce::LookAndFeel_V2>();
    look->setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff000000));
    look->setColour (juce::PopupMenu::textColourId, juce::Colour (0xffffffff));
    look->setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffffffff));
    look->setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
    look->setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff808080));
    return look;
}
