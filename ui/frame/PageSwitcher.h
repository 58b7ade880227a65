#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

#include "ui/frame/EditorPages.h"
#include "ui/frame/PrgSelListener.h"
#include "ui/frame/StpSelListener.h"

class AppBar;
class EditorHost;

// The editor's pages: the mixer, CONTROLS, the program and multi pages, the keyboard strip and the
// about panel. It builds each page (the mixer and the strip with the editor, the others on their
// first opening), shows it in the page area, parks it off screen when another takes its place, and
// keeps the mode tabs in step with the keyboard's mode. It also shows the controller's events on the
// pages that are shown (see MainComp's event table) and carries out what the mixer and the strip ask:
// a channel's program page, a wheel moved, an octave.
class PageSwitcher : private juce::ChangeListener
{
public:
    // Page codes that the controller remembers as the current and previous page.
    enum PageCode { pageControls = 111, pageMixer = 113, pageProgram = 122, pageMulti = 123 };

    // The pages are children of the editor. The listeners hear the program and multi pages' lists and
    // the about panel's asking to be closed.
    struct Listeners
    {
        PrgSelListener& programList;
        StpSelListener& multiList;
        juce::ChangeListener& about;
    };

    PageSwitcher (juce::Component& editor, EditorHost& host, const EditorPages& pages, Listeners listeners);
    ~PageSwitcher() override;

    //==================================================================================================
    // The pages the editor starts with, as hidden children.
    void buildKeyboardStrip();
    void buildMixer();
    // The tab bar whose PROGRAM and MULTI tabs name the mode.
    void useModeTabs (AppBar& tabs) noexcept                   { modeTabs = &tabs; }
    void deletePages();

    // Where the pages go at the editor's size: the whole page area, or the part below the mixer strip.
    juce::Rectangle<int> pageArea() const;
    juce::Rectangle<int> lowerPageArea() const;
    // Each shown page again at the editor's size; then the strip, placed as the controller remembers.
    void layoutPages();
    void layoutKeyboardStrip();
    void bringStripToFront();
    // Called after the strip was raised: the windows over the editor go above it again.
    std::function<void()> onStripRaised;

    //==================================================================================================
    void setMode (int mode);
    // The mode's tab lit and its page shown, as its tab shows them, without switching the keyboard:
    // for a mode chosen elsewhere (an arrangement, the host).
    void showModePage (int mode);
    void lightModeTabs();      // PROGRAM or MULTI lit as the keyboard-mode value says
    void refreshModeTabs();
    void hideAllPages();
    void showAbout (bool show, int closeMs);
    void showMixer (bool show);
    void showControls (bool show);
    void openProgramPage (bool show, int channel, int program);
    void showProgramSelector (bool show, int channel, int program);
    void showSetupSelector (bool show, int channel);

    //==================================================================================================
    // The controller's events, each on the page that shows it while that page is shown.
    void showMixerParameter (int index, int value);
    void showControlsParameter (int index, int value);
    void showProgramPageParameter (int index, int value);
    // The MULTI page follows the multi that is current (the event's value only tells that one is).
    void showCurrentMulti (int value);
    // The multi that is current on the MULTI page, as it is shown: also the first time, and in a new
    // editor. Without one the page shows none.
    void showMultiThatIsCurrent();
    // A choice made here, on the page that shows the choices.
    void showProgramChoice (int channel, int program);
    void showMultiChoice (int multiNumber);
    void showNoteLevel (int channel, int velocity);
    void showStripPitchBend (int channel, int value);
    void showControlsPitchBend (int channel, int value);
    void showStripModWheel (int channel, int value);
    void showControlsModWheel (int channel, int value);

    //==================================================================================================
    EditorPages::Mixer* getMixer() const noexcept                  { return mixer.get(); }
    EditorPages::Controls* getControls() const noexcept            { return controls.get(); }
    EditorPages::ProgramPage* getProgramPage() const noexcept      { return programPage.get(); }
    EditorPages::MultiPage* getMultiPage() const noexcept          { return multiPage.get(); }
    EditorPages::KeyboardStrip* getKeyboardStrip() const noexcept  { return keyboardStrip.get(); }
    EditorPages::About* getAbout() const noexcept                  { return about.get(); }
    int getMode() const noexcept                                   { return mode; }

    bool mixerShown = false, controlsShown = false, programShown = false, multiShown = false;
    bool aboutShown = false;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleMixerEvents();
    int programOfChannel (int channel) const;
    void showMixerAt (juce::Rectangle<int> area);
    void hideMixer (bool refresh);

    juce::Component& editor;
    EditorHost& host;
    const EditorPages& pages;
    Listeners listeners;
    AppBar* modeTabs = nullptr;

    std::unique_ptr<EditorPages::Mixer> mixer;
    std::unique_ptr<EditorPages::MultiPage> multiPage;
    std::unique_ptr<EditorPages::Controls> controls;
    std::unique_ptr<EditorPages::ProgramPage> programPage;
    std::unique_ptr<EditorPages::KeyboardStrip> keyboardStrip;
    std::unique_ptr<EditorPages::About> about;

    int mode;
    int programPageChannel = 0;
    int multiOnPage = 0;       // the multi the MULTI page shows, 0 before one is shown
    // Each channel's wheels as last reported, whichever page was shown: CONTROLS shows them when it
    // is shown. The modulation wheels start where the keyboard last reported them.
    std::array<int, 16> modWheels {}, pitchBends {};

    JUCE_DECLARE_NON_COPYABLE (PageSwitcher)
};
