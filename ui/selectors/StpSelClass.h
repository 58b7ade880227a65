#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/frame/EditorPages.h"
#include "ui/frame/StsListenerList.h"
#include "ui/frame/stsbutListener.h"

#include <memory>
#include <vector>

class EditorHost;
class LCD_Comp;
class StpSelListener;
class StsBut;
class StsGrid;
class ZonesArray;

// The MULTI page: the multi bank in a list with its FACTORY, USER and ALL filters, a keypad, a
// display of the current multi and the key-zone rows of the current multi. It selects nothing
// itself: its list's events go to the main component, which makes the chosen multi current and then
// asks the page to show it. Its children sit at fixed positions whatever the page's width.
class StpSelClass : public EditorPages::MultiPage, public stsbutListener, public juce::ChangeListener
{
public:
    static constexpr int objectTypeCode = 114;
    static constexpr int pageCode = EditorPages::pageMulti;
    // Keypad identifiers beyond the digits.
    enum KeyId { keyClear = 99, keyEnter = 100, keyMinus = 200, keyPlus = 201 };
    // List button identifiers: a filter argument below 100, or every multi.
    enum ListButtonId { listFactory = 0, listUser = 1, listAll = 200 };

    explicit StpSelClass (EditorHost& host);
    ~StpSelClass() override;

    // EditorPages::MultiPage
    void addStpSelListener (StpSelListener* listener) override   { listeners.add (listener); }
    void loadList (int channel) override;
    void showPage (juce::Rectangle<int> area) override;
    void showMulti (int multiNumber) override;

    void stsbutClicked (StsBut* button, int id) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void keypadClicked (int id);

    void paint (juce::Graphics&) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}

    StsGrid& getList() const                     { return *objectList; }
    LCD_Comp& getDisplay() const                 { return *display; }
    ZonesArray& getZoneRows() const              { return *zoneRows; }
    StsBut& getListButton (int index) const      { return *listButtons[(size_t) index]; }
    // Keys in the order "1".."9", "Clear", "0", "Enter", "+", "-".
    StsBut& getKey (int index) const             { return *keypadButtons[(size_t) index]; }
    int getListMode() const noexcept             { return listMode; }
    int getListModeArgument() const noexcept     { return listModeArgument; }
    int getHighlightedListButton() const noexcept { return highlightedListButton; }

private:
    void placeChildren();

    EditorHost& host;
    StsListenerList<StpSelListener> listeners;
    std::unique_ptr<StsGrid> objectList;
    std::unique_ptr<LCD_Comp> display;
    std::unique_ptr<ZonesArray> zoneRows;
    std::vector<std::unique_ptr<StsBut>> listButtons, keypadButtons;
    int listMode = 4, listModeArgument = 0;
    int highlightedListButton = 0;
    int shownMulti = 0;   // the multi the display and the zone rows show; 0: none
    juce::Rectangle<int> listFrameArea;
    juce::Point<int> displayPosition;
    const int displayBoxWidth = 280, displayBoxHeight = 150;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StpSelClass)
};
