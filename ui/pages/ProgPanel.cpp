/*
 * Builds the program browser's children: the list, CLOSE, fourteen keypad buttons, three bank
 * buttons and fifteen category buttons, each put at a fixed home position by makeButton. openPanel
 * brings the panel up for a channel and records the page with the session. placeChildren then
 * shifts the list and the bank, keypad and category buttons by the content origin. applyFilter
 * reloads the list and relights the bank or category button that matches the filter.
 */
#include "ui/pages/ProgPanel.h"

#include "link/roles/EditorSession.h"
#include "model/ObjectBankStore.h"
#include "model/ObjectCategories.h"
#include "ui/frame/EditorPages.h"
#include "ui/frame/StsBut.h"
#include "ui/frame/StsGrid.h"
#include "ui/frame/StsResor.h"

namespace
{
    constexpr int pageCode = EditorPages::pageProgram;
    constexpr int bodyHeight = 20;

    struct Place { const char* caption; int id, x, y; };

    // The keypad in its array order: digits 1..9, Clear, 0, Enter, then next and previous.
    constexpr Place keypad[] = {
        { "1", 1, 779, 17 },  { "2", 2, 835, 17 },  { "3", 3, 891, 17 },
        { "4", 4, 779, 53 },  { "5", 5, 835, 53 },  { "6", 6, 891, 53 },
        { "7", 7, 779, 89 },  { "8", 8, 835, 89 },  { "9", 9, 891, 89 },
        { "Clear", ProgPanel::idClear, 779, 125 }, { "0", 0, 835, 125 }, { "Enter", ProgPanel::idEnter, 891, 125 },
        { "+", ProgPanel::idNext, 709, 125 }, { "-", ProgPanel::idPrevious, 653, 125 },
    };
    constexpr int keypadW = 44, keypadH = 34;

    constexpr Place banks[] = {
        { "FACTORY", ProgPanel::idFactory, 380, 268 },
        { "USER", ProgPanel::idUser, 380, 316 },
        { "ALL", ProgPanel::idAll, 380, 220 },
    };
    constexpr int bankW = 74, bankH = 34;

    // Categories 1..12 in rows of four, 13 below the second column; 14 lies left of the panel and
    // cannot be reached, and the "no category" button is hidden.
    juce::Point<int> categoryHome (int i)
    {
        if (i == 0)  return { -1000, 208 };
        if (i == 13) return { 592, 362 };
        if (i == 14) return { -490, 362 };
        // Grid example: i = 6 gives column 1, row 1, so (490 + 102, 218 + 48) = (592, 266).
        const int col = (i - 1) % 4, row = (i - 1) / 4;
        return { 490 + 102 * col, 218 + 48 * row };
    }
    constexpr int categoryW = 86, categoryH = 34;

    const juce::Rectangle<int> listHome { 0, 0, 274, 510 };
}

ProgPanel::ProgPanel (const ObjectBankStore* programs, EditorSession* sessionToUse) : session (sessionToUse)
{
    shown = false;
    setOpaque (true);

    list = std::make_unique<StsGrid> (programs);
    addChildComponent (*list);

    makeButton (closeButton, "CLOSE", idClose, 12.0f, 838, 518, 60, 36);

    for (size_t i = 0; i < keypadButtons.size(); ++i)
    {
        const auto& k = keypad[i];
        // The + and - buttons get a larger 15-point font.
        const bool sign = k.id == idNext || k.id == idPrevious;
        makeButton (keypadButtons[i], k.caption, k.id, sign ? 15.0f : 12.0f, k.x, k.y, keypadW, keypadH);
    }
    for (size_t i = 0; i < bankButtons.size(); ++i)
        makeButton (bankButtons[i], banks[i].caption, banks[i].id, 11.0f, banks[i].x, banks[i].y, bankW, bankH);
    for (int i = 0; i < numCategories; ++i)
    {
        const auto home = categoryHome (i);
        makeButton (categoryButtons[(size_t) i], ObjectCategories::getProgramCategoryName (i), idFirstCategory + i,
                    11.0f, home.x, home.y, categoryW, categoryH);
    }
    auto& none = *categoryButtons[0];
    none.setCaption ("- - - - -");
    none.setVisible (false);
    // Category 14 has no place on the panel: it is not shown.
    categoryButtons[14]->setVisible (false);

    // Only the first two list columns get a width here.
    std::vector<int> widths { 50, 180, 0, 0 };
    list->setColumnWidths (widths);
    list->setDefaultGeometry();
    list->setDefaultColours();
    list->setVisible (true);
    list->setGridBounds (listHome.getY(), listHome.getWidth(), listHome.getHeight());
}

ProgPanel::~ProgPanel() = default;

