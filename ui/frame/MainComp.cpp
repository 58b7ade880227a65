#include "ui/frame/MainComp.h"

#include "link/roles/EditorFeed.h"
#include "link/roles/EditorSession.h"
#include "link/roles/KeyboardConnection.h"
#include "link/roles/ParameterView.h"
#include "link/MidiEventCode.h"
#include "model/ParameterTable.h"
#include "ui/frame/Artwork.h"
#include "ui/frame/EditorHost.h"
#include "ui/frame/EditorSkin.h"

MainComp::MainComp (EditorHost& h, EditorPages pagesToUse)
    : juce::AudioProcessorEditor (h.getAudioProcessor()), host (h), pages (std::move (pagesToUse)),
      router (h.getFeed(), h.getParameters()),
      pageSwitcher (*this, h, pages, { *this, *this, *this }),
      modePage (h, pageSwitcher),
      selectionCommands (h.getObjects(), pageSwitcher.getMemory()),
      setupCommands (*this, h, pages),
      libraryCommands (h, pages)
{
    // The first opening of a process: the first picture's larger images decode and the mixer's
    // background is composed on threads of their own while the framework reads every installed font
    // for the first text (about 60 ms) and the pages are built.
    using Artwork::Id;
    const bool firstOfProcess = ! Artwork::isCached (Id::panelTint);
    const Artwork::Preload preload { Id::knobStrip, Id::knobStripLit, Id::panelTexture, Id::panelTint,
                                     Id::aboutArt, Id::logo, Id::woodSide };
    if (firstOfProcess && pageSwitcher.hasPage (pageMixer))
        FeelAndLook::prepareBackground (EditorSkin::mixerBackgroundWidth, EditorSkin::mixerBackgroundHeight,
                                        EditorSkin::mixerBackgroundTint);
    // The strip along the top, which the first paint draws: in one band, as it is needed last.
    if (firstOfProcess)
        FeelAndLook::prepareBackground (layoutWidth, 64, 0xff000000, 1);
    juce::Font ("Arial", 11.0f, juce::Font::plain).getTypefacePtr();

    logo = Artwork::get (Id::logo);

    built = false;
    routeEvents();
    pageSwitcher.onStripRaised = [this] { setupCommands.raiseWindows(); };
    buildChildren();

    // Last, once every child exists: events posted before now stay queued until the next post.
    host.getFeed().addStateListener (this);

    // Events posted before the registration (the keyboard's reply can beat it) would otherwise wait
    // for the next post: drain once now, so a new editor always shows the current state.
    triggerAsyncUpdate();
}

MainComp::~MainComp()
{
    deleteChildren();
    host.getFeed().removeStateListener (this);
    logo = {};
    cancelPendingUpdate();
    stopTimer();
}

void MainComp::routeEvents()
{
    auto* views = &pageSwitcher;
    auto* kept = &pageSwitcher.getMemory();

    // Entries of the global group that a view shows by themselves.
    router.showEntry (ParameterTable::currentMulti, [kept] (int, int v)    { kept->showCurrentMulti (v); });
    router.showEntry (ParameterTable::playingMode,  [this] (int, int)      { keyboardModeChanged(); });

    // Editor events, by kind; a kind's views are updated in the order listed.
    router.showKind (0xE0, [views] (const EditorEvent& e) { views->showStripPitchBend (e.channel, e.bend); });
    router.showKind (0xE0, [kept] (const EditorEvent& e)  { kept->showControlsPitchBend (e.channel, e.bend); });
    router.showKind (0xB0, [views] (const EditorEvent& e) { if (e.data1 == 1) views->showStripModWheel (e.channel, e.data2); });
    router.showKind (0xB0, [kept] (const EditorEvent& e)  { if (e.data1 == 1) kept->showControlsModWheel (e.channel, e.data2); });
    router.showKind ((int) MidiEventCode::KIND_MODE_CHANGED, [this] (const EditorEvent&) { refreshModeTabs(); });
    router.showKind ((int) MidiEventCode::KIND_CONNECTED,    [this] (const EditorEvent&) { setStatusText (host.getConnection().getModelName() + ": ON-LINE"); });
    router.showKind ((int) MidiEventCode::KIND_POLLING,      [this] (const EditorEvent&) { setStatusText ("OFF-LINE"); });

    // Then every built page of the table, in the order of their codes: the values of the parameter
    // groups it names and every editor event (EditorPages::Page).
    pageSwitcher.getTable().takeEventsFrom (router);
}

