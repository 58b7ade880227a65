#include "ui/frame/MainComp.h"

#include <BinaryData.h>

#include "link/MidiCntrState.h"
#include "link/MIDI_PORTS_Control.h"
#include "link/MidiEventCode.h"
#include "model/ParameterTable.h"
#include "ui/frame/Artwork.h"
#include "ui/frame/EditorHost.h"
#include "ui/frame/EditorSkin.h"
#include "ui/frame/PageEvent.h"

namespace
{
    // Builds a page on its first opening, as a hidden child; false when this build has no such page.
    template <typename Page, typename Make, typename Arg, typename Register>
    bool createOnFirstUse (std::unique_ptr<Page>& page, const Make& make, Arg& arg, juce::Component& parent, Register&& registerWith)
    {
        if (page != nullptr)
            return true;
        if (! make)
            return false;
        page = make (arg);
        if (page == nullptr)
            return false;
        parent.addChildComponent (*page);
        registerWith (*page);
        return true;
    }

    constexpr int parameterGroupChannel = 15;
    constexpr int parameterGroupController = 17;

    const juce::Rectangle<int> mixerParking { -4000, 50, 50, 50 };
    const juce::Rectangle<int> controlsParking { -2000, -2000, 50, 50 };
    const juce::Rectangle<int> programParking { -3600, -3000, 50, 50 };
    const juce::Rectangle<int> multiParking { -3800, -3000, 50, 50 };
}

MainComp::MainComp (EditorHost& h, EditorPages pagesToUse)
    : juce::AudioProcessorEditor (h.getAudioProcessor()), host (h), pages (std::move (pagesToUse))
{
    // The first opening of a process: the first picture's larger images decode and the mixer's
    // background is composed on threads of their own while the framework reads every installed font
    // for the first text (about 60 ms) and the pages are built.
    using Artwork::Id;
    const bool firstOfProcess = ! Artwork::isCached (Id::panelTint);
    const Artwork::Preload preload { Id::knobStrip, Id::knobStripLit, Id::panelTexture, Id::panelTint,
                                     Id::aboutArt, Id::logo, Id::woodSide };
    if (firstOfProcess && pages.makeMixer)
        FeelAndLook::prepareBackground (EditorSkin::mixerBackgroundWidth, EditorSkin::mixerBackgroundHeight,
                                        EditorSkin::mixerBackgroundTint);
    juce::Font ("Arial", 11.0f, juce::Font::plain).getTypefacePtr();

    logo = Artwork::get (Id::logo);

    built = false;
    // Before PROGRAM or MULTI is pressed here, the editor's mode is the keyboard mode it finds.
    mode = controller().getPlayingMode();
    buildChildren();

    // Last, once every child exists: events posted before now stay queued until the next post.
    controller().addStateListener (this);

    // Events posted before the registration (the keyboard's reply can beat it) would otherwise wait
    // for the next post: drain once now, so a new editor always shows the current state.
    triggerAsyncUpdate();
}

MainComp::~MainComp()
{
    deleteChildren();
    controller().removeStateListener (this);
    logo = {};
    cancelPendingUpdate();
    stopTimer();
}

MidiCntrState& MainComp::controller() const noexcept
{
    return host.getController();
}

//======================================================================================================
std::array<int, 4> MainComp::getPageArea() const
{
    // The footer's band stays clear: pages end 20 pixels above it.
    return { 16, 64, getWidth() - 32, getHeight() - 84 };
}

juce::Rectangle<int> MainComp::pageArea() const
{
    const auto a = getPageArea();
    return { a[0], a[1], a[2], a[3] };
}

juce::Rectangle<int> MainComp::lowerPageArea() const
{
    return { 16, 126, getWidth() - 32, getHeight() - 146 };
}

