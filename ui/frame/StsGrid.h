#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <utility>
#include <vector>

class ObjectBankStore;

// The scrolling list of one object bank: a row per object number with its four-digit number, name
// and (for programs) category. It keeps only the numbers it shows and reads names from the bank as it
// paints. Selections are queued as selector events and announced with a change message; the owner
// takes them from pendingEvents (or takeEvents) in its change callback.
class StsGrid : public juce::Component, public juce::Timer, public juce::ChangeBroadcaster
{
public:
    explicit StsGrid (const ObjectBankStore* bank);
    ~StsGrid() override;

    // Set-up, in the order owners call it.
    void setColumnWidths (std::vector<int>& widths);   // takes the widths; the caller's array is left empty
    void setDefaultGeometry();
    void setDefaultColours();
    void setGridBounds (int y, int width, int height);
    void moveByOffset (int dx, int dy);
    void setTypeAndContext (int type, int contextChannel);

    // Content.
    void loadIds (int filterKind, int argument);
    void setIdList (std::vector<int>& list);           // takes the list; the caller's array is left empty

    // Selection and scrolling; rows count from 0.
    void selectRow (int row);
    void selectId (int number, bool notify);
    // Marks the row of the number as the selected one without telling anyone, scrolling only when
    // the row is out of view; a number the list does not show leaves no row selected.
    void showSelectedId (int number);
    void setSelectedRow (int row);
    void moveSelection (int delta);
    void scrollRowToTop (int row);
    void setTopRow (int row);
    void scrollToPixel (int y);

    std::vector<int64_t> takeEvents() { return std::exchange (pendingEvents, {}); }

    int getSelectedRow() const noexcept      { return selectedRow; }
    int getSelectedId() const noexcept       { return selectedId; }
    int getFirstVisibleRow() const noexcept  { return firstVisibleRow; }
    int getScrollPosition() const noexcept   { return scrollPosition; }
    int getRowCount() const noexcept         { return rowCount; }
    int getRowHeight() const noexcept        { return rowHeight; }
    int getThumbY() const noexcept           { return thumbY; }
    int rowsThatFit() const noexcept;
    // The number shown in a row; 0 for a row beyond the list.
    int idAtRow (int row) const noexcept;
    const std::vector<int>& getIds() const noexcept { return ids; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void timerCallback() override;

    // Events not yet taken by the owner. Bounded: an owner that stops draining loses the oldest.
    std::vector<int64_t> pendingEvents;
    static constexpr size_t maxPendingEvents = 256;

    int listWidth = 242;
    int columnCount = 2;
    std::vector<int> columnWidths { 50, 180, 0, 0 };
    int numberFontHeight = 14, nameFontHeight = 15, categoryFontHeight = 11;
    int thumbHeight = 43, scrollBarWidth = 36;

    juce::uint32 rowFill = 0, selectedRowFill = 0x22606060;
    juce::uint32 numberColour = 0xffaaaaaa, nameColour = 0xffcccccc, categoryColour = 0xffbbbbbb;
    juce::uint32 selectedNumberColour = 0xffeeeeee, selectedNameColour = 0xffffffff, selectedCategoryColour = 0xffffffff;

    static constexpr int timerIntervalMs = 200;

private:
    void postEvent (int kind);
    void limitFirstVisibleRow();
    void clearSelectionAndScroll();
    int columnAt (int x) const noexcept;
    int columnWidth (int i) const noexcept;
    int trackLength() const noexcept;
    void render (juce::Graphics& g);

    const ObjectBankStore* store;
    int objectType = 0, context = 0;
    int filter = 0, filterArgument = 0;
    std::vector<int> ids;
    int rowCount = 0;
    int rowHeight = 34;
    int selectedRow = -1;
    int selectedId = 1;
    int firstVisibleRow = 0;
    int scrollPosition = 0;
    int lastRequestedTop = 0;
    int autoScrollDirection = 0;
    int viewWidth = 0, viewHeight = 0;
    float scrollRatio = 0.0f;
    int thumbY = 0;
    int pressX = 0, pressY = 0;
    bool rowDragActive = false, thumbDragActive = false;
    juce::Rectangle<int> homeBounds;
    juce::Image backgroundImage, thumbImage, offscreen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StsGrid)
};
