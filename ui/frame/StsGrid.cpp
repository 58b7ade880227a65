/*
 * Shows a scrolling list of object ids with a zero-padded number, the store's name and category
 * for each row. loadIds or setIdList fill ids, then reset selection and scroll, and make rowCount
 * follow the list. Selection changes and right-clicks become PageEvents queued in a bounded
 * pendingEvents list and announced with sendChangeMessage. firstVisibleRow is the row that render
 * draws at the top; scrollPosition is the scroll bar's requested top row, which setTopRow bounds
 * and copies into firstVisibleRow, while a timer repeats clicks on the scroll track. paint renders
 * into an offscreen image that resized rebuilds.
 */
#include "ui/frame/StsGrid.h"

#include "model/ObjectBankStore.h"
#include "ui/frame/Artwork.h"
#include "ui/frame/PageEvent.h"

#include <algorithm>

StsGrid::StsGrid (const ObjectBankStore* bank) : store (bank)
{
    backgroundImage = Artwork::get (Artwork::Id::listBackground);
    thumbImage = Artwork::get (Artwork::Id::listThumb);
    setOpaque (true);
    setWantsKeyboardFocus (true);
}

StsGrid::~StsGrid()
{
    // Stops auto-scroll before the members go.
    stopTimer();
    deleteAllChildren();
}

// Takes the widths by moving them out and clears the caller's vector; selection and scroll restart
// from the top.
void StsGrid::setColumnWidths (std::vector<int>& widths)
{
    selectedRow = -1;
    firstVisibleRow = 0;
    scrollPosition = 0;
    columnCount = (int) widths.size();
    columnWidths = std::move (widths);
    widths.clear();
}

void StsGrid::setDefaultGeometry()
{
    // 128 rows until an id list sets rowCount to its own size.
    rowCount = 128;
    rowHeight = 34;
    numberFontHeight = 14;
    nameFontHeight = 15;
    categoryFontHeight = 11;
    columnCount = 2;
}

void StsGrid::setDefaultColours()
{
    // A fill of 0 means rows are not filled; render skips it.
    rowFill = 0;
    selectedRowFill = 0x22606060;
    numberColour = 0xffaaaaaa;
    nameColour = 0xffcccccc;
    categoryColour = 0xffbbbbbb;
    selectedNumberColour = 0xffeeeeee;
    selectedNameColour = 0xffffffff;
    selectedCategoryColour = 0xffffffff;
}

void StsGrid::setGridBounds (int y, int width, int height)
{
    // homeBounds is kept so moveByOffset always moves from it: two calls with dy 10 leave the grid
    // 10 pixels down, not 20.
    homeBounds = { 0, y, width, height };
    setBounds (homeBounds);
}

void StsGrid::moveByOffset (int dx, int dy)
{
    setBounds (homeBounds.translated (dx, dy));
}

void StsGrid::setTypeAndContext (int type, int contextChannel)
{
    objectType = type;
    context = contextChannel;
}

void StsGrid::clearSelectionAndScroll()
{
    selectedRow = -1;
    firstVisibleRow = 0;
    scrollPosition = 0;
    rowCount = (int) ids.size();
    repaint();
}

void StsGrid::loadIds (int filterKind, int argument)
{
    filter = filterKind;
    filterArgument = argument;
    ids.clear();
    if (store != nullptr)
    {
        // Without a store the list stays empty.
        const auto list = store->getIdList (filterKind, argument);
        ids.assign (list.begin(), list.end());
    }
    clearSelectionAndScroll();
}

void StsGrid::setIdList (std::vector<int>& list)
{
    ids = std::move (list);
    list.clear();
    clearSelectionAndScroll();
}

int StsGrid::rowsThatFit() const noexcept
{
    // With viewHeight 300 and rowHeight 34, 8 rows fit.
    return rowHeight > 0 ? viewHeight / rowHeight : 0;
}

int StsGrid::idAtRow (int row) const noexcept
{
    // Rows outside the list give id 0, which render draws without a name or category.
    return row >= 0 && row < (int) ids.size() ? ids[(size_t) row] : 0;
}

