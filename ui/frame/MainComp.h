#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "link/stateListener.h"
#include "ui/frame/AppBar.h"
#include "ui/frame/AppFoot.h"
#include "ui/frame/EditorPages.h"
#include "ui/frame/MIDI_SetupListener.h"
#include "ui/frame/PrgSelListener.h"
#include "ui/frame/StpSelListener.h"
#include "ui/frame/WoodSide.h"
#include "ui/frame/stsbutListener.h"
#include "ui/frame/winToolListener.h"

class EditorHost;
class MidiCntrState;

// The whole content of the editor window: frame (side panels, tab bar, footer, keyboard strip), the
// pages it switches and parks, and the routing of the controller's and the pages' events. It keeps
// nothing that outlives it: a new one rebuilds the same picture from the processor and the controller.
class MainComp : public juce::AudioProcessorEditor,
                 public juce::ChangeListener,
                 public stsbutListener,
                 public juce::ChangeBroadcaster,
                 public stateListener,
                 public MIDI_SetupListener,
                 public winToolListener,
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
    enum PageCode { pageControls = 111, pageMixer = 113, pageProgram = 122, pageMulti = 123 };

    // Tab bar commands.
    enum Command { cmdProgram = 301, cmdMulti = 302, cmdMidi = 77, cmdKeys = 967, cmdMixer = 816,
                   cmdControls = 817, cmdAbout = 888, cmdMenu = 128, cmdDrag = 123 };

    //==================================================================================================
    std::array<int, 4> getPageArea() const;                 // {x, y, w, h} of the page area
    juce::Rectangle<int> pageArea() const;
    juce::Rectangle<int> lowerPageArea() const;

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
    void selectProgramForChannel (int channel, int program, bool asHalves);
    void selectSetup (int multiNumber, bool asHalves);
    void winToolClicked (int) override {}
    void stsbutClicked (StsBut*, int) override {}
    void midiSetupChanged (int code, int value) override;
    void handleMidiSetupCommand (int code, int value);
    // The latency panel's delay into the controller's delay of that rate and its settings entry;
    // the settings file is written when asked and something changed.
    void applyLatencyEdit (bool save);

    //==================================================================================================
    // Page switching
    void setMode (int mode);
    void handleAppBarCommand (int command);
    void refreshModeTabs();
    void lightModeTabs();      // PROGRAM or MULTI lit as the keyboard-mode value says
    void hideAllPages();
    void openPage (int command, bool show, int closeMs = 0);
    void showMixer (bool show);
    void showControls (bool show);
    void openProgramPage (bool show, int channel, int program);
    void showProgramSelector (bool show, int channel, int program, juce::Rectangle<int> area);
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
    EditorPages::Mixer* getMixer() const noexcept              { return mixer.get(); }
    EditorPages::Controls* getControls() const noexcept        { return controls.get(); }
    EditorPages::ProgramPage* getProgramPage() const noexcept  { return programPage.get(); }
    EditorPages::MultiPage* getMultiPage() const noexcept      { return multiPage.get(); }
    EditorPages::KeyboardStrip* getKeyboardStrip() const noexcept { return keyboardStrip.get(); }
    EditorPages::About* getAbout() const noexcept              { return about.get(); }
    EditorPages::SetupOverlay* getSetupOverlay() const noexcept { return setupOverlay.get(); }
    EditorPages::TransferWindow* getTransferWindow() const noexcept { return transferWindow.get(); }
    EditorPages::ConnectionCheck* getConnectionCheck() const noexcept { return connectionCheck.get(); }
    juce::DocumentWindow* getLibraryWindow() const noexcept    { return libraryWindow.get(); }
    bool isBuilt() const noexcept                              { return built; }
    int getMode() const noexcept                               { return mode; }
    int getPendingParameter() const noexcept                   { return pendingParameter; }

    bool mixerShown = false, controlsShown = false, programShown = false, multiShown = false;
    bool aboutShown = false, setupOpen = false, transferOpen = false;

    static constexpr juce::uint32 backgroundColour = 0xff191919;

private:
    MidiCntrState& controller() const noexcept;
    int programOfChannel (int channel) const;
    void setSettingsEntry (int index, const juce::String& text);
    void setStatusText (const juce::String& text);
    void bringStripToFront();
    void hideMixer (bool refresh);
    void showMixerAt (juce::Rectangle<int> area);
    void switchKeyboardMode (int newMode);
    void handleMixerEvents();

    EditorHost& host;
    EditorPages pages;

    std::unique_ptr<EditorPages::Mixer> mixer;
    std::unique_ptr<EditorPages::MultiPage> multiPage;
    std::unique_ptr<EditorPages::Controls> controls;
    std::unique_ptr<EditorPages::ProgramPage> programPage;
    std::unique_ptr<WoodSide> leftSide, rightSide;
    std::unique_ptr<AppBar> appBar;
    std::unique_ptr<AppFoot> footer;
    std::unique_ptr<EditorPages::KeyboardStrip> keyboardStrip;
    std::unique_ptr<EditorPages::About> about;
    std::unique_ptr<EditorPages::SetupOverlay> setupOverlay;
    std::unique_ptr<EditorPages::TransferWindow> transferWindow;
    std::unique_ptr<EditorPages::ConnectionCheck> connectionCheck;
    std::unique_ptr<juce::DocumentWindow> libraryWindow;
    EditorPages::LibraryContent* libraryContent = nullptr;   // owned by libraryWindow

    bool built = false;
    bool latencyEdited = false;
    int mode = 1;
    int pendingParameter = 0;
    int programPageChannel = 0;
    int multiOnPage = 0;       // the multi the MULTI page shows, 0 before one is shown
    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComp)
};
