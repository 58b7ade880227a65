/*
 * Draws a numbered, selectable row list with its own scrollbar, and turns presses, drags, wheel
 * steps and a repeat timer into selection and scrolling. scrollPosition is the scrollbar's value
 * and firstVisibleRow the top row drawn. scrollTo clamps the first and sets the second from it,
 * while a row drag past the top or bottom moves only firstVisibleRow.
 */
#include "ui/library/ArrangementListView.h"

#include "ui/library/LibraryArtwork.h"

ArrangementListView::ArrangementListView()
    : thumb (LibraryArtwork::scrollThumb())
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
}

ArrangementListView::~ArrangementListView()
{
    // A press on the scrollbar track may have left the auto-scroll timer running.
    stopTimer();
}

void ArrangementListView::setTextColours (juce::Colour number, juce::Colour name, juce::Colour selectedNumber,
                                          juce::Colour selectedName) noexcept
{
    numberColour = number;
    nameColour = name;
    selectedNumberColour = selectedNumber;
    selectedNameColour = selectedName;
}

int ArrangementListView::getVisibleRows() const noexcept
{
    // Counts whole rows only: a height of 300 with rows of 34 gives 8.
    return getHeight() / rowHeight;
}

int ArrangementListView::getThumbY() const noexcept
{
    // Maps scrollPosition 0..range onto 0..track pixels. Height 340, thumb 43, and 20 rows with 10
    // visible give track 297 and range 10, so position 5 puts the thumb at 5 / (10 / 297) = 148.
    const int track = getHeight() - thumbHeight;
    const int range = rowCount - getVisibleRows();
    if (track <= 0 || range <= 0)
        return 0;
    const float scale = (float) range / (float) track;   // rows per pixel of thumb travel
    return (int) ((float) scrollPosition / scale);
}

void ArrangementListView::rebuildRows (int count)
{
    rowCount = juce::jmax (0, count);
    selectedRow = selectedItem = -1;
    firstVisibleRow = scrollPosition = 0;
    repaint();
}

void ArrangementListView::appendRow()
{
    ++rowCount;
    repaint();
}

void ArrangementListView::scrollTo (int position)
{
    // maxTop, the last position that still fills the view, is negative when all rows fit, and then
    // both values become 0. With 20 rows, 8 visible and position 15, both become 12.
    const int maxTop = rowCount - getVisibleRows();
    scrollPosition = juce::jlimit (0, juce::jmax (0, maxTop), position);
    firstVisibleRow = juce::jmax (0, juce::jmin (scrollPosition, rowCount - 1, maxTop));
    repaint();
}

