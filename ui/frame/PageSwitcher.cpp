#include "ui/frame/PageSwitcher.h"

#include "link/roles/NotePlayer.h"
#include "link/roles/ObjectChoice.h"
#include "link/roles/ParameterView.h"
#include "link/roles/EditorSession.h"
#include "model/ObjMultiClass.h"
#include "model/ParameterTable.h"
#include "ui/frame/AppBar.h"
#include "ui/frame/EditorHost.h"
#include "ui/frame/PageEvent.h"

#include <utility>

namespace
{
    const juce::Rectangle<int> mixerParking { -4000, 50, 50, 50 };
    const juce::Rectangle<int> controlsParking { -2000, -2000, 50, 50 };
    const juce::Rectangle<int> programParking { -3600, -3000, 50, 50 };
    const juce::Rectangle<int> multiParking { -3800, -3000, 50, 50 };
    const juce::Rectangle<int> tablePageParking { -4200, -3000, 50, 50 };

    // A typed factory as the table keeps it.
    template <typename Page>
    std::function<std::unique_ptr<EditorPages::Page> (EditorHost&)> asPageFactory (const std::function<std::unique_ptr<Page> (EditorHost&)>& make)
    {
        if (! make)
            return {};
        return [make] (EditorHost& host) { return std::unique_ptr<EditorPages::Page> (make (host)); };
    }
}

PageSwitcher::PageSwitcher (juce::Component& e, EditorHost& h, const EditorPages& p, Listeners l)
    : mixerShown (table[pageMixer].shown), controlsShown (table[pageControls].shown),
      programShown (table[pageProgram].shown), multiShown (table[pageMulti].shown),
      editor (e), host (h), pages (p), listeners (l),
      // Before PROGRAM or MULTI is pressed here, the editor's mode is the keyboard mode it finds.
      mode (h.getParameters().getPlayingMode())
{
    const auto standard = [this] (int code, auto make, juce::Rectangle<int> parking)
    {
        auto& slot = table[code];
        slot.make = asPageFactory (make);
        slot.parking = parking;
        slot.hasOpener = true;
    };
    standard (pageMixer, p.makeMixer, mixerParking);
    standard (pageControls, p.makeControls, controlsParking);
    standard (pageProgram, p.makeProgramPage, programParking);
    standard (pageMulti, p.makeMultiPage, multiParking);
    for (const auto& [code, entry] : p.pageTable)
    {
        if (table.find (code) != table.end())
            continue;
        auto& slot = table[code];
        slot.make = entry.make;
        slot.parking = tablePageParking;
        slot.tab = entry.tab;
    }

    pitchBends.fill (64);
    for (int c = 0; c < (int) modWheels.size(); ++c)
        modWheels[(size_t) c] = juce::jlimit (0, 127, h.getParameters().getParameterValue (ParameterTable::controllerIndex (c, 1)));
}

PageSwitcher::~PageSwitcher() = default;

//======================================================================================================
void PageSwitcher::buildKeyboardStrip()
{
    if (pages.makeKeyboardStrip)
        keyboardStrip = pages.makeKeyboardStrip (host);
    if (keyboardStrip == nullptr)
        return;
    editor.addChildComponent (*keyboardStrip);
    keyboardStrip->setAlwaysOnTop (true);
    keyboardStrip->addChangeListener (this);
    for (auto* b : { keyboardStrip->getOctaveButtons(), keyboardStrip->getModWheel(), keyboardStrip->getPitchWheel() })
        if (b != nullptr)
            b->addChangeListener (this);
    keyboardStrip->setPlacement (16, 558, 996, 172);
}

void PageSwitcher::buildMixer()
{
    auto& slot = slotOf (pageMixer);
    if (slot.make)
        slot.page = slot.make (host);
    auto* mixer = getMixer();
    if (mixer == nullptr)
        return;
    mixer->setSize (944, 678);
    editor.addChildComponent (*mixer);
    mixer->addChangeListener (this);
}

template <typename Page, typename Register>
Page* PageSwitcher::build (int code, Register&& registerWith)
{
    auto& slot = slotOf (code);
    if (slot.page == nullptr && slot.make)
    {
        slot.page = slot.make (host);
        if (slot.page != nullptr)
        {
            editor.addChildComponent (*slot.page);
            registerWith (*static_cast<Page*> (slot.page.get()));
        }
    }
    return static_cast<Page*> (slot.page.get());
}