void MainComp::buildChildren()
{
    auto& c = controller();

    leftSide = std::make_unique<WoodSide> (0);
    addAndMakeVisible (*leftSide);
    rightSide = std::make_unique<WoodSide> (1);
    addAndMakeVisible (*rightSide);

    if (pages.makeKeyboardStrip)
        keyboardStrip = pages.makeKeyboardStrip (host);
    if (keyboardStrip != nullptr)
    {
        addChildComponent (*keyboardStrip);
        keyboardStrip->setAlwaysOnTop (true);
        keyboardStrip->addChangeListener (this);
        for (auto* b : { keyboardStrip->getOctaveButtons(), keyboardStrip->getModWheel(), keyboardStrip->getPitchWheel() })
            if (b != nullptr)
                b->addChangeListener (this);
        keyboardStrip->setPlacement (16, 558, 996, 172);
    }

    appBar = std::make_unique<AppBar> (c);
    addAndMakeVisible (*appBar);
    appBar->setBounds (16, 0, 1028, 64);
    appBar->addChangeListener (this);

    footer = std::make_unique<AppFoot> (c);
    addAndMakeVisible (*footer);
    if (pages.makeTestNotePlayer)
        footer->setPlayer (pages.makeTestNotePlayer (host));

    setSize (1028, 730);

    c.pollKeyboard();
    built = true;

    if (pages.makeMixer)
        mixer = pages.makeMixer (host);
    if (mixer != nullptr)
    {
        mixer->setSize (944, 678);
        addChildComponent (*mixer);
        mixer->addChangeListener (this);
    }

    if (c.isAboutShown() == 0)
        openPage (102, true, 2000);
    c.setAboutShown (1);

    refreshModeTabs();
    hideAllPages();
    showMixer (true);
}

void MainComp::deleteChildren()
{
    mixer.reset();
    controls.reset();
    multiPage.reset();
    keyboardStrip.reset();
    setupOverlay.reset();
    setupOpen = false;
    about.reset();
    transferWindow.reset();
    transferOpen = false;
    connectionCheck.reset();
    libraryWindow.reset();
    libraryContent = nullptr;
    programPage.reset();
    leftSide.reset();
    rightSide.reset();
    appBar.reset();
    footer.reset();
}

void MainComp::bringStripToFront()
{
    if (keyboardStrip == nullptr)
        return;
    keyboardStrip->setAlwaysOnTop (false);
    keyboardStrip->setAlwaysOnTop (true);
    keyboardStrip->toFront (false);
    // The about panel stays above everything while it is shown.
    if (about != nullptr)
        about->toFront (false);
}

void MainComp::layoutChildren()
{
    const int W = getWidth(), H = getHeight();
    const juce::Rectangle<int> upper (16, 64, W - 32, H - 84);
    const juce::Rectangle<int> lower (16, 126, W - 32, H - 146);
    auto& c = controller();

    appBar->setBounds (16, 0, W, 64);

    if (mixerShown && mixer != nullptr)
        showMixerAt (upper);
    if (controlsShown && controls != nullptr)
    {
        controls->showPage (upper);
        c.recordPage (pageControls);
        controls->pageVisible = true;
        controls->setVisible (true);
    }
    if (programShown && programPage != nullptr)
        programPage->showPage (programPageChannel, lower);
    if (multiShown && multiPage != nullptr)
    {
        multiPage->showPage (upper);
        c.recordPage (pageMulti);
    }

    // The windows over the editor follow its size, each as it was opened.
    if (setupOpen && setupOverlay != nullptr)
        setupOverlay->setBounds (0, 0, W, H);
    if (transferOpen && transferWindow != nullptr)
        transferWindow->setBounds (0, 64, W, H);
    if (connectionCheck != nullptr)
        connectionCheck->setBounds (0, 0, W, H);

    footer->setBounds (16, H - 24, W - 32, 20);

    if (keyboardStrip != nullptr)
    {
        keyboardStrip->layoutAtScale (1.0f);
        if (c.isKeyboardShown())
        {
            // A new editor shows the strip as the last one left it.
            keyboardStrip->setPlacement (16, H - 172, W - 32, 172);
            keyboardStrip->setVisible (true);
            bringStripToFront();
        }
    }
}

void MainComp::layoutSides()
{
    const int W = getWidth(), H = getHeight();
    for (auto* s : { leftSide.get(), rightSide.get() })
    {
        if (s == nullptr)
            continue;
        s->setBounds (s->side == 0 ? 0 : W - 16, 0, 16, H);
        s->setAlwaysOnTop (false);
        s->setAlwaysOnTop (true);
        s->toFront (false);
    }
}