void StsGrid::limitFirstVisibleRow()
{
    // With 20 rows and 8 fitting, maxTop is 12, so a top of 15 becomes 12; when fewer rows than
    // fit, maxTop is negative and the top is 0.
    const int maxTop = rowCount - rowsThatFit();
    firstVisibleRow = std::max (0, std::min ({ firstVisibleRow, rowCount - 1, maxTop }));
}

void StsGrid::postEvent (int kind)
{
    // The oldest event is dropped once the queue is full.
    if (pendingEvents.size() >= maxPendingEvents)
        pendingEvents.erase (pendingEvents.begin());
    pendingEvents.push_back (PageEvent::make (kind, objectType, objectType, context, selectedId));
    sendChangeMessage();
}

// Selects, scrolls the row to the top and reports the move; an out-of-range row changes nothing.
void StsGrid::selectRow (int row)
{
    if (row < 0 || row >= rowCount)
        return;
    selectedRow = row;
    selectedId = idAtRow (row);
    scrollRowToTop (row);
    repaint();
    postEvent (PageEvent::KIND_ROW_MOVED);
}

void StsGrid::selectId (int number, bool notify)
{
    const auto it = std::find (ids.begin(), ids.end(), number);
    if (it == ids.end())
        return;
    const int row = (int) (it - ids.begin());
    // An id past rowCount is not selectable.
    if (row >= rowCount)
        return;
    selectRow (row);
    if (notify)
        postEvent (PageEvent::KIND_OBJECT_CHOSEN);
}

// Shows an id as selected without any event; an unknown id clears the selected row but keeps
// selectedId.
void StsGrid::showSelectedId (int number)
{
    const auto it = std::find (ids.begin(), ids.end(), number);
    const int row = it == ids.end() ? -1 : (int) (it - ids.begin());
    selectedRow = row < rowCount ? row : -1;
    if (selectedRow >= 0)
    {
        selectedId = number;
        // Scrolls only when the row is out of view.
        if (selectedRow < firstVisibleRow || selectedRow >= firstVisibleRow + rowsThatFit())
            scrollRowToTop (selectedRow);
    }
    repaint();
}

// Selects and reports a choice without scrolling.
void StsGrid::setSelectedRow (int row)
{
    if (row < 0 || row >= rowCount)
        return;
    selectedRow = row;
    selectedId = idAtRow (row);
    repaint();
    postEvent (PageEvent::KIND_OBJECT_CHOSEN);
}

void StsGrid::moveSelection (int delta)
{
    // Stepping from no selection, or off either end, must not re-announce the last chosen object:
    // a fresh page would otherwise send it to the keyboard and the host.
    if (selectedRow < 0)
        return;
    const int target = selectedRow + delta;
    // The target must be inside both rowCount and the id list.
    if (target < 0 || target >= rowCount || target >= (int) ids.size())
        return;
    selectRow (target);
    postEvent (PageEvent::KIND_OBJECT_CHOSEN);
}

void StsGrid::scrollRowToTop (int row)
{
    if (row < 0)
        return;
    firstVisibleRow = row;
    limitFirstVisibleRow();
}

// The raw request is stored and compared; repeating the last request returns before the bounds
// below are applied.
void StsGrid::setTopRow (int row)
{
    scrollPosition = row;
    if (row == lastRequestedTop)
        return;
    lastRequestedTop = row;
    // With 20 rows and 8 fitting, a request for 15 is held at 12.
    const int maxTop = rowCount - rowsThatFit();
    if (scrollPosition > maxTop)
        scrollPosition = maxTop;
    if (scrollPosition < 0)
        scrollPosition = 0;
    firstVisibleRow = scrollPosition;
    limitFirstVisibleRow();
    repaint();
}

int StsGrid::trackLength() const noexcept
{
    // Pixels the thumb can travel inside the rows that fit.
    return rowHeight * rowsThatFit() - thumbHeight;
}

void StsGrid::scrollToPixel (int y)
{
    const float track = (float) trackLength();
    if (track <= 0.0f)
        return;   // no room for the thumb to travel: nothing to map a pixel to
    // Rows per pixel: a 240-pixel track with 12 hidden rows gives 0.05.
    scrollRatio = (float) (rowCount - rowsThatFit()) / track;
    float p = (float) std::max (0, y - thumbHeight);
    if (p > track)
        p = (float) (int) (track + 1.0f);
    setTopRow ((int) (p * scrollRatio));
}