EditorPages::Page* PageSwitcher::getPage (int code) const noexcept
{
    const auto slot = table.find (code);
    return slot != table.end() ? slot->second.page.get() : nullptr;
}

void PageSwitcher::deletePages()
{
    for (auto& entry : table)
        entry.second.page.reset();
    keyboardStrip.reset();
    about.reset();
    modeTabs = nullptr;
}

juce::Rectangle<int> PageSwitcher::pageArea() const
{
    // The footer's band stays clear: pages end 20 pixels above it.
    return { 16, 64, editor.getWidth() - 32, editor.getHeight() - 84 };
}

juce::Rectangle<int> PageSwitcher::lowerPageArea() const
{
    return { 16, 126, editor.getWidth() - 32, editor.getHeight() - 146 };
}

void PageSwitcher::layoutPages()
{
    const auto upper = pageArea();
    auto* mixer = getMixer();
    auto* controls = getControls();
    auto* programPage = getProgramPage();
    auto* multiPage = getMultiPage();
    if (mixerShown && mixer != nullptr)
        showMixerAt (upper);
    if (controlsShown && controls != nullptr)
    {
        controls->showPage (upper);
        host.getSession().recordPage (pageControls);
        controls->pageVisible = true;
        controls->setVisible (true);
    }
    if (programShown && programPage != nullptr)
        programPage->showPage (programPageChannel, lowerPageArea());
    if (multiShown && multiPage != nullptr)
    {
        multiPage->showPage (upper);
        host.getSession().recordPage (pageMulti);
    }
    for (auto& [code, slot] : table)
    {
        if (! slot.hasOpener && slot.shown && slot.page != nullptr)
        {
            slot.page->setBounds (upper);
            host.getSession().recordPage (code);
        }
    }
}

void PageSwitcher::layoutKeyboardStrip()
{
    if (keyboardStrip == nullptr)
        return;
    keyboardStrip->layoutAtScale (1.0f);
    if (host.getSession().isKeyboardShown())
    {
        // A new editor shows the strip as the last one left it.
        keyboardStrip->setPlacement (16, editor.getHeight() - 172, editor.getWidth() - 32, 172);
        keyboardStrip->setVisible (true);
        bringStripToFront();
    }
}

void PageSwitcher::bringStripToFront()
{
    if (keyboardStrip == nullptr)
        return;
    keyboardStrip->setAlwaysOnTop (false);
    keyboardStrip->setAlwaysOnTop (true);
    keyboardStrip->toFront (false);
    // The about panel stays above everything while it is shown.
    if (about != nullptr)
        about->toFront (false);
    if (onStripRaised)
        onStripRaised();
}

//======================================================================================================
void PageSwitcher::setMode (int newMode)
{
    mode = newMode;
    // Pauses incoming MIDI while the keyboard switches, stores the mode and tells the host.
    host.setKeyboardMode (newMode);
    showModePage (newMode);
}

void PageSwitcher::showModePage (int newMode)
{
    mode = newMode;
    modeTabs->getTab (modeTabs->programTab)->setSelected (newMode == 1);
    modeTabs->getTab (modeTabs->multiTab)->setSelected (newMode == 2);

    if (newMode == 1)
    {
        const int ch = host.getNotePlayer().getMidiChannel();
        const int program = programOfChannel (ch - 1);
        if (pages.makeProgramPage || getProgramPage() != nullptr)
        {
            hideAllPages();
            openProgramPage (true, ch - 1, program);
        }
    }
    else if (newMode == 2 && (pages.makeMultiPage || getMultiPage() != nullptr))
    {
        hideAllPages();
        showSetupSelector (true, 0);
    }

    if (host.getSession().isKeyboardShown())
        bringStripToFront();
}

void PageSwitcher::lightModeTabs()
{
    if (host.getParameters().getParameterCount() <= ParameterTable::playingMode)
        return;
    const int v = host.getParameters().getParameterValue (ParameterTable::playingMode);
    if (v != 1 && v != 2)
        return;
    modeTabs->getTab (modeTabs->programTab)->setSelected (v == 1);
    modeTabs->getTab (modeTabs->multiTab)->setSelected (v == 2);
}