void MainComp::setSettingsEntry (int index, const juce::String& text)
{
    auto& settings = controller().getSettings();
    if (settings.size() > index)
        settings.set (index, text);
    else
        settings.add (text);
}

void MainComp::resized()
{
    if (! built)
        return;
    layoutChildren();
    setSettingsEntry (6, juce::String (getWidth()));
    setSettingsEntry (7, juce::String (getHeight()));
    if (! aboutShown)
        layoutSides();
}

void MainComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    host.getSkin().feelAndLook.drawBackground (g, 0, 0, getWidth(), 64, 0xff000000);
    if (logo.isValid())
        g.drawImage (logo, getWidth() - 261, 23, 225, 24, 0, 0, logo.getWidth(), logo.getHeight());
}

//======================================================================================================
// Event routing

void MainComp::stateChanged()
{
    // Any thread: only schedule the drain on the message thread.
    triggerAsyncUpdate();
}

void MainComp::handleAsyncUpdate()
{
    auto& c = controller();
    // A selection asked for elsewhere is made before the events are read, so its event finds the
    // images in place.
    c.completeRequestedSelections();
    const auto midiEvents = c.drainMidiEvents();
    const auto parameterEvents = c.drainParameterEvents();

    for (auto e : midiEvents)
        handleEditorEvent (e);
    for (auto e : parameterEvents)
        applyParameterEvent (e);
}

void MainComp::setStatusText (const juce::String& text)
{
    footer->setStatusText (text);
    if (setupOpen && setupOverlay != nullptr)
        setupOverlay->setStatusText (text);
}

void MainComp::handleEditorEvent (uint32_t e)
{
    auto& c = controller();
    const int kind = (int) (e >> 24);
    const int channel = (int) ((e >> 16) & 0x0F);
    const int data1 = (int) ((e >> 8) & 0x7F);
    const int data2 = (int) (e & 0x7F);

    switch (kind)
    {
        case 0x90:
            if (mixerShown && mixer != nullptr && data2 >= mixer->getMeterLevel (channel))
                mixer->raiseMeter (channel, data2);
            break;

        case 0xE0:
        {
            const int value = (int) ((e >> 7) & 0xFF);
            if (channel + 1 == c.getMidiChannel() && keyboardStrip != nullptr)
                keyboardStrip->setPitchWheelQuietly (value);
            if (controlsShown && controls != nullptr)
                controls->setPitchBend (channel, value);
            break;
        }

        case 0xB0:
            if (data1 == 1)
            {
                if (channel + 1 == c.getMidiChannel() && keyboardStrip != nullptr)
                    keyboardStrip->setModWheelQuietly (data2);
                if (controlsShown && controls != nullptr)
                    controls->setModWheel (channel, data2);
            }
            break;

        case (int) MidiEventCode::KIND_MODE_CHANGED:
            refreshModeTabs();
            break;

        case (int) MidiEventCode::KIND_CONNECTED:
            setStatusText (c.getModelName() + ": ON-LINE");
            break;

        case (int) MidiEventCode::KIND_POLLING:
            setStatusText ("OFF-LINE");
            break;

        default:
            break;
    }
}

void MainComp::applyParameterEvent (uint64_t e)
{
    if (ParameterEvent::kindOf (e) != (int) ParameterEvent::KIND_VALUE_CHANGED)
        return;

    auto& c = controller();
    const int index = ParameterEvent::indexOf (e);
    const int value = ParameterEvent::valueOf (e);

    if (index < c.getParameterCount())
    {
        const int group = c.getParameterGroup (index);
        if (group == parameterGroupChannel)
        {
            if (mixerShown && mixer != nullptr)
                mixer->setParameter (index, value);
            if (programShown && programPage != nullptr)
                programPage->updateParameter (index, value);
            return;
        }
        if (group == parameterGroupController)
        {
            if (controlsShown && controls != nullptr)
                controls->updateParameter (index, value);
            if (programShown && programPage != nullptr)
                programPage->updateParameter (index, value);
            return;
        }
    }

    if (index == ParameterTable::currentMulti)
    {
        // Whoever made it current (the page, the host, an arrangement), the page shows the multi that
        // is current now: a choice made after this event was posted has already replaced its value.
        // The multi the page already shows keeps its rows as they are, edits made on them included.
        const int current = c.getObjectModel().currentMultiId.load();
        if (multiShown && multiPage != nullptr && value > 0 && current > 0 && current != multiOnPage)
        {
            c.setSelectedMulti (current);
            multiOnPage = current;
            multiPage->showMulti (current);
        }
        return;
    }

    if (index == ParameterTable::playingMode)
    {
        // The lit tab names the mode, whoever switched it.
        lightModeTabs();
        // Coalesces a burst of mode changes into one check.
        pendingParameter = ParameterTable::playingMode;
        startTimer (25);
    }
}