//======================================================================================================
std::array<int, 4> MainComp::getPageArea() const
{
    const auto a = pageSwitcher.pageArea();
    return { a.getX(), a.getY(), a.getWidth(), a.getHeight() };
}

void MainComp::buildChildren()
{
    leftSide = std::make_unique<WoodSide> (0);
    addAndMakeVisible (*leftSide);
    rightSide = std::make_unique<WoodSide> (1);
    addAndMakeVisible (*rightSide);

    pageSwitcher.buildKeyboardStrip();

    appBar = std::make_unique<AppBar>();
    addAndMakeVisible (*appBar);
    appBar->setBounds (16, 0, 1028, 64);
    appBar->addChangeListener (this);
    modePage.useModeTabs (appBar.get());

    footer = std::make_unique<AppFoot>();
    addAndMakeVisible (*footer);
    if (pages.makeTestNotePlayer)
        footer->setPlayer (pages.makeTestNotePlayer (host));

    setSize (1028, 730);

    host.getConnection().pollKeyboard();
    built = true;

    pageSwitcher.buildMixer();

    auto& session = host.getSession();
    if (! session.isAboutShown())
        openPage (pageAbout, true, 2000);
    session.setAboutShown (true);

    refreshModeTabs();
    hideAllPages();
    showMixer (true);
}

void MainComp::deleteChildren()
{
    pageSwitcher.deletePages();
    modePage.useModeTabs (nullptr);
    setupCommands.deleteWindows();
    libraryCommands.deleteWindow();
    leftSide.reset();
    rightSide.reset();
    appBar.reset();
    footer.reset();
}

void MainComp::layoutChildren()
{
    const int W = getWidth(), H = getHeight();

    appBar->setBounds (16, 0, W - 32, 64);
    pageSwitcher.layoutPages();
    // Below the page area, which ends 20 pixels above the bottom.
    footer->setBounds (16, H - 20, W - 32, 20);
    pageSwitcher.layoutKeyboardStrip();
    // The windows over the editor follow its size and stay above the strip.
    setupCommands.layoutWindows();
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

void MainComp::resized()
{
    if (! built)
        return;
    layoutChildren();
    // The size kept is the editor's, which shows this component scaled when it is smaller.
    const auto* frame = getParentComponent();
    host.getSession().setEditorSize (frame != nullptr ? frame->getWidth() : getWidth(),
                                     frame != nullptr ? frame->getHeight() : getHeight());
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
    // Called under the controller's lock: the drain runs once it is let go.
    triggerAsyncUpdate();
}

void MainComp::handleAsyncUpdate()
{
    router.drain();
}

void MainComp::setStatusText (const juce::String& text)
{
    footer->setStatusText (text);
    setupCommands.setStatusText (text);
}

void MainComp::handleEditorEvent (uint32_t code)                 { router.handleEditorEvent (code); }
void MainComp::applyParameterEvent (uint64_t event)              { router.applyParameterEvent (event); }

void MainComp::keyboardModeChanged()
{
    // The lit tab names the mode, whoever switched it.
    modePage.lightModeTabs();
    // Coalesces a burst of mode changes into one check.
    pendingParameter = ParameterTable::playingMode;
    startTimer (25);
}

void MainComp::timerCallback()
{
    stopTimer();
    if (pendingParameter != ParameterTable::playingMode)
        return;
    pendingParameter = 0;

    const auto& c = host.getParameters();
    const int keyboardMode = c.getParameterCount() > ParameterTable::playingMode ? c.getParameterValue (ParameterTable::playingMode) : 0;
    // A mode switched elsewhere (an arrangement, the host) shows its page, as its tab would.
    if ((keyboardMode == 1 || keyboardMode == 2) && keyboardMode != getMode())
        modePage.showModePage (keyboardMode);
}

void MainComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The tab bar and the about panel tell the frame; the pages, the strip and the windows tell the
    // parts that opened them.
    if (source == appBar.get())
    {
        handleAppBarCommand (appBar->command);
        return;
    }

    if (aboutShown && getAbout() != nullptr && source == getAbout())
        openPage (pageAbout, false);
}