StsBut& ProgPanel::makeButton (std::unique_ptr<StsBut>& slot, const juce::String& caption, int id, float fontHeight,
                               int x, int y, int w, int h)
{
    slot = std::make_unique<StsBut> (caption, id, false, fontHeight, bodyHeight);
    // The home position is kept so placeChildren can move the button again from its original place
    // rather than from wherever it is now.
    slot->homeX = x;
    slot->homeY = y;
    slot->setButtonBounds (x, y, w, h);
    addAndMakeVisible (*slot);
    return *slot;
}

void ProgPanel::openPanel (int channel, int width, int height)
{
    panelChannel = channel;
    shown = true;
    // Brings the panel to the front among its siblings without taking keyboard focus.
    toFront (false);
    if (session != nullptr)
        session->recordPage (pageCode);

    // The content origin is always reset to 0, 0 here, so every button lands at its home position.
    contentX = 0;
    contentY = 0;
    contentWidth = width;
    contentHeight = contentHeightOpen;
    placeChildren();

    setVisible (true);
    setBounds (0, 0, width, height);
    repaint();
}

void ProgPanel::placeChildren()
{
    list->moveByOffset (contentX + 30, contentY + 26);
    // listBounds is read after the move, so getListBounds reports where the list now is.
    listBounds = list->getBounds();

    // Only x follows the content origin; each button keeps its home y, whatever contentY is.
    auto place = [this] (StsBut& b) { b.setButtonBounds (b.homeX + contentX, b.homeY, b.boundsWidth, b.boundsHeight); };
    for (auto& b : bankButtons)
        place (*b);
    for (auto& b : keypadButtons)
        place (*b);
    for (auto& b : categoryButtons)
        place (*b);
}

void ProgPanel::resized()
{
    // The grid is restored to its home size on every resize, whatever the panel's new size is.
    list->setGridBounds (listHome.getY(), listHome.getWidth(), listHome.getHeight());
}

void ProgPanel::applyFilter (int filter, int argument)
{
    listFilter = filter;
    listFilterArgument = argument;
    list->loadIds (filter, argument);
    lightFilterButton();
}

void ProgPanel::lightFilterButton()
{
    int bank = -1, category = -1;
    // Only a bank argument of 0 or 1 names a bank button; ALL is button 2.
    if (listFilter == filterBank && (listFilterArgument == 0 || listFilterArgument == 1))
        bank = listFilterArgument;
    else if (listFilter == filterAll)
        bank = 2;
    else if (listFilter == filterCategory && listFilterArgument >= 0 && listFilterArgument < numCategories)
        category = listFilterArgument;

    // Every button is set or cleared, so a button lit earlier goes dark: filtering by category 5
    // lights category button 5 and clears all three bank buttons.
    for (int i = 0; i < bankCount; ++i)
        bankButtons[(size_t) i]->setSelected (i == bank);
    for (int i = 0; i < numCategories; ++i)
        categoryButtons[(size_t) i]->setSelected (i == category);
    // The lit indices keep their last value when the filter names no button of that group.
    if (bank >= 0)
        litBankButton = bank;
    if (category >= 0)
        litCategoryButton = category;
}

StsBut* ProgPanel::findKeypadButton (int id) const
{
    for (auto& b : keypadButtons)
        if (b->getButtonId() == id)
            return b.get();
    return nullptr;
}

namespace
{
    // Compares by address, so only the button objects this panel owns match.
    template <typename Array>
    int indexIn (const Array& buttons, const StsBut* b) noexcept
    {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].get() == b)
                return (int) i;
        return -1;
    }
}

int ProgPanel::bankIndexOf (const StsBut* b) const noexcept     { return indexIn (bankButtons, b); }
int ProgPanel::categoryIndexOf (const StsBut* b) const noexcept { return indexIn (categoryButtons, b); }
int ProgPanel::keypadIndexOf (const StsBut* b) const noexcept   { return indexIn (keypadButtons, b); }

void ProgPanel::paint (juce::Graphics& g)
{
    if (! shown)
        return;

    g.fillAll (juce::Colour (fillColour));
    for (auto& b : keypadButtons)
        b->drawShadow (g, 0, 0, 2.0f, 3.0f);
    for (auto& b : bankButtons)
        b->drawShadow (g, 0, 0, 2.0f, 3.0f);

    const auto& user = *bankButtons[1];
    const auto& all = *bankButtons[2];
    // The BANK plate sits 20 pixels above ALL, the topmost bank button at y 220, and starts 12
    // pixels left of the column.
    StsResor::drawTextPlate (g, user.getX() - 12, all.getY() - 20, 98, 0, "BANK");
    const auto& first = *categoryButtons[1];
    // The CATEGORY plate is placed the same way from category 1, the top-left button of the grid.
    StsResor::drawTextPlate (g, first.getX() - 12, first.getY() - 20, 416, 0, "CATEGORY");
}