void MainComp::timerCallback()
{
    stopTimer();
    if (pendingParameter != ParameterTable::playingMode)
        return;
    pendingParameter = 0;

    auto& c = controller();
    const int keyboardMode = c.getParameterCount() > ParameterTable::playingMode ? c.getParameterValue (ParameterTable::playingMode) : 0;
    if (keyboardMode != mode)
    {
        hideAllPages();
        showMixer (true);
    }
}

void MainComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto& c = controller();

    if (keyboardStrip != nullptr)
    {
        if (source == keyboardStrip->getModWheel())
        {
            const int value = keyboardStrip->getModWheelValue();
            c.queueModWheelForHost (c.getHostModChannel(), value);
            if (c.hasPorts())
                c.getPorts().sendModWheel (c.getMidiChannel(), value);
            if (controlsShown && controls != nullptr)
                controls->setModWheel (c.getMidiChannel() - 1, value);
            return;
        }
        if (source == keyboardStrip->getPitchWheel())
        {
            const int value = keyboardStrip->getPitchWheelValue();
            c.sendPitchBend (c.getMidiChannel(), value * 128, true);
            if (controlsShown && controls != nullptr)
                controls->setPitchBend (c.getMidiChannel() - 1, value);
            return;
        }
        if (source == keyboardStrip->getOctaveButtons())
        {
            c.setKeyboardOctave (keyboardStrip->getOctaveValue());
            return;
        }
    }

    if (source == appBar.get())
    {
        handleAppBarCommand (appBar->command);
        return;
    }

    if (connectionCheck != nullptr && source == connectionCheck.get())
    {
        openConnectionCheck (false);
        return;
    }

    if (setupOpen && setupOverlay != nullptr && source == setupOverlay->getLatencyPanel())
    {
        applyLatencyEdit (false);
        return;
    }

    if (mixerShown && mixer != nullptr && source == mixer.get())
    {
        handleMixerEvents();
        return;
    }

    if (aboutShown && about != nullptr && source == about.get())
    {
        openPage (102, false);
        return;
    }

    if (transferOpen && transferWindow != nullptr && source == transferWindow.get())
    {
        if (transferWindow->closeCode == 1111)
            openTransferWindow (false, 0);
        return;
    }

    if (libraryContent != nullptr && source == libraryContent)
    {
        if (libraryContent->closeCode == 1113)
            showLibraryManager (false);
        return;
    }
}

void MainComp::handleMixerEvents()
{
    auto& c = controller();
    const auto events = std::exchange (mixer->pendingEvents, {});

    for (auto e : events)
    {
        const int channel = PageEvent::channelOf (e);
        c.setMidiChannel (channel + 1);

        if (PageEvent::kindOf (e) != PageEvent::KIND_STRIP_CLICKED || PageEvent::objectTypeOf (e) != 11)
            continue;

        c.setMidiChannel (channel + 1);
        const int program = programOfChannel (channel);
        // In program mode the keyboard shows the picked channel too (sendChannelSelect sends only then).
        c.sendChannelSelect (channel);
        // A build without the program page keeps the mixer in view rather than showing nothing.
        if (programPage == nullptr && ! pages.makeProgramPage)
            continue;
        hideAllPages();
        openProgramPage (true, channel, program);
    }
}

int MainComp::programOfChannel (int channel) const
{
    auto& c = controller();
    const int index = ParameterTable::rowIndex (channel, ParameterTable::rowProgram);
    if (index < 0 || index >= c.getParameterCount())
        return 1;
    const int v = c.getParameterValue (index);
    return v < 1 ? 1 : v;
}

