/*
 * Supplies the shared frame of a library tab: the list, a column of buttons on the right, the
 * preview and files children, and a reused question overlay. A derived tab calls configureList
 * with its own list and addButtons with their places. resized then lays them out and calls the
 * derived refreshList, and each change message from the list leads to refreshList and
 * updatePreview.
 */
#include "ui/library/LibraryTab.h"

#include "link/roles/ObjectChoice.h"
#include "model/ObjProgramBankClass.h"
#include "ui/frame/EditorHost.h"
#include "ui/library/ArrangementListView.h"

LibraryTab::LibraryTab (EditorHost& h, const juce::File& path)
    : host (h), libraryPath (path)
{
    // Added hidden, since addChildComponent does not make them visible.
    addChildComponent (preview);
    addChildComponent (files);
}

// The list is the derived tab's member and goes before this: its pending messages go with it.
LibraryTab::~LibraryTab() = default;

void LibraryTab::configureList (ArrangementListView& l)
{
    listView = &l;
    addAndMakeVisible (l);
    l.addChangeListener (this);
    // Row height 34 is what resized divides by to fit the list to whole rows.
    l.setRowHeight (34);
    l.setFontHeights (14.0f, 15.0f);
    l.setBackgroundColour (juce::Colour (0xff373535));
}

void LibraryTab::addButtons (std::initializer_list<ButtonPlace> places)
{
    for (const auto& s : places)
    {
        auto b = std::make_unique<LibBut> (s.label, s.id, 12.0f);
        b->setSize (100, 34);
        b->addListener (this);
        addAndMakeVisible (*b);
        buttons.push_back (std::move (b));
        // A negative y counts from the bottom: -40 in a 528-high tab puts the button at 488.
        buttonY.push_back (s.y);
    }
}

LibBut* LibraryTab::getButton (int id) noexcept
{
    for (auto& b : buttons)
        if (b->getId() == id)
            return b.get();
    return nullptr;
}

void LibraryTab::setButtonShown (int id, bool shown)
{
    if (auto* b = getButton (id); b != nullptr && b->isVisible() != shown)
        b->setVisible (shown);
}

void LibraryTab::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff373535));
    g.setColour (juce::Colour (0xff0a0a0a));
    g.fillRect (0, 4, getWidth(), 2);
}

void LibraryTab::resized()
{
    const int w = getWidth(), h = getHeight();
    if (listView != nullptr)
    {
        // Whole rows only: a 528-high tab gives (528 - 20) / 34 = 14 rows, a 476-pixel list; jmax
        // keeps a tab under 20 pixels from a negative count.
        const int rows = juce::jmax (0, (h - 20) / 34);
        listView->setBounds (20, 10, 334, rows * 34);
        listView->setRowAreaWidth (302);
    }
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds (w - 120, buttonY[i] >= 0 ? buttonY[i] : h + buttonY[i], 100, 34);
    if (overlay != nullptr && overlay->isVisible())
        overlay->setBounds (getLocalBounds());
    // Lets the derived tab fill its rows for the new size after each layout.
    refreshList();
}

void LibraryTab::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == listView)
    {
        refreshList();
        updatePreview();
    }
}

void LibraryTab::placePreview (int width)
{
    // Needs configureList first, because it reads the list's position.
    preview.setBounds (listView->getRight() + 10, listView->getY(), width, 520);
}

LibPreview::ProgramLookup LibraryTab::programLookup()
{
    // The lambda holds a reference to the host's objects and asks for the program bank on each
    // call, so it follows bank changes and must not outlive the host; categories keep only their
    // low 8 bits.
    return [&objects = host.getObjects()] (int id)
    {
        const auto& programs = objects.getProgramBank();
        return LibPreview::ProgramInfo { programs.getProgramName (id), programs.getCategory (id) & 0xff,
                                         programs.getSubCategory (id) & 0xff };
    };
}

void LibraryTab::showConfirmDialog (const juce::String& message, const juce::String& cancelLabel,
                                    const juce::String& okLabel, const juce::String& noLabel, int resultId)
{
    showOverlay (false).setup (message, {}, cancelLabel, okLabel, noLabel, resultId);
}

void LibraryTab::showNameDialog (const juce::String& message, const juce::String& text, const juce::String& cancelLabel,
                                 const juce::String& okLabel, int resultId)
{
    showOverlay (true).setup (message, text, cancelLabel, okLabel, {}, resultId);
    // Focus is only taken while the overlay is actually on screen.
    if (overlay->isShowing())
        overlay->getTextField().grabKeyboardFocus();
}

TextInputCont& LibraryTab::showOverlay (bool withTextField)
{
    // Built on the first question, then reused; it covers the whole tab until answered.
    if (overlay == nullptr)
    {
        overlay = std::make_unique<TextInputCont>();
        addChildComponent (*overlay);
    }
    overlay->addListener (this);
    overlay->setBounds (getLocalBounds());
    overlay->setVisible (true);
    // Raised above the list and buttons without taking the focus.
    overlay->toFront (false);
    overlay->getTextField().setVisible (withTextField);
    return *overlay;
}

void LibraryTab::hideOverlay()
{
    if (overlay == nullptr)
        return;
    overlay->setVisible (false);
    // Moved off the tab as well as hidden; resized leaves a hidden overlay where it is.
    overlay->setBounds (-100, -100, 50, 50);
}
