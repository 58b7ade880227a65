/*
 * Decides which page is on screen. Each page code maps to an Opener whose show, hide and layout
 * functions build the page on demand, place it in the page area or park it at negative coordinates
 * outside the editor, and record the page with the session. The four shown flags are references
 * into the PageTable, so the table and this class read the same state. Change messages from the
 * mixer, the strip's wheels and its octave buttons all arrive in changeListenerCallback. That
 * callback sends MIDI, updates PageMemory for CONTROLS, or turns a mixer click into that channel's
 * program page.
 */
#include "ui/frame/PageSwitcher.h"

#include "link/roles/EditorSession.h"
#include "link/roles/NotePlayer.h"
#include "link/roles/ParameterView.h"
#include "model/ParameterTable.h"
#include "ui/frame/EditorHost.h"
#include "ui/frame/PageEvent.h"

#include <utility>

namespace
{
    // Each parking spot lies at negative coordinates, outside the editor's bounds.
    const juce::Rectangle<int> mixerParking { -4000, 50, 50, 50 };
    const juce::Rectangle<int> controlsParking { -2000, -2000, 50, 50 };
    const juce::Rectangle<int> programParking { -3600, -3000, 50, 50 };
    const juce::Rectangle<int> multiParking { -3800, -3000, 50, 50 };
    const juce::Rectangle<int> tablePageParking { -4200, -3000, 50, 50 };
}

// memory is built after table and keeps a reference to it, so the member order table, memory must
// stay. The four flags alias the table's own shown flags.
PageSwitcher::PageSwitcher (juce::Component& e, EditorHost& h, const EditorPages& p, Listeners l)
    : table (e, h, p), memory (h, table),
      mixerShown (table.shownFlag (pageMixer)), controlsShown (table.shownFlag (pageControls)),
      programShown (table.shownFlag (pageProgram)), multiShown (table.shownFlag (pageMulti)),
      editor (e), host (h), pages (p), listeners (l)
{
    openers[pageMixer] = { [this] { showMixer (true); }, [this] { hideMixer (true); }, [this] { showMixerAt (pageArea()); } };
    openers[pageControls] = { [this] { showControls (true); }, [this] { showControls (false); }, [this] { layoutControls(); } };
    openers[pageProgram] = {
        [this]
        {
            // The page opens on the note player's current MIDI channel, with that channel's
            // program.
            const int channel = host.getNotePlayer().getMidiChannel();
            openProgramPage (true, channel, programOfChannel (channel));
        },
        [this]
        {
            showProgramSelector (false, 0, 0);
            if (host.getSession().isKeyboardShown())
                bringStripToFront();
        },
        [this] { getProgramPage()->showPage (programPageChannel, lowerPageArea()); } };
    openers[pageMulti] = {
        [this] { showSetupSelector (true, 0); },
        [this] { showSetupSelector (false, 0); },
        [this]
        {
            // Layout only places the page; its list and its multi stay as they were.
            getMultiPage()->showPage (pageArea());
            host.getSession().recordPage (pageMulti);
        } };
}

PageSwitcher::~PageSwitcher() = default;

PageSwitcher::Opener PageSwitcher::openerOf (int code)
{
    // A code without an opener of its own gets the plain one below, made afresh on each call.
    if (const auto opener = openers.find (code); opener != openers.end())
        return opener->second;

    // Over the whole page area.
    return {
        [this, code]
        {
            // The page is built on its first show. A null result means this build has no page of
            // that code, so nothing is shown or recorded.
            auto* page = table.build (code);
            if (page == nullptr)
                return;
            table.setShown (code, true);
            page->setBounds (pageArea());
            host.getSession().recordPage (code);
            page->pageVisible = true;
            page->setVisible (true);
        },
        [this, code]
        {
            table.setShown (code, false);
            // A page that was never built has nothing to park; only its flag is cleared.
            if (auto* page = table.get (code))
                page->park (tablePageParking);
        },
        [this, code]
        {
            // Reached only from layoutPages, which checks first that the page exists.
            table.get (code)->setBounds (pageArea());
            host.getSession().recordPage (code);
        } };
}

