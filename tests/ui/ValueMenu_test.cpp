/*
 * Checks ValueMenu through juce::PopupMenu without showing it: itemsOf walks a built menu,
 * requires each item enabled and unticked, and returns id and text pairs. Item ids are the value
 * plus 1000, so -1 becomes 999, 0 is left for a dismissed menu and valueOfResult maps ids back to
 * values. Also checks that getPopupMenuLookAndFeel gives a new look on each call, with black
 * background, white text and grey highlight.
 */
#include <gtest/gtest.h>

#include "model/ObjectNameSource.h"
#include "ui/frame/ValueMenu.h"

namespace
{
    std::vector<std::pair<int, juce::String>> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, juce::String>> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            EXPECT_TRUE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
            items.emplace_back (item.itemID, item.text);
        }
        return items;
    }

    struct OneName : ObjectNameSource
    {
        juce::String getObjectName (int typeCode, int id) const override
        {
            // Only type 138 with id 2 has a name, so item 2 reads "2 Grand" while item 1 keeps a
            // trailing space before its empty name.
            return typeCode == 138 && id == 2 ? "Grand" : "";
        }
    };
}

TEST (ValueMenu, ItemsCarryValueTextsAndOffsetIds)
{
    using Items = std::vector<std::pair<int, juce::String>>;
    EXPECT_EQ (itemsOf (ValueMenu::build (779, -1, 1, nullptr)),
               (Items { { 999, "OFF" }, { 1000, "0" }, { 1001, "1" } }));

    OneName names;
    EXPECT_EQ (itemsOf (ValueMenu::build (2100, 0, 2, &names)),
               (Items { { 1000, "NONE" }, { 1001, "1 " }, { 1002, "2 Grand" } }));

    // A minimum above the maximum, 5 to 4, gives an empty menu; 0 to 8191 gives all 8192 items.
    EXPECT_TRUE (itemsOf (ValueMenu::build (0, 5, 4, nullptr)).empty());
    EXPECT_EQ (itemsOf (ValueMenu::build (0, 0, 8191, nullptr)).size(), 8192u);
}

TEST (ValueMenu, ResultsMapBackToValues)
{
    // The menu's window needs a display, so showing it is left to the editor's tests; what the
    // callback reports is checked here.
    EXPECT_EQ (ValueMenu::valueOfResult (0), ValueMenu::dismissed);
    EXPECT_EQ (ValueMenu::valueOfResult (1000), 0);
    EXPECT_EQ (ValueMenu::valueOfResult (999), -1);
    EXPECT_EQ (ValueMenu::valueOfResult (9191), 8191);
}

TEST (ValueMenu, PopupMenuLook)
{
    const auto look = getPopupMenuLookAndFeel();
    const auto other = getPopupMenuLookAndFeel();
    // Two calls give two distinct objects, so each caller owns its own look.
    EXPECT_NE (look.get(), other.get());
    EXPECT_EQ (look->findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff000000));
    EXPECT_EQ (look->findColour (juce::PopupMenu::textColourId), juce::Colours::white);
    EXPECT_EQ (look->findColour (juce::PopupMenu::headerTextColourId), juce::Colours::white);
    EXPECT_EQ (look->findColour (juce::PopupMenu::highlightedTextColourId), juce::Colours::white);
    EXPECT_EQ (look->findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (128, 128, 128));
}
