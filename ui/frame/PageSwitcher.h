#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>

#include "ui/frame/EditorPages.h"
#include "ui/frame/PrgSelListener.h"
#include "ui/frame/StpSelListener.h"

class AppBar;
class EditorHost;

// The editor's pages: the mixer, CONTROLS, the program and multi pages, any further page of the
// editor's page table, the keyboard strip and the about panel. The pages are kept in one table keyed
// by their page code. It builds each page (the mixer and the strip with the editor, the others on
// their first opening), shows it in the page area, parks it off screen when another takes its place,
// and keeps the mode tabs in step with the keyboard's mode. It also shows the controller's events on the
// pages that are shown (see MainComp's event table) and carries out what the mixer and the strip ask:
// a channel's program page, a wheel moved, an octave.
class PageSwitcher : private juce::ChangeListener
{
public:
    // Page codes that the controller remembers as the current and previous page.
    using PageCode = EditorPages::PageCode;
    using enum EditorPages::PageCode;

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
    // Any page of the table by its code, over the whole page area (the caller hides the others
    // first); the mixer, CONTROLS, program and multi pages through their openers above. False when
    // this build has no page of that code.
    bool showPage (int code);
    void hidePage (int code);
    // The page that a tab of the tab bar shows, 0 for none.
    int pageOfTab (int command) const;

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
    // A page by its code: null before its first opening, and for a code this build has no page for.
    EditorPages::Page* getPage (int code) const noexcept;
    EditorPages::Mixer* getMixer() const noexcept                  { return pageAs<EditorPages::Mixer> (pageMixer); }
    EditorPages::Controls* getControls() const noexcept            { return pageAs<EditorPages::Controls> (pageControls); }
    EditorPages::ProgramPage* getProgramPage() const noexcept      { return pageAs<EditorPages::ProgramPage> (pageProgram); }
    EditorPages::MultiPage* getMultiPage() const noexcept          { return pageAs<EditorPages::MultiPage> (pageMulti); }
    EditorPages::KeyboardStrip* getKeyboardStrip() const noexcept  { return keyboardStrip.get(); }
    EditorPages::About* getAbout() const noexcept                  { return about.get(); }
    int getMode() const noexcept                                   { return mode; }

private:
    // A page of the table: how it is built, where it is parked, the tab that shows it, the page once
    // built and whether it counts as shown. The mixer, CONTROLS, program and multi pages are built
    // by their typed factories and shown by openers of their own.
    struct Slot
    {
        std::function<std::unique_ptr<EditorPages::Page> (EditorHost&)> make;
        juce::Rectangle<int> parking;
        int tab = 0;
        bool hasOpener = false;
        std::unique_ptr<EditorPages::Page> page;
        bool shown = false;
    };
    std::map<int, Slot> table;

    Slot& slotOf (int code)                              { return table.at (code); }
    // The standard pages' slots are filled by their typed factories, so the page is of that type.
    template <typename Page>
    Page* pageAs (int code) const noexcept               { return static_cast<Page*> (getPage (code)); }
    // Builds the page on its first opening, as a hidden child; null when this build has no such page.
    template <typename Page, typename Register>
    Page* build (int code, Register&& registerWith);

public:
    // Whether each page counts as shown.
    bool& mixerShown;
    bool& controlsShown;
    bool& programShown;
    bool& multiShown;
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
