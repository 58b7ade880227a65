#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "link/stateListener.h"
#include "ui/frame/AppBar.h"
#include "ui/frame/AppFoot.h"
#include "ui/frame/EditorPages.h"
#include "ui/frame/EventRouter.h"
#include "ui/frame/LibraryCommands.h"
#include "ui/frame/MIDI_SetupListener.h"
#include "ui/frame/ModePage.h"
#include "ui/frame/PageSwitcher.h"
#include "ui/frame/PrgSelListener.h"
#include "ui/frame/SelectionCommands.h"
#include "ui/frame/SetupCommands.h"
#include "ui/frame/StpSelListener.h"
#include "ui/frame/WoodSide.h"

class EditorHost;

// The whole content of the editor window: the frame (side panels, tab bar, footer) and the parts it
// delegates to: the event router (the controller's events to the views that show them, by table),
// the page switcher (the pages and the keyboard strip), the mode's page (the mode tabs and the page
// each mode shows), the selection commands (what the program and multi pages choose), the set-up
// commands (the MIDI set-up overlay and the windows it opens) and the library commands (the library
// window). It keeps nothing that outlives it: a new
// one rebuilds the same picture from the processor and the controller.
class MainComp : public juce::AudioProcessorEditor,
                 public juce::ChangeListener,
                 public stateListener,
                 public MIDI_SetupListener,
                 public PrgSelListener,
                 public StpSelListener,
                 public juce::Timer,
                 public juce::AsyncUpdater
{
public:
    // The pages to drive come from the plug-in, which knows them (the frame knows their interfaces).
    MainComp (EditorHost& hostToUse, EditorPages pages);
    ~MainComp() override;

    // Page codes that the controller remembers as the current and previous page.
    using enum EditorPages::PageCode;
    // What openPage opens: the about panel, the MIDI set-up overlay, the keyboard strip.
    enum PageCommand { pageAbout = 102, pageMidiSetup = 104, pageKeyboardStrip = 105 };

    // Tab bar commands, as the tab bar reports them.
    using Command = AppBar::Command;
    using enum AppBar::Command;

    //==================================================================================================
    std::array<int, 4> getPageArea() const;                 // {x, y, w, h} of the page area

    void layoutChildren();
    void layoutSides();
    void buildChildren();
    void deleteChildren();

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==================================================================================================
    // Event routing
    void stateChanged() override;
    void handleAsyncUpdate() override;
    void handleEditorEvent (uint32_t code);
    void applyParameterEvent (uint64_t event);
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void prgSelChanged (int64_t event) override;
    void stpSelChanged (int64_t event) override;
    void selectProgramForChannel (int channel, int program, ObjectChoice::Report report);
    void selectSetup (int multiNumber, ObjectChoice::Report report);
    void midiSetupChanged (int code, int value) override;
    void handleMidiSetupCommand (int code, int value);

    //==================================================================================================
    // Page switching
    void setMode (int mode);
    void handleAppBarCommand (int command);
    void refreshModeTabs();
    void hideAllPages();
    void openPage (int command, bool show, int closeMs = 0);
    void showMixer (bool show);
    void showControls (bool show);
    void openProgramPage (bool show, int channel, int program);
    void showProgramSelector (bool show, int channel, int program);
    void showSetupSelector (bool show, int channel);
    void showMidiSetup (bool show);
    void openTransferWindow (bool show, int mode);
    // Starts the connection check over the editor, or ends it.
    void openConnectionCheck (bool show);
    void showLibraryManager (bool show);

    //==================================================================================================
    // What the pages and the tests look at.
    AppBar* getAppBar() const noexcept                         { return appBar.get(); }
    AppFoot* getFooter() const noexcept                        { return footer.get(); }
    WoodSide* getSide (int side) const noexcept                { return side == 0 ? leftSide.get() : rightSide.get(); }
    // A page by its page code, null before its first opening.
    EditorPages::Page* getPage (int code) const noexcept       { return pageSwitcher.getPage (code); }
    EditorPages::Mixer* getMixer() const noexcept              { return pageSwitcher.getMixer(); }
    EditorPages::Controls* getControls() const noexcept        { return pageSwitcher.getControls(); }
    EditorPages::ProgramPage* getProgramPage() const noexcept  { return pageSwitcher.getProgramPage(); }
    EditorPages::MultiPage* getMultiPage() const noexcept      { return pageSwitcher.getMultiPage(); }
    EditorPages::KeyboardStrip* getKeyboardStrip() const noexcept { return pageSwitcher.getKeyboardStrip(); }
    EditorPages::About* getAbout() const noexcept              { return pageSwitcher.getAbout(); }
    EditorPages::SetupOverlay* getSetupOverlay() const noexcept { return setupCommands.getSetupOverlay(); }
    EditorPages::TransferWindow* getTransferWindow() const noexcept { return setupCommands.getTransferWindow(); }
    EditorPages::ConnectionCheck* getConnectionCheck() const noexcept { return setupCommands.getConnectionCheck(); }
    juce::DocumentWindow* getLibraryWindow() const noexcept    { return libraryCommands.getLibraryWindow(); }
    bool isBuilt() const noexcept                              { return built; }
    int getMode() const noexcept                               { return modePage.getMode(); }
    int getPendingParameter() const noexcept                   { return pendingParameter; }

    static constexpr juce::uint32 backgroundColour = 0xff191919;
    // The size the pages are drawn for: the editor shows a smaller size as this picture scaled down.
    static constexpr int layoutWidth = 1028, layoutHeight = 730;

private:
    // The event table: which views show each parameter entry and each kind of editor event; every
    // built page hears what it asks for.
    void routeEvents();
    void setStatusText (const juce::String& text);
    // The tabs follow the keyboard's mode; a burst of mode changes is checked once, when it is over.
    void keyboardModeChanged();

    EditorHost& host;
    EditorPages pages;
    EventRouter router;
    PageSwitcher pageSwitcher;
    ModePage modePage;
    SelectionCommands selectionCommands;
    SetupCommands setupCommands;
    LibraryCommands libraryCommands;

public:
    // Whether each page and window is shown, as the parts that show them keep it.
    bool& mixerShown { pageSwitcher.mixerShown };
    bool& controlsShown { pageSwitcher.controlsShown };
    bool& programShown { pageSwitcher.programShown };
    bool& multiShown { pageSwitcher.multiShown };
    bool& aboutShown { pageSwitcher.aboutShown };
    bool& setupOpen { setupCommands.setupOpen };
    bool& transferOpen { setupCommands.transferOpen };

private:
    std::unique_ptr<WoodSide> leftSide, rightSide;
    std::unique_ptr<AppBar> appBar;
    std::unique_ptr<AppFoot> footer;

    bool built = false;
    int pendingParameter = 0;
    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComp)
};