juce::Image ArrangementListView::renderRow (int row, bool selected) const
{
    // Each row is rendered anew on every paint, 4 pixels narrower than the row area, with its
    // 1-based number at x 7 and its name at x 44.
    const int w = juce::jmax (1, rowAreaWidth - 4);
    juce::Image image (juce::Image::RGB, w, rowHeight, false);
    juce::Graphics g (image);
    g.fillAll (background);

    const juce::Rectangle<float> bar (0.0f, 4.0f, (float) w, (float) (rowHeight - 8));
    g.setColour (juce::Colour (selected ? 0xff7b7f95 : 0xff3b3b43));
    g.fillRoundedRectangle (bar, 4.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (bar, 4.0f, 2.0f);

    const int style = selected ? juce::Font::bold : juce::Font::plain;
    g.setFont (juce::Font ("Arial", numberFontHeight, style));
    g.setColour (selected ? selectedNumberColour : numberColour);
    g.drawSingleLineText (juce::String (row + 1), 7, (int) numberFontHeight + 4);

    g.setFont (juce::Font ("Arial", nameFontHeight, style));
    g.setColour (selected ? selectedNameColour : nameColour);
    g.drawSingleLineText (getRowName (row), 44, (int) numberFontHeight + 8);
    return image;
}

void ArrangementListView::paint (juce::Graphics& g)
{
    g.fillAll (background);

    const int shown = juce::jmin (getVisibleRows(), rowCount);
    for (int i = 0; i < shown; ++i)
    {
        const int row = firstVisibleRow + i;
        if (row >= 0 && row < rowCount)
            g.drawImageAt (renderRow (row, row == selectedRow), 0, i * rowHeight);
    }

    if (! rowsFit())
        drawScrollbar (g);
}

void ArrangementListView::drawScrollbar (juce::Graphics& g)
{
    // With the defaults (242 and 36) the thumb goes at x 244 and the track from 245; the thumb
    // image is copied at its own size, not scaled.
    const int x0 = rowAreaWidth + scrollbarWidth / 18;
    const juce::Rectangle<float> track ((float) (x0 + 1), 0.0f, (float) (scrollbarWidth - 12), (float) getHeight());
    g.setColour (juce::Colour (0x50323030));
    g.fillRoundedRectangle (track, 3.0f);
    g.setColour (juce::Colour (0x5a4b4f57));
    g.drawRoundedRectangle (track, 3.0f, 2.1f);

    g.drawImage (thumb, x0, getThumbY(), scrollbarWidth, thumbHeight, 0, 0, scrollbarWidth, thumbHeight);
}

void ArrangementListView::resized()
{
    // A height change can leave the view scrolled past the last row.
    scrollTo (scrollPosition);
}

void ArrangementListView::selectAt (int y)
{
    if (rowCount < 1)
        return;
    // y 80 with rows of 34 and firstVisibleRow 5 gives 2 + 5 = row 7, clamped to the last row.
    const int row = juce::jlimit (0, rowCount - 1, y / rowHeight + firstVisibleRow);
    selectedRow = selectedItem = row;
    repaint();
    sendChangeMessage();
}

void ArrangementListView::mouseDown (const juce::MouseEvent& e)
{
    rowDrag = thumbDrag = false;
    if (isShowing())
        grabKeyboardFocus();
    lastMouseDown = e.getPosition();
    const int x = e.x, y = e.y;

    // Presses from 30 pixels before the row area's right edge onward belong to the scrollbar, and
    // only while rows overflow; a press at exactly rowAreaWidth - 30 does nothing.
    if (x > 0 && x < rowAreaWidth - 30)
    {
        rowDrag = true;
        selectAt (y);
        repaint();
        if (e.mods.isRightButtonDown())
            sendChangeMessage();
        return;
    }

    if (x > rowAreaWidth - 30 && ! rowsFit())
    {
        const int thumbY = getThumbY();
        // A press strictly inside the thumb starts a thumb drag; a press above or below it steps a
        // row toward the press at once, then again every autoScrollMs until mouseUp.
        if (y > thumbY && y < thumbY + thumbHeight)
        {
            thumbDrag = true;
        }
        else if (y < thumbY)
        {
            scrollingUp = true;
            scrollTo (scrollPosition - 1);
            startTimer (autoScrollMs);
        }
        else if (y > thumbY + thumbHeight)
        {
            scrollingUp = false;
            scrollTo (scrollPosition + 1);
            startTimer (autoScrollMs);
        }
    }
}

void ArrangementListView::timerCallback()
{
    // Steps in the direction the track press chose; at either end scrollTo's clamp makes further
    // ticks change nothing.
    scrollTo (scrollPosition + (scrollingUp ? -1 : 1));
}

void ArrangementListView::mouseDrag (const juce::MouseEvent& e)
{
    const int visible = getVisibleRows();
    if (thumbDrag)
    {
        // This track uses the height of the whole visible rows, not the component's height. With
        // rows of 34, 10 visible and 20 rows, track is 297 and scale is 10 / 297, so e.y 171 gives
        // t 148 and position 4; scrollTo clamps the result.
        const int track = rowHeight * visible - thumbHeight;
        if (track <= 0)
            return;
        const float scale = (float) (rowCount - visible) / (float) track;
        int t = juce::jmax (0, e.y + 20 - thumbHeight);
        if (t > track)
            t = track + 1;
        scrollTo ((int) ((float) t * scale));
    }
    else if (rowDrag)
    {
        // Dragging past either end moves the view by a row per event; never above the first row.
        if (e.y > getHeight())
            firstVisibleRow = juce::jmax (0, juce::jmin (firstVisibleRow + 1, rowCount - 1, rowCount - visible));
        else if (e.y < 0 && firstVisibleRow >= 1)
            firstVisibleRow = juce::jmax (0, juce::jmin (firstVisibleRow - 1, rowCount - visible));
        // scrollPosition and the thumb stay put here, until the next scrollTo sets the top row
        // from them again.
        repaint();
    }
}

void ArrangementListView::mouseUp (const juce::MouseEvent&)
{
    stopTimer();
}

void ArrangementListView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (rowsFit() || wheel.deltaY == 0.0f)
        return;
    // Moves one row per event, whatever the size of the delta; a negative delta scrolls down, a
    // positive one up.
    scrollTo (scrollPosition + (wheel.deltaY < 0 ? 1 : -1));
}