//======================================================================================================
void PageSwitcher::buildKeyboardStrip()
{
    // Without a factory, or with a null result, the editor has no strip, and every strip method
    // returns early.
    if (pages.makeKeyboardStrip)
        keyboardStrip = pages.makeKeyboardStrip (host);
    if (keyboardStrip == nullptr)
        return;
    editor.addChildComponent (*keyboardStrip);
    keyboardStrip->setAlwaysOnTop (true);
    keyboardStrip->addChangeListener (this);
    // The strip, its octave buttons and both wheels all report here; changeListenerCallback tells
    // them apart by source.
    for (auto* b : { keyboardStrip->getOctaveButtons(), keyboardStrip->getModWheel(), keyboardStrip->getPitchWheel() })
        if (b != nullptr)
            b->addChangeListener (this);
    // This is a first placement only; layoutKeyboardStrip places the strip again at the editor's
    // size.
    keyboardStrip->setPlacement (16, 558, 996, 172);
}

void PageSwitcher::buildMixer()
{
    table.build (pageMixer, [this] (EditorPages::Page& mixer)
    {
        mixer.setSize (944, 678);
        mixer.addChangeListener (this);
    });
}

void PageSwitcher::deletePages()
{
    table.deletePages();
    keyboardStrip.reset();
    about.reset();
}

// Example: an editor of 1028 x 748 gives 16, 64, 996 x 664, which ends at y 728, 20 pixels above
// the bottom.
juce::Rectangle<int> PageSwitcher::pageArea() const
{
    // The footer's band stays clear: pages end 20 pixels above it.
    return { 16, 64, editor.getWidth() - 32, editor.getHeight() - 84 };
}

juce::Rectangle<int> PageSwitcher::lowerPageArea() const
{
    // The area starts at y 126, just below the 62-pixel mixer strip that openProgramPage places at
    // y 64, so it is 62 pixels shorter than pageArea.
    return { 16, 126, editor.getWidth() - 32, editor.getHeight() - 146 };
}

void PageSwitcher::layoutPages()
{
    // The mixer first: in program mode the program page lies over it.
    const auto layout = [this] (int code)
    {
        // Only pages that are both built and counted as shown are laid out.
        if (table.isShown (code) && table.get (code) != nullptr)
            openerOf (code).layout();
    };
    layout (pageMixer);
    for (int code : table.codes())
        if (code != pageMixer)
            layout (code);
}

void PageSwitcher::layoutControls()
{
    // Called only by the CONTROLS opener's layout, after layoutPages has checked that the page
    // exists.
    auto* controls = getControls();
    controls->showPage (pageArea());
    host.getSession().recordPage (pageControls);
    controls->pageVisible = true;
    controls->setVisible (true);
}

