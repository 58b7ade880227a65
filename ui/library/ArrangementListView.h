#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A custom-drawn, single-selection list of numbered rows with its own scrollbar, shared by the
// library list and the preset bank list. A press on a row selects it and sends a change message.
class ArrangementListView : public juce::Component,
                            public juce::Timer,
                            public juce::ChangeListener,
                            public juce::ChangeBroadcaster
{
public:
    ArrangementListView();
    ~ArrangementListView() override;

    // The rows' texts come from the derived list.
    virtual juce::String getRowName (int row) const = 0;

    int getRowCount() const noexcept             { return rowCount; }
    int getSelectedRow() const noexcept          { return selectedRow; }
    int getSelectedItem() const noexcept         { return selectedItem; }
    int getFirstVisibleRow() const noexcept      { return firstVisibleRow; }
    int getScrollPosition() const noexcept       { return scrollPosition; }
    int getVisibleRows() const noexcept;         // whole rows that fit the height
    bool rowsFit() const noexcept                { return getVisibleRows() >= rowCount; }
    int getThumbY() const noexcept;              // where the scrollbar thumb is drawn

    void setRowHeight (int height) noexcept      { rowHeight = juce::jmax (1, height); }
    int getRowHeight() const noexcept            { return rowHeight; }
    void setRowAreaWidth (int width) noexcept    { rowAreaWidth = juce::jmax (8, width); }
    int getRowAreaWidth() const noexcept         { return rowAreaWidth; }
    void setFontHeights (float number, float name) noexcept   { numberFontHeight = number; nameFontHeight = name; }
    void setBackgroundColour (juce::Colour c) noexcept        { background = c; }
    void setTextColours (juce::Colour number, juce::Colour name, juce::Colour selectedNumber, juce::Colour selectedName) noexcept;

    // Rows 0 .. count - 1; nothing selected, the first row at the top.
    void rebuildRows (int count);
    // One more row at the end; the selection and the scroll position stay.
    void appendRow();

    void scrollTo (int position);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override     { return false; }
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    static constexpr int autoScrollMs = 200;

protected:
    juce::Image renderRow (int row, bool selected) const;
    void drawScrollbar (juce::Graphics& g);
    void selectAt (int y);

    juce::Colour background { 0xff373535 };
    int rowHeight = 34;
    int rowCount = 0;
    int selectedRow = -1;
    int selectedItem = -1;
    int firstVisibleRow = 0;
    int rowAreaWidth = 242;
    int scrollPosition = 0;
    bool scrollingUp = false;
    juce::Point<int> lastMouseDown;
    int thumbHeight = 43;
    int scrollbarWidth = 36;
    juce::Colour numberColour { 0xffaaaaaa }, nameColour { 0xffcccccc },
                 selectedNumberColour { 0xffeeeeee }, selectedNameColour { 0xffffffff };
    float numberFontHeight = 14.0f, nameFontHeight = 15.0f;
    bool rowDrag = false, thumbDrag = false;
    juce::Image thumb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrangementListView)
};
