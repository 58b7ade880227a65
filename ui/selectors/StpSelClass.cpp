/*
 * Builds the MULTI page's children from two placement tables, fills its list from the multi bank
 * and relays the list's events to the page's listeners. The keys and filter buttons are made in
 * table order and kept in vectors in that same order, so placeChildren and the header's getters
 * can index the tables and the vectors alike. Clicks reach stsbutClicked, which tells a filter
 * button from a key by pointer: filters reload the list with a mode and an argument, and keys go
 * on to keypadClicked. showMulti updates the display and zone rows and marks the multi in the
 * list, and that mark is put back after every filter reload.
 */
#include "ui/selectors/StpSelClass.h"

#include "link/roles/ObjectChoice.h"
#include "model/ObjMultiClass.h"
#include "model/ObjSetupBankClass.h"
#include "ui/frame/EditorHost.h"
#include "ui/frame/EditorSkin.h"
#include "ui/frame/LCD_Comp.h"
#include "ui/frame/StpSelListener.h"
#include "ui/frame/StsBut.h"
#include "ui/frame/StsGrid.h"
#include "ui/pages/ZonesArray.h"

namespace
{
    // A button's caption, the identifier stsbutClicked later receives for it, its top-left corner
    // in page coordinates and its caption font height.
    struct Placement { const char* caption; int id, x, y; float fontHeight; };

    // The keypad, in the order the page keeps its keys.
    const Placement keypad[] = {
        { "1", 1, 779, 17, 12.0f }, { "2", 2, 839, 17, 12.0f }, { "3", 3, 899, 17, 12.0f },
        { "4", 4, 779, 53, 12.0f }, { "5", 5, 839, 53, 12.0f }, { "6", 6, 899, 53, 12.0f },
        { "7", 7, 779, 89, 12.0f }, { "8", 8, 839, 89, 12.0f }, { "9", 9, 899, 89, 12.0f },
        { "Clear", StpSelClass::keyClear, 779, 125, 12.0f }, { "0", 0, 839, 125, 12.0f },
        { "Enter", StpSelClass::keyEnter, 899, 125, 12.0f },
        { "+", StpSelClass::keyPlus, 709, 125, 15.0f }, { "-", StpSelClass::keyMinus, 653, 125, 15.0f },
    };
    // Row order here is the index that highlightedListButton and getListButton use, so FACTORY is
    // index 0, the button highlightedListButton names before any click.
    const Placement listKeys[] = {
        { "FACTORY", StpSelClass::listFactory, 280, 50, 11.0f },
        { "USER", StpSelClass::listUser, 280, 90, 11.0f },
        { "ALL", StpSelClass::listAll, 280, 10, 11.0f },
    };
    // Every key shares one size and every filter button another; only the table positions differ
    // between them.
    constexpr int keyWidth = 48, keyHeight = 34, listKeyWidth = 60, listKeyHeight = 34, bodyHeight = 20;
    const juce::Rectangle<int> zoneRowsBounds { 290, 174, 670, 460 };
}

StpSelClass::StpSelClass (EditorHost& h) : host (h)
{
    setOpaque (true);

    for (const auto& k : keypad)
    {
        // Each button reports to this page, and the table id given here is what stsbutClicked is
        // passed.
        auto b = std::make_unique<StsBut> (k.caption, k.id, false, k.fontHeight, bodyHeight);
        addAndMakeVisible (*b);
        b->addListener (this);
        keypadButtons.push_back (std::move (b));
    }
    for (const auto& k : listKeys)
    {
        auto b = std::make_unique<StsBut> (k.caption, k.id, false, k.fontHeight, bodyHeight);
        addAndMakeVisible (*b);
        b->addListener (this);
        listButtons.push_back (std::move (b));
    }

    display = std::make_unique<LCD_Comp> (LCD_Comp::multiDisplay, displayBoxWidth, displayBoxHeight);
    // Added hidden; the display and the zone rows are made visible further down, once the display
    // holds an empty multi and the rows are filled.
    addChildComponent (*display);
    zoneRows = std::make_unique<ZonesArray> (&host.getObjects());
    addChildComponent (*zoneRows);

    // The list reads the multi bank's store and starts in context 0 until loadList gives it a
    // channel.
    objectList = std::make_unique<StsGrid> (&host.getObjects().getMultiBank().store);
    std::vector<int> widths { 40, 160, 0, 0 };
    objectList->setColumnWidths (widths);
    objectList->listWidth = 210;
    objectList->setDefaultGeometry();
    objectList->setDefaultColours();
    objectList->setGridBounds (0, 240, 544);
    objectList->setTypeAndContext (objectTypeCode, 0);
    // The page hears the list's changes and forwards them in changeListenerCallback.
    objectList->addChangeListener (this);
    addAndMakeVisible (*objectList);

    // Multi 0 with empty names, the same 0 that shownMulti takes to mean no multi.
    display->showObject (0, 0, 0, "", "", "", "");
    display->setPositionAndScale (0, 0, 1.0f);
    display->setVisible (true);

    zoneRows->setBounds (zoneRowsBounds);
    zoneRows->setVisible (true);
    zoneRows->refreshRows();

    placeChildren();
}

StpSelClass::~StpSelClass()
{
    // Listening stops before the list goes, so no change message can reach a page that is being
    // torn down.
    objectList->removeChangeListener (this);
    keypadButtons.clear();
    listButtons.clear();
    zoneRows.reset();
    display.reset();
    objectList.reset();
}