void MainComp::prgSelChanged (int64_t event)                     { selectionCommands.prgSelChanged (event); }
void MainComp::stpSelChanged (int64_t event)                     { selectionCommands.stpSelChanged (event); }

void MainComp::selectProgramForChannel (int channel, int program, ObjectChoice::Report report)
{
    selectionCommands.selectProgramForChannel (channel, program, report);
}

void MainComp::selectSetup (int multi, ObjectChoice::Report report) { selectionCommands.selectSetup (multi, report); }
void MainComp::midiSetupChanged (int code, int value)            { setupCommands.midiSetupChanged (code, value); }
void MainComp::handleMidiSetupCommand (int code, int value)      { setupCommands.handleMidiSetupCommand (code, value); }

//======================================================================================================
// Page switching

void MainComp::setMode (int newMode)                             { modePage.setMode (newMode); }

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
        case cmdKeys:    openPage (pageKeyboardStrip, ! host.getSession().isKeyboardShown()); break;
        case cmdAbout:   openPage (pageAbout, ! aboutShown); break;
        case cmdMenu:    showLibraryManager (true); break;
        case cmdDrag:    break;   // a drag on the bar moves nothing
        default:
            // A page of the page table with a tab of its own: MIXER, CONTROLS and any further one.
            if (const int code = pageSwitcher.pageOfTab (command); code != 0)
            {
                hideAllPages();
                pageSwitcher.showPage (code);
            }
            break;
    }
}

void MainComp::refreshModeTabs()                                 { modePage.refreshModeTabs(); }
void MainComp::hideAllPages()                                    { pageSwitcher.hideAllPages(); }

void MainComp::openPage (int command, bool show, int closeMs)
{
    switch (command)
    {
        case pageAbout:
            pageSwitcher.showAbout (show, closeMs);
            if (! show)
                layoutSides();
            break;

        case pageMidiSetup:
            showMidiSetup (show);
            break;

        case pageKeyboardStrip:
        {
            auto* strip = getKeyboardStrip();
            if (strip == nullptr)
                return;
            auto& c = host.getSession();
            c.setKeyboardShown (show);
            if (show)
            {
                layoutChildren();
                pageSwitcher.bringStripToFront();
            }
            else
            {
                strip->setPlacement (16, getHeight() - 172, getWidth() - 32, 172);
                layoutChildren();
            }
            strip->setVisible (c.isKeyboardShown());
            break;
        }

        default:
            break;
    }
}

void MainComp::showMixer (bool show)                             { pageSwitcher.showMixer (show); }
void MainComp::showControls (bool show)                          { pageSwitcher.showControls (show); }

void MainComp::openProgramPage (bool show, int channel, int program)
{
    pageSwitcher.openProgramPage (show, channel, program);
}

void MainComp::showProgramSelector (bool show, int channel, int program)
{
    pageSwitcher.showProgramSelector (show, channel, program);
}

void MainComp::showSetupSelector (bool show, int channel)        { pageSwitcher.showSetupSelector (show, channel); }
void MainComp::showMidiSetup (bool show)                         { setupCommands.showMidiSetup (show); }
void MainComp::openTransferWindow (bool show, int mode)          { setupCommands.openTransferWindow (show, mode); }
void MainComp::openConnectionCheck (bool show)                   { setupCommands.openConnectionCheck (show); }
void MainComp::showLibraryManager (bool show)                    { libraryCommands.showLibraryManager (show); }