void MainComp::prgSelChanged (int64_t e)
{
    const int kind = PageEvent::kindOf (e);
    if (PageEvent::objectTypeOf (e) != 11)
        return;
    if (kind == PageEvent::KIND_OBJECT_CHOSEN)
        selectProgramForChannel (PageEvent::channelOf (e), PageEvent::valueOf (e), true);
    else if (kind == PageEvent::KIND_ROW_MOVED)
        selectProgramForChannel (PageEvent::channelOf (e), PageEvent::valueOf (e), false);
}

void MainComp::stpSelChanged (int64_t e)
{
    const int kind = PageEvent::kindOf (e);
    if (kind == PageEvent::KIND_OBJECT_CHOSEN)
        selectSetup (PageEvent::valueOf (e), true);
    else if (kind == PageEvent::KIND_ROW_MOVED)
        selectSetup (PageEvent::valueOf (e), false);
}

void MainComp::selectProgramForChannel (int channel, int program, bool asHalves)
{
    // No program 0: a selection that names none leaves the channel's program edit as it is.
    if (program <= 0 || channel < 0 || channel > 15)
        return;

    auto& c = controller();
    c.selectProgramHere (program, channel);
    if (asHalves)
    {
        c.queueHostParameter (ParameterTable::rowIndex (channel, ParameterTable::rowProgramHigh), program / 128);
        c.queueHostParameter (ParameterTable::rowIndex (channel, ParameterTable::rowProgramLow), program % 128);
    }
    else
        c.postParameterEvent (ParameterTable::rowIndex (channel, ParameterTable::rowProgram), program);

    if (programShown && programPage != nullptr)
        programPage->setSelection (channel, program);
}

void MainComp::selectSetup (int multi, bool asHalves)
{
    if (multi <= 0)
        return;

    auto& c = controller();
    if (asHalves)
    {
        c.queueHostParameter (ParameterTable::multiHigh, multi / 128);
        c.queueHostParameter (ParameterTable::multiLow, multi % 128);
    }
    else
        c.postParameterEvent (ParameterTable::currentMulti, multi);
    c.makeMultiCurrentHere (multi);

    if (multiShown && multiPage != nullptr)
    {
        c.setSelectedMulti (multi);
        multiOnPage = multi;
        multiPage->showMulti (multi);
    }
}

void MainComp::midiSetupChanged (int code, int value)
{
    if (setupOpen)
        handleMidiSetupCommand (code, value);
}

void MainComp::handleMidiSetupCommand (int code, int value)
{
    auto& c = controller();
    const int flag = value == 1 ? 1 : 0;

    auto option = [&] (void (MidiCntrState::*set) (bool) noexcept, int entry)
    {
        (c.*set) (flag == 1);
        setSettingsEntry (entry, juce::String (flag));
        c.pollKeyboard();
        c.saveSettingsFile();
    };

    // The overlay's list may be older than the system's: the port is found again by its name.
    auto choosePort = [&] (bool isInput)
    {
        const auto name = setupOverlay != nullptr ? setupOverlay->portNameAt (code, value) : juce::String();
        if (name.isEmpty())
            return;
        if (isInput)
            c.selectInputPortByName (name);
        else
            c.selectOutputPortByName (name);
        if (setupOverlay != nullptr && c.hasPorts())
            setupOverlay->showPortState (code, value, isInput ? c.getPorts().isInputOpen() : c.getPorts().isOutputOpen());
    };

    // Commands that close the overlay arrive from inside its own button handler: the close runs
    // from the message loop, after that handler has returned.
    auto deferred = [this] (std::function<void (MainComp&)> fn)
    {
        juce::Component::SafePointer<MainComp> self (this);
        juce::MessageManager::callAsync ([self, fn]
        {
            if (self != nullptr)
                fn (*self);
        });
    };

    switch (code)
    {
        case 201: c.pollKeyboard(); break;
        case 202: option (&MidiCntrState::setThruHostToPort, 8); break;
        case 206: option (&MidiCntrState::setClockOn, 43); break;
        case 210: option (&MidiCntrState::setThruPortToHost, 46); break;
        case 212: option (&MidiCntrState::setProgramChangeWithAutomation, 47); break;
        case 300: case 302:
            choosePort (code == 300);
            c.pollKeyboard();
            c.saveSettingsFile();
            break;
        case 301: case 303:
            c.pollKeyboard();
            c.saveSettingsFile();
            break;
        case 204:
            deferred ([] (MainComp& m) { m.openConnectionCheck (true); });
            break;
        case 203:
            deferred ([] (MainComp& m) { m.openPage (104, false); m.controller().pollKeyboard(); });
            break;
        case 2012:
        case 2013:
            deferred ([code] (MainComp& m)
            {
                m.showMidiSetup (false);
                m.controller().saveSettingsFile();
                m.openTransferWindow (true, code);
            });
            break;
        default:
            break;
    }
}