void StpSelClass::placeChildren()
{
    // The corner reached after the move is kept, because paint draws the display's drop shadow
    // there.
    display->moveBy (350, 16);
    displayPosition = display->getPosition();
    objectList->moveByOffset (24, 24);
    // Read after the move, so the frame paint draws around the list matches where the list really
    // is.
    listFrameArea = objectList->getBounds();
    // Index i pairs each button with the table row it was built from, which holds because the
    // constructor pushed them in table order.
    for (size_t i = 0; i < listButtons.size(); ++i)
        listButtons[i]->setButtonBounds (listKeys[i].x, listKeys[i].y, listKeyWidth, listKeyHeight);
    for (size_t i = 0; i < keypadButtons.size(); ++i)
        keypadButtons[i]->setButtonBounds (keypad[i].x, keypad[i].y, keyWidth, keyHeight);
    zoneRows->setBounds (zoneRowsBounds);
}

void StpSelClass::loadList (int channel)
{
    // Every opening lists the whole bank, with nothing chosen yet; the lit filter button stays.
    objectList->setTypeAndContext (objectTypeCode, channel);
    // Mode 4 with argument 0 is also what the ALL button sets.
    listMode = 4;
    listModeArgument = 0;
    objectList->loadIds (listMode, listModeArgument);
}

void StpSelClass::showPage (juce::Rectangle<int> area)
{
    // Set first, because paint draws nothing while this is false.
    pageVisible = true;
    // To the front of the pages only: an always-on-top page would cover the set-up overlay and
    // anything else the frame brings to the front over it.
    toFront (false);
    placeChildren();
    setVisible (true);
    setBounds (area);
    repaint();
}

void StpSelClass::showMulti (int multiNumber)
{
    const auto& objects = host.getObjects();
    const auto& store = objects.getMultiBank().store;
    // The display gets the multi number, byte 26 of that multi's record twice and the multi's
    // name.
    display->showObject (multiNumber, store.readByte (multiNumber, 26), store.readByte (multiNumber, 26),
                         store.getObjectName (multiNumber), "", "", "");
    // The zone rows follow the objects' current multi rather than multiNumber, so both agree when
    // the caller has made multiNumber current first.
    zoneRows->loadZones (objects.getCurrentMulti());
    // The list marks the multi shown, whoever made it current, so that "+" and "-" step from there.
    shownMulti = multiNumber;
    objectList->showSelectedId (multiNumber);
}

void StpSelClass::paint (juce::Graphics& g)
{
    // A page not yet shown paints nothing, not even its background.
    if (! pageVisible)
        return;
    g.fillAll (juce::Colour (0xff131313));
    auto& skin = host.getSkin().feelAndLook;
    skin.drawFrame (g, listFrameArea.getX(), listFrameArea.getY(), listFrameArea.getWidth(), listFrameArea.getHeight());
    FeelAndLook::drawDropShadow (g, displayPosition.x, displayPosition.y, displayBoxWidth, displayBoxHeight,
                                 display->getWidth(), display->getHeight());
    for (auto& b : listButtons)
        b->drawShadow (g, 0, 0, 2.0f, 3.0f);
    for (auto& b : keypadButtons)
        b->drawShadow (g, 0, 0, 2.0f, 3.0f);
}

void StpSelClass::stsbutClicked (StsBut* button, int id)
{
    // Pointers decide the kind of button, since identifiers overlap between the tables: the "0"
    // key and FACTORY both have id 0.
    for (size_t i = 0; i < listButtons.size(); ++i)
    {
        if (listButtons[i].get() != button)
            continue;
        // When the clicked button is the lit one, it is unlit here and lit again just below.
        auto& previous = *listButtons[(size_t) highlightedListButton];
        if (previous.isSelected())
        {
            previous.setSelected (false);
            previous.repaint();
        }
        highlightedListButton = (int) i;
        button->setSelected (true);
        button->repaint();
        // FACTORY (0) and USER (1) give mode 1 with their id as argument, so USER sets mode 1,
        // argument 1; ALL (200) gives mode 4, argument 0.
        if (id <= 99)
        {
            listMode = 1;
            listModeArgument = id;
        }
        else if (id == listAll)
        {
            listMode = 4;
            listModeArgument = 0;
        }
        objectList->loadIds (listMode, listModeArgument);
        // The multi on display is marked again after the reload so that "+" and "-" still step
        // from it.
        objectList->showSelectedId (shownMulti);
        return;
    }
    for (auto& k : keypadButtons)
        if (k.get() == button)
        {
            keypadClicked (id);
            return;
        }
}

void StpSelClass::keypadClicked (int id)
{
    // Read before the switch, though only Enter uses it.
    const int typed = display->getTypedNumber();
    switch (id)
    {
        case keyEnter:
            // Enter widens the list to the whole bank so the typed number is found whatever filter
            // was on; the lit filter button is left as it was.
            listMode = 4;
            listModeArgument = 0;
            objectList->loadIds (4, 0);
            objectList->selectId (typed, true);
            return;
        case keyClear:
            display->clearTypedNumber();
            return;
        // "+" and "-" step the list's selection by one from the marked multi.
        case keyMinus: objectList->moveSelection (-1); return;
        case keyPlus:  objectList->moveSelection (1); return;
        // The digit keys, ids 0 to 9, fall through to be typed.
        default: break;
    }
    // Typing selects nothing.
    display->typeDigit (id);
}

void StpSelClass::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the list's own broadcasts are handled.
    if (source != objectList.get())
        return;
    // All queued events are handed over at once, so list changes that share one change message are
    // still each forwarded, in order.
    const auto events = objectList->takeEvents();
    for (auto e : events)
        listeners.callNewestFirst ([e] (StpSelListener* l) { l->stpSelChanged (e); });
}
