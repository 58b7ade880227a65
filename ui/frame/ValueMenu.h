#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ObjectNameSource;
class ParameterTable;

// The popup menu of a parameter's values first..last, each shown with its value text. It is shown
// asynchronously (modal loops are off in the plug-in): the choice arrives later on the message thread.
class ValueMenu
{
public:
    static constexpr int itemIdOffset = 1000;
    static constexpr int dismissed = -1000;    // the value reported when no item was chosen

    // Texts equal to this are left out of the menu.
    static constexpr const char* hiddenText = "*/*";

    // The value of a menu result: the chosen item's value, or `dismissed` for result 0.
    static int valueOfResult (int result) noexcept  { return result == 0 ? dismissed : result - itemIdOffset; }

    static juce::PopupMenu build (int displayCode, int first, int last, const ObjectNameSource* names);

    // Shows the menu in the black value-menu look and calls onChoice with the chosen value, or with
    // `dismissed`. Must be called on the message thread.
    static void show (int displayCode, int first, int last, const ObjectNameSource* names,
                      std::function<void (int)> onChoice,
                      juce::PopupMenu::Options options = juce::PopupMenu::Options());

    // The menu of a parameter's values, minimum to maximum; an index outside the table reports
    // `dismissed` at once.
    static void chooseParameterValue (const ParameterTable& table, int index, const ObjectNameSource* names,
                                      std::function<void (int)> onChoice);
};

// A new look for value popup menus: black background, white text, grey highlight. The caller owns
// it and keeps it alive while its menu is shown.
std::unique_ptr<juce::LookAndFeel_V2> getPopupMenuLookAndFeel();