//======================================================================================================
// Page switching

void MainComp::switchKeyboardMode (int newMode)
{
    // Pauses incoming MIDI while the keyboard switches, stores the mode and tells the host.
    host.setKeyboardMode (newMode);
}

void MainComp::setMode (int newMode)
{
    mode = newMode;
    switchKeyboardMode (newMode);

    auto* programTab = appBar->getTab (appBar->programTab);
    auto* multiTab = appBar->getTab (appBar->multiTab);
    programTab->setSelected (newMode == 1);
    multiTab->setSelected (newMode == 2);

    auto& c = controller();
    if (newMode == 1)
    {
        const int ch = c.getMidiChannel();
        const int program = programOfChannel (ch - 1);
        if (pages.makeProgramPage || programPage != nullptr)
        {
            hideAllPages();
            openProgramPage (true, ch - 1, program);
        }
    }
    else if (newMode == 2 && (pages.makeMultiPage || multiPage != nullptr))
    {
        hideAllPages();
        showSetupSelector (true, 0);
    }

    if (c.isKeyboardShown())
        bringStripToFront();
}

void MainComp::handleAppBarCommand (int command)
{
    if (transferOpen)
        return;
    if (setupOpen)
    {
        showMidiSetup (false);
        return;
    }

    switch (command)
    {
        case cmdProgram: setMode (1); break;
        case cmdMulti:   setMode (2); break;
        case cmdMidi:    showMidiSetup (true); break;
        case cmdKeys:    openPage (105, ! controller().isKeyboardShown()); break;
        case cmdMixer:
            if (mixer != nullptr)
            {
                hideAllPages();
                showMixer (true);
            }
            break;
        case cmdControls:
            if (controls != nullptr || pages.makeControls)
            {
                hideAllPages();
                showControls (true);
            }
            break;
        case cmdAbout:   openPage (102, ! aboutShown); break;
        case cmdMenu:    showLibraryManager (true); break;
        case cmdDrag:    winToolClicked (cmdDrag); break;
        default: break;
    }
}

void MainComp::lightModeTabs()
{
    auto& c = controller();
    if (c.getParameterCount() <= ParameterTable::playingMode)
        return;
    const int v = c.getParameterValue (ParameterTable::playingMode);
    if (v != 1 && v != 2)
        return;
    appBar->getTab (appBar->programTab)->setSelected (v == 1);
    appBar->getTab (appBar->multiTab)->setSelected (v == 2);
}

void MainComp::refreshModeTabs()
{
    lightModeTabs();
    if (controlsShown && controls != nullptr)
        controls->refreshAll();
    if (mixer != nullptr)
        mixer->refreshAllPrograms();
}

void MainComp::showMixerAt (juce::Rectangle<int> area)
{
    mixer->showPage (area);
    mixer->pageVisible = true;
    mixer->setVisible (true);
    controller().recordPage (pageMixer);
}

void MainComp::hideMixer (bool refresh)
{
    mixerShown = false;
    if (mixer == nullptr)
        return;
    mixer->park (mixerParking);
    if (refresh)
        mixer->refreshAllPrograms();
}

void MainComp::hideAllPages()
{
    if (controlsShown)
        showControls (false);
    if (mixerShown)
        hideMixer (true);
    if (programShown && programPage != nullptr && programPage->pageVisible)
    {
        showProgramSelector (false, 0, 0, pageArea());
        if (controller().isKeyboardShown())
            bringStripToFront();
    }
    if (multiShown && multiPage != nullptr && multiPage->pageVisible)
        showSetupSelector (false, 0);
}