int StsGrid::columnWidth (int i) const noexcept
{
    return i >= 0 && i < (int) columnWidths.size() ? columnWidths[(size_t) i] : 0;
}

// Bounds are strict, so a pixel on a column edge belongs to no column; such pixels and those past
// all columns give columnCount.
int StsGrid::columnAt (int x) const noexcept
{
    int left = 0;
    for (int i = 0; i < columnCount; ++i)
    {
        const int right = left + columnWidth (i);
        if (x > left && x < right)
            return i;
        left = right;
    }
    return columnCount;
}

void StsGrid::mouseDown (const juce::MouseEvent& e)
{
    rowDragActive = false;
    thumbDragActive = false;
    if (isShowing())
        grabKeyboardFocus();
    pressX = e.x;
    pressY = e.y;

    // The rightmost 30 pixels of the list width belong to the scroll bar.
    if (pressX > 0 && pressX < listWidth - 30)
    {
        rowDragActive = true;
        const int lastRow = std::min (rowCount, (int) ids.size()) - 1;
        if (lastRow < 0 || rowHeight <= 0)
        {
            selectedRow = -1;
            repaint();
            return;
        }
        // With rowHeight 34, pressY 70 and firstVisibleRow 5, row 2 + 5 = 7 is chosen, held inside
        // the list.
        selectedRow = std::clamp (pressY / rowHeight + firstVisibleRow, 0, lastRow);
        selectedId = idAtRow (selectedRow);
        repaint();
        postEvent (PageEvent::KIND_OBJECT_CHOSEN);

        if (e.mods.isRightButtonDown())
            postEvent (columnAt (pressX) == 2 ? PageEvent::KIND_RIGHT_THIRD_COL : PageEvent::KIND_RIGHT_PRESS);
        return;
    }

    // The scroll bar reacts only when the rows are taller than the component.
    if (pressX > listWidth - 30 && rowHeight * rowCount > getHeight())
    {
        if (pressY > thumbY && pressY < thumbY + thumbHeight)
            thumbDragActive = true;
        else if (pressY < thumbY)
        {
            // Direction 1 scrolls up and 0 down; the timer repeats the step while the button is
            // held.
            autoScrollDirection = 1;
            setTopRow (scrollPosition - 1);
            startTimer (timerIntervalMs);
        }
        else if (pressY > thumbY + thumbHeight)
        {
            autoScrollDirection = 0;
            setTopRow (scrollPosition + 1);
            startTimer (timerIntervalMs);
        }
    }
}

void StsGrid::mouseDrag (const juce::MouseEvent& e)
{
    if (thumbDragActive)
    {
        // The pointer is moved 20 pixels down before being mapped to a row.
        scrollToPixel (e.y + 20);
        return;
    }
    if (rowDragActive)
    {
        // Dragging a selection past either edge scrolls one row per drag event.
        if (e.y > viewHeight)
            ++firstVisibleRow;
        else if (e.y < 0 && firstVisibleRow > 0)
            --firstVisibleRow;
        limitFirstVisibleRow();
        repaint();
    }
}

void StsGrid::mouseUp (const juce::MouseEvent&)
{
    stopTimer();
}

void StsGrid::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Wheel up scrolls up one row; a zero delta re-applies the current position.
    if (wheel.deltaY > 0.0f)
        setTopRow (scrollPosition - 1);
    else if (wheel.deltaY < 0.0f)
        setTopRow (scrollPosition + 1);
    else
        setTopRow (scrollPosition);
}

void StsGrid::timerCallback()
{
    setTopRow (autoScrollDirection == 0 ? scrollPosition + 1 : scrollPosition - 1);
}

void StsGrid::resized()
{
    viewWidth = getWidth();
    viewHeight = getHeight();
    // A zero-sized grid leaves the image invalid, so paint draws nothing.
    offscreen = viewWidth > 0 && viewHeight > 0 ? juce::Image (juce::Image::RGB, viewWidth, viewHeight, true) : juce::Image();
}

void StsGrid::paint (juce::Graphics& g)
{
    if (! offscreen.isValid())
        return;
    {
        // The inner scope ends the offscreen context before the image is drawn.
        juce::Graphics og (offscreen);
        render (og);
    }
    g.drawImageAt (offscreen, 0, 0);
}

