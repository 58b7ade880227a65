/*
 * The program page of one channel: it builds the browser panel, the display, a pool of controls
 * and a hover label once, and binds a prefix of the pool per program. Program requests from
 * loadList, setSelection and program-select parameters all go through scheduleProgramChange, whose
 * timer calls selectProgramSlot to fill the display and build the organ or effect-send panel.
 * Control edits arrive as packed events and go to the host; display clicks open or close the
 * browser, whose list events are passed on to the listeners. The picture under the controls is
 * composed into composedImage only when panelCode differs from drawnPanelCode.
 */
#include "ui/selectors/PrgSelClass.h"

#include "link/roles/EditorSession.h"
#include "link/roles/ObjectChoice.h"
#include "link/roles/ParameterView.h"
#include "model/MidiChannel.h"
#include "model/ObjProgramBankClass.h"
#include "model/ObjectCategories.h"
#include "model/ParameterDescriptor.h"
#include "model/ProgramImage.h"
#include "ui/frame/EditorHost.h"
#include "ui/frame/LCD_Comp.h"
#include "ui/frame/PageEvent.h"
#include "ui/frame/StsBut.h"
#include "ui/frame/StsCont.h"
#include "ui/frame/StsGrid.h"
#include "ui/frame/StsLabel.h"
#include "ui/pages/ProgPanel.h"

#include <cmath>

namespace
{
    // While closed, the browser panel sits off-screen at this rectangle, and closeProgramPanel
    // moves it back here.
    const juce::Rectangle<int> panelParking { -2000, -100, 50, 50 };
    // The display's three places: where the constructor puts it, home while the browser is closed,
    // and over the browser while it is open.
    const juce::Point<int> lcdFirstPosition { 50, 34 }, lcdHome { 10, 10 }, lcdOverPanel { 360, 22 };
    constexpr int lcdWidth = 280, lcdHeight = 150;
}

PrgSelClass::PrgSelClass (EditorHost& editorHost) : host (editorHost)
{
    setOpaque (true);
    panelCode = 0;
    timerArmed = panelOpen = false;

    // The browser reads programs from the bank's store and uses the session; it starts hidden and
    // parked until openProgramPanel sizes it.
    programPanel = std::make_unique<ProgPanel> (&host.getObjects().getProgramBank().store, &host.getSession());
    addChildComponent (*programPanel);
    programPanel->setVisible (false);
    programPanel->setBounds (panelParking);
    // Bank, category, close and keypad buttons all report to stsbutClicked, which tells them apart
    // by index lookups on the panel.
    for (int i = 0; i < ProgPanel::bankCount; ++i)
        programPanel->getBankButton (i).addListener (this);
    for (int i = 0; i < ProgPanel::numCategories; ++i)
        programPanel->getCategoryButton (i).addListener (this);
    programPanel->getCloseButton().addListener (this);
    for (int i = 0; i < ProgPanel::numKeypadButtons; ++i)
        programPanel->getKeypadButton (i).addListener (this);
    // The list and the display report to changeListenerCallback; the destructor removes both
    // registrations.
    programPanel->getList().addChangeListener (this);

    lcd = std::make_unique<LCD_Comp> ((int) LCD_Comp::programDisplay, lcdWidth, lcdHeight);
    addChildComponent (*lcd);
    lcd->setPositionAndScale (lcdFirstPosition.x, lcdFirstPosition.y, 1.0f);
    lcd->repaint();
    lcd->setVisible (true);
    lcd->addChangeListener (this);

    // All controlCount controls exist from the start and stay hidden child components; a panel
    // build binds and shows only a prefix of them, counted by boundControlCount.
    for (size_t i = 0; i < controls.size(); ++i)
    {
        controls[i] = std::make_unique<StsCont> (&host);
        addChildComponent (*controls[i]);
        controls[i]->addListener (this);
        // The channel controls, the first seven of both panels, do not name themselves on hover.
        controls[i]->hoverReports = i >= (size_t) channelControlCount;
    }

    parameterLabel = std::make_unique<StsLabel>();
    parameterLabel->setFontSpec ({}, "Arial", 12.0f, juce::Colour (0xffe6c86c));
    parameterLabel->setBounds (50, 176, 200, 14);
    addAndMakeVisible (*parameterLabel);
}