void MainComp::openPage (int command, bool show, int closeMs)
{
    auto& c = controller();
    switch (command)
    {
        case 102:
            if (show)
            {
                if (! pages.makeAbout || about != nullptr)
                    return;
                about = pages.makeAbout (host, closeMs);
                if (about == nullptr)
                    return;
                aboutShown = true;
                addChildComponent (*about);
                about->setBounds (0, 0, getWidth(), getHeight());
                about->setAlwaysOnTop (true);
                about->addChangeListener (this);
                // It covers this editor and takes its clicks; a process-wide modal state would also
                // hold up every other editor of the process.
                about->setVisible (true);
                about->toFront (false);
                if (isShowing())
                    about->grabKeyboardFocus();
            }
            else
            {
                aboutShown = false;
                if (about != nullptr)
                {
                    about->stopCloseTimer();
                    about->setVisible (false);
                    about.reset();
                }
                layoutSides();
            }
            break;

        case 104:
            showMidiSetup (show);
            break;

        case 105:
        {
            if (keyboardStrip == nullptr)
                return;
            c.setKeyboardShown (show);
            if (show)
            {
                layoutChildren();
                bringStripToFront();
            }
            else
            {
                keyboardStrip->setPlacement (16, getHeight() - 172, getWidth() - 32, 172);
                layoutChildren();
            }
            keyboardStrip->setVisible (c.isKeyboardShown());
            break;
        }

        default:
            break;
    }
}

void MainComp::showMixer (bool show)
{
    if (mixer == nullptr)
        return;
    mixerShown = show;
    if (show)
        showMixerAt (pageArea());
    else
        hideMixer (false);
    mixer->refreshAllPrograms();
}

void MainComp::showControls (bool show)
{
    if (! createOnFirstUse (controls, pages.makeControls, host, *this,
                            [this] (EditorPages::Controls& p) { p.addChangeListener (this); }))
        return;

    controlsShown = show;
    if (show)
    {
        controls->setChannel (0);
        controls->showPage (pageArea());
        controller().recordPage (pageControls);
        controls->pageVisible = true;
        controls->setVisible (true);
        controls->refreshAll();
    }
    else
        controls->park (controlsParking);
}

void MainComp::openProgramPage (bool show, int channel, int program)
{
    auto& c = controller();
    if (programPage == nullptr && ! pages.makeProgramPage)
        return;

    if (show && c.getPlayingMode() == 1 && mixer != nullptr)
    {
        // In program mode the mixer stays in view as a strip above the program page.
        mixerShown = true;
        showMixerAt ({ 16, 64, getWidth() - 32, 62 });
    }

    showProgramSelector (show, channel, program, pageArea());

    if (c.isKeyboardShown())
        bringStripToFront();
}

void MainComp::showProgramSelector (bool show, int channel, int program, juce::Rectangle<int>)
{
    if (! createOnFirstUse (programPage, pages.makeProgramPage, host, *this,
                            [this] (EditorPages::ProgramPage& p) { p.addPrgSelListener (this); }))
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
        if (controller().getPlayingMode() == 1)
            showMixer (true);
    }
}

void MainComp::showSetupSelector (bool show, int channel)
{
    if (! createOnFirstUse (multiPage, pages.makeMultiPage, host, *this,
                            [this] (EditorPages::MultiPage& p) { p.addStpSelListener (this); }))
        return;

    multiShown = show;
    if (show)
    {
        hideMixer (true);
        multiPage->loadList (channel);
        multiPage->showPage (pageArea());
        controller().recordPage (pageMulti);
        multiPage->pageVisible = true;
        multiPage->setVisible (true);
    }
    else
        multiPage->park (multiParking);

    if (controller().isKeyboardShown())
        bringStripToFront();
}