void PageSwitcher::refreshModeTabs()
{
    lightModeTabs();
    if (controlsShown && getControls() != nullptr)
        getControls()->refreshAll();
    if (auto* mixer = getMixer())
        mixer->refreshAllPrograms();
}

void PageSwitcher::showMixerAt (juce::Rectangle<int> area)
{
    auto* mixer = getMixer();
    mixer->showPage (area);
    mixer->pageVisible = true;
    mixer->setVisible (true);
    host.getSession().recordPage (pageMixer);
}

void PageSwitcher::hideMixer (bool refresh)
{
    mixerShown = false;
    auto* mixer = getMixer();
    if (mixer == nullptr)
        return;
    mixer->park (mixerParking);
    if (refresh)
        mixer->refreshAllPrograms();
}

void PageSwitcher::hideAllPages()
{
    if (controlsShown)
        showControls (false);
    if (mixerShown)
        hideMixer (true);
    if (programShown && getProgramPage() != nullptr && getProgramPage()->pageVisible)
    {
        showProgramSelector (false, 0, 0);
        if (host.getSession().isKeyboardShown())
            bringStripToFront();
    }
    if (multiShown && getMultiPage() != nullptr && getMultiPage()->pageVisible)
        showSetupSelector (false, 0);
    for (auto& [code, slot] : table)
        if (! slot.hasOpener && slot.shown)
            hidePage (code);
}

void PageSwitcher::showAbout (bool show, int closeMs)
{
    if (! show)
    {
        aboutShown = false;
        if (about != nullptr)
        {
            about->stopCloseTimer();
            about->setVisible (false);
            about.reset();
        }
        return;
    }

    if (! pages.makeAbout || about != nullptr)
        return;
    about = pages.makeAbout (host, closeMs);
    if (about == nullptr)
        return;
    aboutShown = true;
    editor.addChildComponent (*about);
    about->setBounds (0, 0, editor.getWidth(), editor.getHeight());
    about->setAlwaysOnTop (true);
    about->addChangeListener (&listeners.about);
    // It covers this editor and takes its clicks; a process-wide modal state would also hold up
    // every other editor of the process.
    about->setVisible (true);
    about->toFront (false);
    if (editor.isShowing())
        about->grabKeyboardFocus();
}

void PageSwitcher::showMixer (bool show)
{
    auto* mixer = getMixer();
    if (mixer == nullptr)
        return;
    mixerShown = show;
    if (show)
        showMixerAt (pageArea());
    else
        hideMixer (false);
    mixer->refreshAllPrograms();
}

void PageSwitcher::showControls (bool show)
{
    auto* controls = build<EditorPages::Controls> (pageControls, [this] (EditorPages::Controls& p) { p.addChangeListener (this); });
    if (controls == nullptr)
        return;

    controlsShown = show;
    if (show)
    {
        controls->setChannel (0);
        controls->showPage (pageArea());
        host.getSession().recordPage (pageControls);
        controls->pageVisible = true;
        controls->setVisible (true);
        controls->refreshAll();
        for (int c = 0; c < (int) modWheels.size(); ++c)
        {
            controls->setModWheel (c, modWheels[(size_t) c]);
            controls->setPitchBend (c, pitchBends[(size_t) c]);
        }
    }
    else
        controls->park (controlsParking);
}

void PageSwitcher::openProgramPage (bool show, int channel, int program)
{
    if (getProgramPage() == nullptr && ! pages.makeProgramPage)
        return;

    if (show && host.getParameters().getPlayingMode() == 1 && getMixer() != nullptr)
    {
        // In program mode the mixer stays in view as a strip above the program page.
        mixerShown = true;
        showMixerAt ({ 16, 64, editor.getWidth() - 32, 62 });
    }

    showProgramSelector (show, channel, program);

    if (host.getSession().isKeyboardShown())
        bringStripToFront();
}

void PageSwitcher::showProgramSelector (bool show, int channel, int program)
{
    auto* programPage = build<EditorPages::ProgramPage> (pageProgram, [this] (EditorPages::ProgramPage& p) { p.addPrgSelListener (&listeners.programList); });
    if (programPage == nullptr)
        return;

    programShown = show;
    if (show)
    {
        programPageChannel = channel;
        programPage->loadList (channel, program);
        programPage->showPage (channel, lowerPageArea());
        programPage->pageVisible = true;
        programPage->setVisible (true);
    }
    else
    {
        programPage->park (programParking);
        if (host.getParameters().getPlayingMode() == 1)
            showMixer (true);
    }
}