void StsGrid::render (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
    if (backgroundImage.isValid())
    {
        // The background is drawn faintly under the rows, and again at lower alpha over everything
        // at the end.
        g.setOpacity (230.0f / 255.0f);
        g.drawImage (backgroundImage, 0, 0, viewWidth, viewHeight, 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
        g.setOpacity (1.0f);
    }

    const int fit = rowsThatFit();
    // Row lines and fills span the first three columns plus 4 pixels.
    const int total = 4 + columnWidth (0) + columnWidth (1) + columnWidth (2);
    const int nameX = (columnCount > 0 ? columnWidth (0) : 0) + 6;
    const int rowsDrawn = std::min (rowCount, fit);

    for (int k = 0; k < rowsDrawn; ++k)
    {
        const int row = firstVisibleRow + k;
        const int top = k * rowHeight;
        const int number = idAtRow (row);
        const auto name = store != nullptr && number > 0 ? store->getObjectName (number) : juce::String();
        const auto category = store != nullptr && number > 0 ? store->getCategoryName (number) : juce::String();

        g.setColour (juce::Colour (0xff555555));
        g.drawRect (0, top, total, 1, 1);

        const bool selected = row == selectedRow;
        const auto fill = selected ? selectedRowFill : rowFill;
        if (fill != 0)
        {
            g.setColour (juce::Colour (fill));
            // The selected row's fill reaches 3 pixels further down.
            g.fillRect (0, top, total, rowHeight + (selected ? 3 : 0));
        }

        const int style = selected ? juce::Font::bold : juce::Font::plain;
        const int baseline = top + 3 + numberFontHeight;

        g.setColour (juce::Colour (selected ? selectedNumberColour : numberColour));
        g.setFont (juce::Font ("Arial", (float) numberFontHeight, style));
        // Id 7 is drawn as 0007.
        g.drawSingleLineText (juce::String (number).paddedLeft ('0', 4), 7, baseline);

        g.setColour (juce::Colour (selected ? selectedNameColour : nameColour));
        g.setFont (juce::Font ("Arial", (float) nameFontHeight, style));
        g.drawSingleLineText (name, nameX, baseline);

        g.setColour (juce::Colour (selected ? selectedCategoryColour : categoryColour));
        g.setFont (juce::Font ("Arial", (float) categoryFontHeight, style));
        // The category sits right-aligned, 8 pixels in from the list's right edge.
        g.drawText (category, 0, baseline - 6, listWidth - 8, 20, juce::Justification::bottomRight, true);
    }

    const int x0 = listWidth + scrollBarWidth / 18;
    const juce::Rectangle<float> track ((float) (x0 + 1), 0.0f, (float) (scrollBarWidth - 12), (float) viewHeight);
    g.setColour (juce::Colour (0x50323030));
    g.fillRoundedRectangle (track, 3.0f);
    g.setColour (juce::Colour (0x5a4b4f57));
    g.drawRoundedRectangle (track, 3.0f, 2.1f);

    const int travel = viewHeight - thumbHeight;
    // Recomputed on each paint as rows per pixel of thumb travel over the full height.
    scrollRatio = travel > 0 ? (float) (rowCount - fit) / (float) travel : 0.0f;

    if (rowFill != 0)
    {
        g.setColour (juce::Colour (rowFill));
        g.fillRect (listWidth, 0, scrollBarWidth - 2, rowHeight * fit);
    }

    if (rowCount * rowHeight > rowHeight * fit && scrollRatio > 0.0f)
    {
        // thumbY is kept for mouseDown's hit tests; scrollPosition divided by rows per pixel gives
        // its pixel, held within the travel.
        thumbY = std::clamp ((int) ((float) scrollPosition / scrollRatio), 0, travel);
        if (thumbImage.isValid())
            g.drawImageAt (thumbImage, x0, thumbY);
    }

    if (backgroundImage.isValid())
    {
        g.setOpacity (51.0f / 255.0f);
        g.drawImage (backgroundImage, 0, 0, viewWidth, viewHeight, 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
        g.setOpacity (1.0f);
    }
}