void MainComp::showMidiSetup (bool show)
{
    auto& c = controller();
    if (show)
    {
        if (setupOverlay != nullptr || ! pages.makeSetupOverlay)
            return;
        setupOverlay = pages.makeSetupOverlay (host);
        if (setupOverlay == nullptr)
            return;
        setupOpen = true;
        latencyEdited = false;
        addChildComponent (*setupOverlay);
        setupOverlay->addSetupListener (this);
        setupOverlay->fillFromController (c);
        if (auto* panel = setupOverlay->getLatencyPanel())
            panel->addChangeListener (this);
        setupOverlay->onLatencyEditEnded = [this] { applyLatencyEdit (true); };
        setupOverlay->offerConnectionCheck (pages.makeConnectionCheck != nullptr);
        setupOverlay->toFront (false);
        setupOverlay->setBounds (0, 0, getWidth(), getHeight());
        setupOverlay->toFront (false);
        setupOverlay->setVisible (true);
        c.pollKeyboard();
    }
    else
    {
        setupOpen = false;
        if (setupOverlay == nullptr)
            return;
        // Every way of closing keeps the port choice for the next start, and a delay edit still
        // waiting for its save is saved now.
        if (c.hasPorts())
            c.accessPortFile (1);
        applyLatencyEdit (latencyEdited);
        if (auto* panel = setupOverlay->getLatencyPanel())
            panel->removeChangeListener (this);
        setupOverlay->setVisible (false);
        setupOverlay.reset();
    }
}

void MainComp::applyLatencyEdit (bool save)
{
    if (setupOverlay == nullptr)
        return;
    auto& c = controller();
    const int rate = setupOverlay->getLatencyRateIndex();
    const int delay = setupOverlay->getLatencyDelay();
    if (rate >= 0 && rate <= 5 && c.getDelayTable().get (rate) != delay)
    {
        c.setOutputDelay (rate, delay);
        latencyEdited = true;
    }
    if (save && latencyEdited)
    {
        c.saveSettingsFile();
        latencyEdited = false;
    }
}

void MainComp::openConnectionCheck (bool show)
{
    if (show)
    {
        if (connectionCheck != nullptr || ! pages.makeConnectionCheck)
            return;
        connectionCheck = pages.makeConnectionCheck (host);
        if (connectionCheck == nullptr)
            return;
        addChildComponent (*connectionCheck);
        connectionCheck->addChangeListener (this);
        connectionCheck->setBounds (0, 0, getWidth(), getHeight());
        connectionCheck->setAlwaysOnTop (true);
        connectionCheck->setVisible (true);
        connectionCheck->toFront (true);
        connectionCheck->rescan();
        return;
    }

    if (connectionCheck == nullptr)
        return;
    connectionCheck->setVisible (false);
    connectionCheck.reset();
    // The check may have opened other ports: the overlay shows them as they are now.
    if (setupOpen && setupOverlay != nullptr)
        setupOverlay->fillFromController (controller());
}

void MainComp::openTransferWindow (bool show, int transferMode)
{
    if (show)
    {
        if (transferOpen || ! pages.makeTransferWindow)
            return;
        transferWindow = pages.makeTransferWindow (host);
        if (transferWindow == nullptr)
            return;
        addChildComponent (*transferWindow);
        transferWindow->addChangeListener (this);
        transferWindow->toFront (false);
        transferWindow->setMode (transferMode);
        transferWindow->setBounds (0, 64, getWidth(), getHeight());
        transferWindow->setVisible (true);
        transferOpen = true;
    }
    else if (transferOpen)
    {
        transferOpen = false;
        if (transferWindow != nullptr)
        {
            transferWindow->setVisible (false);
            transferWindow.reset();
        }
    }
}

void MainComp::showLibraryManager (bool show)
{
    if (! show)
    {
        // The pointer goes with the window, so the next opening builds a new one.
        libraryContent = nullptr;
        libraryWindow.reset();
        return;
    }

    if (libraryWindow != nullptr)
    {
        libraryWindow->toFront (true);
        libraryWindow->setVisible (false);
        libraryWindow->setVisible (true);
        return;
    }
    if (! pages.makeLibraryContent)
        return;

    auto content = pages.makeLibraryContent (host);
    if (content == nullptr)
        return;

    libraryWindow = std::make_unique<juce::DocumentWindow> ("", juce::Colours::black, 0, true);
    libraryWindow->setUsingNativeTitleBar (false);
    libraryContent = content.get();
    libraryWindow->setContentOwned (content.release(), true);
    libraryContent->setWindow (libraryWindow.get());
    libraryContent->setSize (900, 620);
    // Centred at the size that fits the content, so the content keeps its full 900 x 620.
    libraryWindow->centreWithSize (libraryWindow->getWidth(), libraryWindow->getHeight());
    libraryContent->addChangeListener (this);
    libraryWindow->toFront (true);
    libraryWindow->setVisible (true);
}