void PageSwitcher::showSetupSelector (bool show, int channel)
{
    auto* multiPage = build<EditorPages::MultiPage> (pageMulti, [this] (EditorPages::MultiPage& p) { p.addStpSelListener (&listeners.multiList); });
    if (multiPage == nullptr)
        return;

    multiShown = show;
    if (show)
    {
        hideMixer (true);
        multiPage->loadList (channel);
        showMultiThatIsCurrent();
        multiPage->showPage (pageArea());
        host.getSession().recordPage (pageMulti);
        multiPage->pageVisible = true;
        multiPage->setVisible (true);
    }
    else
        multiPage->park (multiParking);

    if (host.getSession().isKeyboardShown())
        bringStripToFront();
}

bool PageSwitcher::showPage (int code)
{
    switch (code)
    {
        case pageMixer:
            showMixer (true);
            return getMixer() != nullptr;
        case pageControls:
            showControls (true);
            return getControls() != nullptr;
        case pageProgram:
        {
            const int channel = host.getNotePlayer().getMidiChannel() - 1;
            openProgramPage (true, channel, programOfChannel (channel));
            return getProgramPage() != nullptr;
        }
        case pageMulti:
            showSetupSelector (true, 0);
            return getMultiPage() != nullptr;
        default:
            break;
    }

    if (table.find (code) == table.end())
        return false;
    auto* page = build<EditorPages::Page> (code, [] (EditorPages::Page&) {});
    if (page == nullptr)
        return false;
    slotOf (code).shown = true;
    page->setBounds (pageArea());
    host.getSession().recordPage (code);
    page->pageVisible = true;
    page->setVisible (true);
    return true;
}

void PageSwitcher::hidePage (int code)
{
    switch (code)
    {
        case pageMixer:     hideMixer (true); return;
        case pageControls:  showControls (false); return;
        case pageProgram:   showProgramSelector (false, 0, 0); return;
        case pageMulti:     showSetupSelector (false, 0); return;
        default:            break;
    }

    const auto slot = table.find (code);
    if (slot == table.end())
        return;
    slot->second.shown = false;
    if (slot->second.page != nullptr)
        slot->second.page->park (slot->second.parking);
}

int PageSwitcher::pageOfTab (int command) const
{
    for (const auto& [code, slot] : table)
        if (command != 0 && slot.tab == command && (slot.make || slot.page != nullptr))
            return code;
    return 0;
}

//======================================================================================================
void PageSwitcher::handleMixerEvents()
{
    auto* mixer = getMixer();
    const auto events = std::exchange (mixer->pendingEvents, {});

    for (auto e : events)
    {
        const int channel = PageEvent::channelOf (e);
        host.getSession().setMidiChannel (channel + 1);

        if (PageEvent::kindOf (e) != PageEvent::KIND_STRIP_CLICKED || PageEvent::objectTypeOf (e) != 11)
            continue;

        host.getSession().setMidiChannel (channel + 1);
        const int program = programOfChannel (channel);
        // In program mode the keyboard shows the picked channel too (sendChannelSelect sends only then).
        host.getNotePlayer().sendChannelSelect (channel);
        // A build without the program page keeps the mixer in view rather than showing nothing.
        if (getProgramPage() == nullptr && ! pages.makeProgramPage)
            continue;
        hideAllPages();
        openProgramPage (true, channel, program);
    }
}

int PageSwitcher::programOfChannel (int channel) const
{
    const int index = ParameterTable::rowIndex (channel, ParameterTable::rowProgram);
    if (index < 0 || index >= host.getParameters().getParameterCount())
        return 1;
    const int v = host.getParameters().getParameterValue (index);
    return v < 1 ? 1 : v;
}

