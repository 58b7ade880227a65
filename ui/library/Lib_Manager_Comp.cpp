/*
 * Hosts the library manager's content: the header, tab and DONE buttons, a test-note strip, one of
 * the two tabs at a time, and moving the window by dragging the header strip. Tab buttons lead to
 * showPresetBankTab and showLibraryTab, while DONE and the close mark lead to askToClose. That
 * call saves or hands over the library through notices, then broadcasts a change for the opener.
 * The window is held by a SafePointer, so dragging does nothing once the window is gone.
 */
#include "ui/library/Lib_Manager_Comp.h"

#include "store/DataFolder.h"
#include "link/roles/ArrangementSlots.h"
#include "link/roles/NotePlayer.h"
#include "ui/frame/EditorHost.h"
#include "ui/library/LibClass.h"
#include "ui/library/Plugin_Bank.h"

Lib_Manager_Comp::Lib_Manager_Comp (EditorHost& h)
    : host (h)
{
    for (auto* b : { &doneButton, &presetBankButton, &libraryButton })
    {
        b->setSize (100, 34);
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    closeMark.addListener (this);
    addAndMakeVisible (closeMark);

    testNotes = std::make_unique<KeyPlayClass> (host.getNotePlayer());
    testNotes->backgroundColour = juce::Colour (0x000a0a0a);
    testNotes->textColour = juce::Colour (0xffffffff);
    testNotes->setBounds (100, 4, 200, 20);
    addAndMakeVisible (*testNotes);
    testNotes->toBack();   // under the tab buttons where they meet

    setSize (500, 620);
    presetBankButton.press();
}

Lib_Manager_Comp::~Lib_Manager_Comp()
{
    // The library tab writes its library as it goes, before anything it uses is gone.
    libraryTab.reset();
    // Both resets run in the destructor body, before any member is destroyed, so while each tab
    // goes, notices, the buttons and testNotes are still in place.
    presetBankTab.reset();
}

juce::File Lib_Manager_Comp::getLibraryFile() const
{
    return host.getArrangements().getLibraryFile();
}

void Lib_Manager_Comp::setWindow (juce::DocumentWindow* w)
{
    window = w;
    // No title bar: the header line is the drag strip.
    if (w != nullptr)
        w->setTitleBarHeight (0);
}

LibBut& Lib_Manager_Comp::getButton (int id)
{
    // Any id other than doneId or libraryId gives the preset bank button.
    return id == doneId ? doneButton : id == libraryId ? libraryButton : presetBankButton;
}

void Lib_Manager_Comp::showPresetBankTab()
{
    // A library that could not be saved stays on show, with the user told.
    if (libraryTab != nullptr && ! libraryTab->saveLibrary())
        return;
    // Reached only when there was no library tab or its save succeeded; the tab is deleted, so a
    // later LIBRARY click builds it from the file again.
    libraryTab.reset();
    if (presetBankTab == nullptr)
    {
        presetBankTab = std::make_unique<Plugin_Bank> (host, getLibraryFile());
        addAndMakeVisible (*presetBankTab);
    }
    tabTitle = "PRESET BANK";
    repaint();
    resized();
}

void Lib_Manager_Comp::showLibraryTab()
{
    // The preset bank tab is dropped with no save step; a library tab that is already open is kept
    // rather than rebuilt.
    presetBankTab.reset();
    if (libraryTab == nullptr)
    {
        libraryTab = std::make_unique<LibClass> (host, getLibraryFile());
        addAndMakeVisible (*libraryTab);
    }
    tabTitle = "LIBRARY";
    repaint();
    resized();
}

void Lib_Manager_Comp::askToClose()
{
    // A library that could not be saved does not hold the window: its entries are kept by the
    // instance, with the user told, and saved when a window next closes.
    if (notices != nullptr)
    {
        if (libraryTab != nullptr)
            libraryTab->saveOrKeep (*notices);
        else
            LibClass::saveKeptEntries (host, *notices);
    }
    // The close code is set before the change message, so a listener that reads it sees 1113.
    closeCode = closeCode1113;
    sendChangeMessage();
}

void Lib_Manager_Comp::libButClicked (LibBut*, int id)
{
    switch (id)
    {
        case doneId:        askToClose(); break;
        case libraryId:     showLibraryTab(); break;
        case presetBankId:  showPresetBankTab(); break;
        default:            break;
    }
}

void Lib_Manager_Comp::winToolClicked (int zone)
{
    if (zone == WinMovCan::closeZone)
        askToClose();
}

void Lib_Manager_Comp::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (juce::Colour (0xff373535));
    g.setColour (juce::Colour (0xff0a0a0a));
    g.fillRect (0, 4, w, 20);
    g.setColour (juce::Colour (0xffede9e9));
    g.setFont (juce::Font (15.0f));
    g.drawText (getHeaderText(), 0, 4, w, 20, juce::Justification::centred, true);
}

void Lib_Manager_Comp::resized()
{
    const int w = getWidth(), h = getHeight();
    closeMark.setBounds (w - 32, 6, 18, 22);
    // At the default 500 x 620 size a tab gets (0, 50, 500, 528), which leaves DONE at y 580 below
    // it.
    for (juce::Component* tab : { (juce::Component*) presetBankTab.get(), (juce::Component*) libraryTab.get() })
        if (tab != nullptr)
            tab->setBounds (0, 50, w, h - 92);
    presetBankButton.setBounds (20, 22, 100, 34);
    libraryButton.setBounds (130, 22, 100, 34);
    doneButton.setBounds (w - 120, h - 40, 100, 34);
}

void Lib_Manager_Comp::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (e.y < dragStripHeight ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

void Lib_Manager_Comp::mouseDown (const juce::MouseEvent& e)
{
    // Only a press inside the top 20 pixels starts a drag; dragStart is in this component's
    // coordinates.
    dragging = e.y < dragStripHeight;
    dragStart = e.getPosition();
}

void Lib_Manager_Comp::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || window == nullptr)
        return;
    // The component moves with its window, so the grab point stays under the mouse: grabbed at
    // (50, 10) and dragged to (60, 12), the window moves by (10, 2) and the mouse is back at (50,
    // 10) locally, so offsets never add up across events.
    const auto offset = e.getPosition() - dragStart;
    window->setTopLeftPosition (window->getPosition() + offset);
}

void Lib_Manager_Comp::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}