PrgSelClass::~PrgSelClass()
{
    // The timer is stopped first, so no pending refresh reaches selectProgramSlot while the page
    // is being destroyed.
    stopTimer();
    programPanel->getList().removeChangeListener (this);
    lcd->removeChangeListener (this);
}

const ParameterView& PrgSelClass::parameters() const noexcept
{
    return host.getParameters();
}

//======================================================================================================
void PrgSelClass::loadList (int channel, int program)
{
    auto& list = programPanel->getList();
    // The list shows programs for this channel with no filter, so a program from any bank or
    // category can be marked.
    list.setTypeAndContext (listKindPrograms, channel);
    programPanel->applyFilter (ProgPanel::filterAll, 0);
    list.selectId (program, false);
    // A program the bank does not hold selects no row, and so brings no refresh through the frame;
    // the page must still show this channel's program, not the last channel's.
    scheduleProgramChange (channel, program);
}

void PrgSelClass::showPage (int channel, juce::Rectangle<int> area)
{
    // pageChannel is what selectProgramSlot and updateParameter compare against, so it must be set
    // before any refresh for this channel fires.
    pageChannel = channel;
    pageVisible = true;
    toFront (false);
    setVisible (true);
    host.getSession().recordPage (pageCode);

    pageWidth = area.getWidth();
    pageHeight = area.getHeight();
    setBounds (area);

    // An open browser is reopened at the new page size, and the display is raised again so it
    // stays above it.
    if (panelOpen)
    {
        programPanel->openPanel (pageChannel, pageWidth, pageHeight);
        lcd->toFront (false);
    }
}

void PrgSelClass::selectProgramSlot (int channel, int program)
{
    // A refresh for a channel the page no longer shows is dropped; this also covers a timer armed
    // before the channel changed.
    if (channel != pageChannel)
        return;

    // Name and category by the model's rules, as the mixer and the lists show them.
    const auto& bank = host.getObjects().getProgramBank();
    const int category = bank.getCategory (program);
    const int subCategory = bank.getSubCategory (program);
    const juce::String name = bank.getProgramName (program);
    // The engine mark lies beyond the short images some banks hold; it is read only inside the image.
    const bool organ = bank.store.getObjectSize (program) > ProgramImage::organMarkerOffset && bank.isOrganProgram (program);
    // A program the banks do not hold has no engine to name, as it has no name.
    const juce::String engine = ! bank.hasObject (program) ? juce::String() : organ ? "QD7" : "IRBE";

    lcd->showObject (program, category, subCategory, name, ObjectCategories::getProgramCategoryName (category),
                     "Ch. " + juce::String (MidiChannel::toMidiChannel (channel)), engine);
    pageProgram = program;
    // The browser's list marks the program the channel plays, whoever chose it, so that its
    // previous/next keys step from there.
    programPanel->getList().showSelectedId (program);

    // Organ programs use the code 99; every other program uses its category number, so moving
    // between two categories still changes panelCode and redraws the picture.
    if (organ)
    {
        panelCode = organPanelCode;
        buildOrganPanel();
    }
    else
    {
        panelCode = category;
        buildFxSendPanel();
    }

    // Values are filled in after the build, because binding gives the controls their parameters
    // and ranges but not their current values.
    showControlValues();
    // While the browser is open the display stays over it; otherwise it goes back to its home
    // position.
    if (! panelOpen)
        restoreLcdPosition();
    repaint();
}

void PrgSelClass::showControlValues()
{
    const auto& c = parameters();
    // Each bound control reads its own parameter's value and value text from the view; unbound
    // controls are skipped.
    for (int i = 0; i < boundControlCount; ++i)
    {
        auto& control = *controls[(size_t) i];
        const int q = control.parameterIndex;
        const int v = c.getParameterValue (q);
        control.setValue (v, c.getParameterValueText (q, v));
    }
}