void PageSwitcher::layoutKeyboardStrip()
{
    if (keyboardStrip == nullptr)
        return;
    keyboardStrip->layoutAtScale (1.0f);
    // When the keyboard is shown, the strip takes the bottom 172 pixels: at a height of 748 it
    // starts at y 576.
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
    // The flag is cleared and set again before toFront. onStripRaised then lets the owner restack
    // the windows that must stay above the strip.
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
void PageSwitcher::showMixerAt (juce::Rectangle<int> area)
{
    auto* mixer = getMixer();
    // The area is passed in, so one call serves both the whole page area and program mode's strip.
    // Either way the session records the mixer as the page.
    mixer->showPage (area);
    mixer->pageVisible = true;
    mixer->setVisible (true);
    host.getSession().recordPage (pageMixer);
}

void PageSwitcher::hideMixer (bool refresh)
{
    // The flag is cleared even when the mixer was never built.
    mixerShown = false;
    auto* mixer = getMixer();
    if (mixer == nullptr)
        return;
    mixer->park (mixerParking);
    // showMixer passes false here because it refreshes once itself after hiding.
    if (refresh)
        mixer->refreshAllPrograms();
}

void PageSwitcher::hideAllPages()
{
    // In program mode the program page leaves the mixer shown as it goes.
    for (int code : table.codes())
        if (table.isShown (code))
            hidePage (code);
}

void PageSwitcher::showAbout (bool show, int closeMs)
{
    if (! show)
    {
        // Closing destroys the panel, so the next show makes a new one with the close time it is
        // given.
        aboutShown = false;
        if (about != nullptr)
        {
            about->stopCloseTimer();
            about->setVisible (false);
            about.reset();
        }
        return;
    }

    // A show while the panel already exists is ignored, so the first panel keeps its close timer.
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
    // Focus is asked for only while the editor is on screen.
    if (editor.isShowing())
        about->grabKeyboardFocus();
}

void PageSwitcher::showMixer (bool show)
{
    auto* mixer = getMixer();
    if (mixer == nullptr)
        return;
    // refreshAllPrograms runs exactly once, whether the mixer is shown or hidden.
    mixerShown = show;
    if (show)
        showMixerAt (pageArea());
    else
        hideMixer (false);
    mixer->refreshAllPrograms();
}

void PageSwitcher::showControls (bool show)
{
    // The page is built on first use, and the lambda makes this switcher hear CONTROLS' change
    // messages.
    auto* controls = dynamic_cast<EditorPages::Controls*> (table.build (pageControls, [this] (EditorPages::Page& p) { p.addChangeListener (this); }));
    if (controls == nullptr)
        return;

    controlsShown = show;
    if (show)
    {
        // Each opening starts on channel 0. The wheels are set last, from memory, which kept the
        // values reported while the page was parked.
        controls->setChannel (0);
        controls->showPage (pageArea());
        host.getSession().recordPage (pageControls);
        controls->pageVisible = true;
        controls->setVisible (true);
        controls->refreshAll();
        memory.showWheelsOn (*controls);
    }
    else
        controls->park (controlsParking);
}

void PageSwitcher::openProgramPage (bool show, int channel, int program)
{
    // Without a program page nothing changes, not even the mixer.
    if (! table.has (pageProgram))
        return;

    // In playing mode 1 the mixer shrinks to a 62-pixel strip at y 64, and lowerPageArea places
    // the program page beneath it.
    if (show && host.getParameters().getPlayingMode() == 1 && getMixer() != nullptr)
    {
        // In program mode the mixer stays in view as a strip above the program page.
        mixerShown = true;
        showMixerAt ({ 16, 64, editor.getWidth() - 32, 62 });
    }

    showProgramSelector (show, channel, program);

    // The program page may now lie over the keyboard strip, so the strip is raised again whenever
    // the keyboard is shown.
    if (host.getSession().isKeyboardShown())
        bringStripToFront();
}

void PageSwitcher::showProgramSelector (bool show, int channel, int program)
{
    auto* programPage = dynamic_cast<EditorPages::ProgramPage*> (table.build (pageProgram, [this] (EditorPages::Page& p)
    {
        if (auto* page = dynamic_cast<EditorPages::ProgramPage*> (&p))
            page->addPrgSelListener (&listeners.programList);
    }));
    if (programPage == nullptr)
        return;

    programShown = show;
    if (show)
    {
        // The channel is remembered so the layout opener can place the page on the same channel.
        programPageChannel = channel;
        programPage->loadList (channel, program);
        programPage->showPage (channel, lowerPageArea());
        programPage->pageVisible = true;
        programPage->setVisible (true);
    }
    else
    {
        programPage->park (programParking);
        // Leaving the program page in playing mode 1 gives the whole page area back to the mixer.
        if (host.getParameters().getPlayingMode() == 1)
            showMixer (true);
    }
}

void PageSwitcher::showSetupSelector (bool show, int channel)
{
    auto* multiPage = dynamic_cast<EditorPages::MultiPage*> (table.build (pageMulti, [this] (EditorPages::Page& p)
    {
        if (auto* page = dynamic_cast<EditorPages::MultiPage*> (&p))
            page->addStpSelListener (&listeners.multiList);
    }));
    if (multiPage == nullptr)
        return;

    // The flag is set before showMultiThatIsCurrent runs, so a later showCurrentMulti, which
    // checks the table's flag, finds the page shown.
    multiShown = show;
    if (show)
    {
        // The mixer is parked with its programs refreshed, and the multi page takes the whole page
        // area.
        hideMixer (true);
        multiPage->loadList (channel);
        memory.showMultiThatIsCurrent();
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
    openerOf (code).show();
    // Returns true when the page exists after its opener ran, and false for a code this build has
    // no page for.
    return getPage (code) != nullptr;
}

void PageSwitcher::hidePage (int code)
{
    openerOf (code).hide();
}

int PageSwitcher::programOfChannel (int channel) const
{
    // Example: an index outside the table, or a stored value of 0, gives program 1; a stored value
    // of 12 gives 12.
    const int index = ParameterTable::rowIndex (channel, ParameterTable::rowProgram);
    if (index < 0 || index >= host.getParameters().getParameterCount())
        return 1;
    const int v = host.getParameters().getParameterValue (index);
    return v < 1 ? 1 : v;
}

//======================================================================================================
void PageSwitcher::handleMixerEvents()
{
    auto* mixer = getMixer();
    // The queue is taken whole and left empty before the loop, so nothing the loop does can change
    // the vector it walks, and each event is handled once.
    const auto events = std::exchange (mixer->pendingEvents, {});

    for (auto e : events)
    {
        const int channel = PageEvent::channelOf (e);
        // Every event, of any kind, makes its channel the session's MIDI channel. Only
        // KIND_STRIP_CLICKED events of object type 11 go further.
        host.getSession().setMidiChannel (channel);

        if (PageEvent::kindOf (e) != PageEvent::KIND_STRIP_CLICKED || PageEvent::objectTypeOf (e) != 11)
            continue;

        const int program = programOfChannel (channel);
        // In program mode the keyboard shows the picked channel too (sendChannelSelect sends only then).
        host.getNotePlayer().sendChannelSelect (channel);
        // A build without the program page keeps the mixer in view rather than showing nothing.
        if (! table.has (pageProgram))
            continue;
        // hideAllPages parks the mixer too; in playing mode 1, openProgramPage shows it again as a
        // strip.
        hideAllPages();
        openProgramPage (true, channel, program);
    }
}

void PageSwitcher::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (keyboardStrip != nullptr)
    {
        auto& notes = host.getNotePlayer();
        if (source == keyboardStrip->getModWheel())
        {
            const int value = keyboardStrip->getModWheelValue();
            // The value goes to three places: the host's queue on the host mod channel, MIDI on
            // the current channel, and memory for CONTROLS.
            notes.queueModWheelForHost (notes.getHostModChannel(), value);
            notes.sendModWheel (notes.getMidiChannel(), value);
            memory.showControlsModWheel (notes.getMidiChannel(), value);
            return;
        }
        if (source == keyboardStrip->getPitchWheel())
        {
            const int value = keyboardStrip->getPitchWheelValue();
            // The strip's 7-bit value times 128 gives the 14-bit bend, so 64 becomes 8192.
            notes.sendPitchBend (notes.getMidiChannel(), value * 128, true);
            memory.showControlsPitchBend (notes.getMidiChannel(), value);
            return;
        }
        if (source == keyboardStrip->getOctaveButtons())
        {
            notes.setKeyboardOctave (keyboardStrip->getOctaveValue());
            return;
        }
    }

    // Mixer messages are acted on only while the mixer counts as shown and the message comes from
    // the mixer itself.
    if (mixerShown && getMixer() != nullptr && source == getMixer())
        handleMixerEvents();
}

//======================================================================================================
void PageSwitcher::showStripPitchBend (int channel, int value)
{
    // Events for other channels are ignored, because the strip shows only the current channel.
    if (channel == host.getNotePlayer().getMidiChannel() && keyboardStrip != nullptr)
        keyboardStrip->setPitchWheelQuietly (value);
}

void PageSwitcher::showStripModWheel (int channel, int value)
{
    if (channel == host.getNotePlayer().getMidiChannel() && keyboardStrip != nullptr)
        keyboardStrip->setModWheelQuietly (value);
}