void PageSwitcher::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (keyboardStrip != nullptr)
    {
        auto& notes = host.getNotePlayer();
        if (source == keyboardStrip->getModWheel())
        {
            const int value = keyboardStrip->getModWheelValue();
            notes.queueModWheelForHost (notes.getHostModChannel(), value);
            notes.sendModWheel (notes.getMidiChannel(), value);
            showControlsModWheel (notes.getMidiChannel() - 1, value);
            return;
        }
        if (source == keyboardStrip->getPitchWheel())
        {
            const int value = keyboardStrip->getPitchWheelValue();
            notes.sendPitchBend (notes.getMidiChannel(), value * 128, true);
            showControlsPitchBend (notes.getMidiChannel() - 1, value);
            return;
        }
        if (source == keyboardStrip->getOctaveButtons())
        {
            notes.setKeyboardOctave (keyboardStrip->getOctaveValue());
            return;
        }
    }

    if (mixerShown && getMixer() != nullptr && source == getMixer())
        handleMixerEvents();
}

//======================================================================================================
void PageSwitcher::showMixerParameter (int index, int value)
{
    if (auto* mixer = getMixer(); mixerShown && mixer != nullptr)
        mixer->setParameter (index, value);
}

void PageSwitcher::showControlsParameter (int index, int value)
{
    if (auto* controls = getControls(); controlsShown && controls != nullptr)
        controls->updateParameter (index, value);
}

void PageSwitcher::showProgramPageParameter (int index, int value)
{
    if (auto* programPage = getProgramPage(); programShown && programPage != nullptr)
        programPage->updateParameter (index, value);
}

void PageSwitcher::showCurrentMulti (int value)
{
    // Whoever made it current (the page, the host, an arrangement), the page shows the multi that is
    // current now: a choice made after this event was posted has already replaced its value. The
    // multi the page already shows keeps its rows as they are, edits made on them included.
    const int current = host.getObjects().getLoadedMultiId();
    auto* multiPage = getMultiPage();
    if (multiShown && multiPage != nullptr && value > 0 && current > 0 && current != multiOnPage)
    {
        host.getSession().setSelectedMulti (current);
        multiOnPage = current;
        multiPage->showMulti (current);
    }
}

void PageSwitcher::showMultiThatIsCurrent()
{
    auto* multiPage = getMultiPage();
    if (multiPage == nullptr)
        return;
    const auto& objects = host.getObjects();
    const int loaded = objects.getLoadedMultiId();
    const int current = loaded > 0 && objects.getCurrentMulti().hasImage() ? loaded : 0;
    if (current > 0)
        host.getSession().setSelectedMulti (current);
    multiOnPage = current;
    multiPage->showMulti (current);
}

void PageSwitcher::showProgramChoice (int channel, int program)
{
    if (auto* programPage = getProgramPage(); programShown && programPage != nullptr)
        programPage->setSelection (channel, program);
}

void PageSwitcher::showMultiChoice (int multi)
{
    if (auto* multiPage = getMultiPage(); multiShown && multiPage != nullptr)
    {
        host.getSession().setSelectedMulti (multi);
        multiOnPage = multi;
        multiPage->showMulti (multi);
    }
}

void PageSwitcher::showNoteLevel (int channel, int velocity)
{
    if (auto* mixer = getMixer(); mixerShown && mixer != nullptr && velocity >= mixer->getMeterLevel (channel))
        mixer->raiseMeter (channel, velocity);
}

void PageSwitcher::showStripPitchBend (int channel, int value)
{
    if (channel + 1 == host.getNotePlayer().getMidiChannel() && keyboardStrip != nullptr)
        keyboardStrip->setPitchWheelQuietly (value);
}

void PageSwitcher::showControlsPitchBend (int channel, int value)
{
    if (channel >= 0 && channel < (int) pitchBends.size())
        pitchBends[(size_t) channel] = value;
    if (auto* controls = getControls(); controlsShown && controls != nullptr)
        controls->setPitchBend (channel, value);
}

void PageSwitcher::showStripModWheel (int channel, int value)
{
    if (channel + 1 == host.getNotePlayer().getMidiChannel() && keyboardStrip != nullptr)
        keyboardStrip->setModWheelQuietly (value);
}

void PageSwitcher::showControlsModWheel (int channel, int value)
{
    if (channel >= 0 && channel < (int) modWheels.size())
        modWheels[(size_t) channel] = value;
    if (auto* controls = getControls(); controlsShown && controls != nullptr)
        controls->setModWheel (channel, value);
}