void PrgSelClass::scheduleProgramChange (int channel, int program)
{
    // A new request replaces the pending channel and program. For example, requests at 0, 20 and
    // 40 ms set the deadline to 90 ms, and only the last program is shown.
    pendingChannel = channel;
    pendingProgram = program;
    // refreshDue is an absolute time on the high-resolution millisecond counter; timerCallback
    // checks it against the clock rather than trusting the timer alone.
    refreshDue = clock() + refreshDelayMs;
    if (isTimerRunning())
        stopTimer();
    startTimer (refreshDelayMs);
    timerArmed = true;
}

void PrgSelClass::timerCallback()
{
    // A timer restarted while the message thread was busy can come early; the refresh waits for
    // the full period after the last change.
    if (const double left = refreshDue - clock(); left >= 1.0)
    {
        // For example, with the deadline at 1050 ms and the callback at 1030 ms, 20 ms are left
        // and the timer restarts for 20 ms. Less than 1 ms left counts as due.
        startTimer (juce::jmax (1, (int) std::ceil (left)));
        return;
    }
    stopTimer();
    timerArmed = false;
    selectProgramSlot (pendingChannel, pendingProgram);
}

void PrgSelClass::updateParameter (int index, int value)
{
    const auto& c = parameters();
    // Only parameters of the page's channel change what is shown.
    if (c.getParameterChannel (index) != pageChannel)
        return;

    // A program change is not applied at once but folded into the 50 ms refresh, which rebuilds
    // the whole panel.
    if (c.getParameterSendKind (index) == ParameterSendKind::programSelect)
        scheduleProgramChange (pageChannel, value);

    // Every bound control holding this parameter is updated, not just the first one found.
    for (int i = 0; i < boundControlCount; ++i)
    {
        auto& control = *controls[(size_t) i];
        if (control.parameterIndex == index)
            control.setValue (value, c.getParameterValueText (index, value));
    }
}

//======================================================================================================
void PrgSelClass::stsContChanged (StsCont*, int64_t event)
{
    applyParameterEvent (event);
}

void PrgSelClass::applyParameterEvent (int64_t e)
{
    // The event packs parameter, channel, kind and value; the source control is not needed.
    const int q = PageEvent::argumentOf (e);
    const int channel = PageEvent::channelOf (e);
    const int kind = PageEvent::kindOf (e);
    const int value = PageEvent::valueOf (e);

    const auto& c = parameters();
    // The three effect-chain slots only show their chains (controllers 0, 3 and 6 share the numbers).
    const int inGroup = c.getParameterIndexInGroup (q);
    if (! c.hasParameter (q) || inGroup == 0 || inGroup == 3 || inGroup == 6)
        return;

    switch (kind)
    {
        // Edits on the page's channel are echoed at once through updateParameter, so a
        // program-select edit also schedules a refresh. The host receives every edit, whatever its
        // channel.
        case StsCont::dragged:
        case StsCont::toggled:
        case StsCont::stepped:
            if (channel == pageChannel)
                updateParameter (q, value);
            host.setParameterFromUi (q, value);
            break;
        // Hovering shows the parameter's short name under the display; leaving clears it.
        case StsCont::entered:
            parameterLabel->setText (c.getParameterShortName (q));
            break;
        case StsCont::left:
            parameterLabel->setText ({});
            break;
        default:
            break;
    }
}

void PrgSelClass::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &programPanel->getList())
    {
        forwardListEvents();
        return;
    }

    // Any display click code other than a release toggles the browser.
    if (source == lcd.get() && lcd->clickCode != LCD_Comp::clickReleased)
    {
        if (panelOpen)
            closeProgramPanel();
        else
            openProgramPanel();
    }
}

void PrgSelClass::forwardListEvents()
{
    // takeEvents drains the list's queued events. The SafePointer detects a listener that destroys
    // this page, and forwarding stops there instead of touching freed members.
    const auto events = programPanel->getList().takeEvents();
    juce::Component::SafePointer<PrgSelClass> self (this);
    for (auto e : events)
    {
        listeners.callNewestFirst ([e] (PrgSelListener* l) { l->prgSelChanged (e); },
                                   [&self] { return self != nullptr; });
        if (self == nullptr)
            return;
    }
}

void PrgSelClass::openProgramPanel()
{
    // The display moves over the panel and is raised after it opens, so it can still be clicked to
    // close the browser.
    panelOpen = true;
    lcd->setPosition (lcdOverPanel.x, lcdOverPanel.y);
    programPanel->openPanel (pageChannel, getWidth(), getHeight());
    lcd->toFront (false);
}

void PrgSelClass::closeProgramPanel()
{
    panelOpen = false;
    // paint skips the picture while panelOpen is true, so the repaint after clearing it is needed
    // to show the picture again.
    programPanel->shown = false;
    restoreLcdPosition();
    programPanel->setVisible (false);
    programPanel->setBounds (panelParking);
    repaint();
}

void PrgSelClass::restoreLcdPosition()
{
    lcd->setPosition (lcdHome.x, lcdHome.y);
}

//======================================================================================================
void PrgSelClass::stsbutClicked (StsBut* source, int buttonId)
{
    auto& panel = *programPanel;

    // Bank button 2 removes the filter; any other bank button filters by its bank. After any
    // filter change, the channel's program is marked again.
    if (const int bank = panel.bankIndexOf (source); bank >= 0)
    {
        if (bank == 2)
            panel.applyFilter (ProgPanel::filterAll, 0);
        else
            panel.applyFilter (ProgPanel::filterBank, bank);
        panel.getList().showSelectedId (pageProgram);
        return;
    }
    if (const int category = panel.categoryIndexOf (source); category >= 0)
    {
        panel.applyFilter (ProgPanel::filterCategory, category);
        panel.getList().showSelectedId (pageProgram);
        return;
    }
    if (source == &panel.getCloseButton())
    {
        closeProgramPanel();
        return;
    }
    // Keypad buttons are told apart by the id they report, not by their index.
    if (panel.keypadIndexOf (source) >= 0)
        keypadClicked (buttonId);
}

void PrgSelClass::keypadClicked (int id)
{
    auto& list = programPanel->getList();

    // Ids 0 to 9 are digits and build the number typed on the display.
    if (id >= 0 && id <= 9)
    {
        lcd->typeDigit (id);
        return;
    }

    switch (id)
    {
        case ProgPanel::idClear:
            lcd->clearTypedNumber();
            break;
        case ProgPanel::idEnter:
            // The filter is cleared first, so the typed program can be found in the full list.
            programPanel->applyFilter (ProgPanel::filterAll, 0);
            list.selectId (lcd->getTypedNumber(), true);
            break;
        case ProgPanel::idPrevious:
            list.moveSelection (-1);
            break;
        case ProgPanel::idNext:
            list.moveSelection (1);
            break;
        default:
            break;
    }
}

//======================================================================================================
void PrgSelClass::resized()
{
    // Setting drawnPanelCode to -1 forces showImagePanel to compose the picture again at the new
    // size, even if the panel code did not change.
    drawnPanelCode = -1;
    showImagePanel();
}

void PrgSelClass::showImagePanel()
{
    if (panelCode == drawnPanelCode)
        return;
    drawnPanelCode = panelCode;

    const int w = getWidth(), h = getHeight();
    // A zero-sized page yields no image and nothing is painted.
    composedImage = w > 0 && h > 0 ? juce::Image (juce::Image::RGB, w, h, false) : juce::Image();
    if (! composedImage.isValid())
        return;

    if (panelCode == organPanelCode)
        paintDrawbarPanel();
    else
        paintFxSendPanel();

    // The controls keep a copy of what lies under them; a new picture (after a resize, or one drawn
    // while the page was parked small) must reach them, or they show what they copied before.
    captureBoundBackgrounds();
}

void PrgSelClass::captureBoundBackgrounds()
{
    for (int i = 0; i < boundControlCount; ++i)
        controls[(size_t) i]->captureBackground (composedImage);
}

void PrgSelClass::paint (juce::Graphics& g)
{
    // Nothing is drawn while the page is hidden, while the browser covers it, before a picture
    // exists, or when the clip is empty.
    if (! pageVisible || panelOpen || ! composedImage.isValid() || g.getClipBounds().isEmpty())
        return;
    g.drawImageAt (composedImage, 0, 0);
}
