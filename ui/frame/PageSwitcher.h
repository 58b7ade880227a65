#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

#include "ui/frame/EditorPages.h"
#include "ui/frame/PageMemory.h"
#include "ui/frame/PageTable.h"
#include "ui/frame/PrgSelListener.h"
#include "ui/frame/StpSelListener.h"

class EditorHost;

// Shows the editor's pages: the pages of the page table (PageTable), the keyboard strip and the about
// panel. It builds the mixer and the strip with the editor and every other page on its first opening,
// shows a page in the page area, parks it off screen when another takes its place and lays the shown
// ones out again at the editor's size. The mixer, CONTROLS, the program and multi pages open in ways
// of their own (the program page below the mixer as a strip in program mode); every other page of the
// table is shown over the whole page area. It also carries out what the mixer and the strip ask: a
// channel's program page, a wheel moved, an octave.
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
    void hideAllPages();
    void showAbout (bool show, int closeMs);
    void showMixer (bool show);
    void showControls (bool show);
    void openProgramPage (bool show, int channel, int program);
    void showProgramSelector (bool show, int channel, int program);
    void showSetupSelector (bool show, int channel);
    // Any page of the table by its code (the caller hides the others first): the four above as they
    // open, every other one over the whole page area. False when this build has no page of that code.
    bool showPage (int code);
    void hidePage (int code);
    // Whether this build has a page of that code, and the page that a tab of the tab bar shows (0 for
    // none).
    bool hasPage (int code) const noexcept                     { return table.has (code); }
    int pageOfTab (int command) const noexcept                 { return table.pageOfTab (command); }

    //==================================================================================================
    // The controller's wheel events on the keyboard strip, for the current channel.
    void showStripPitchBend (int channel, int value);
    void showStripModWheel (int channel, int value);

    //==================================================================================================
    // The pages, and what the frame keeps for CONTROLS and the selection pages.
    PageTable& getTable() noexcept                                 { return table; }
    PageMemory& getMemory() noexcept                               { return memory; }
    // A page by its code: null before its first opening, and for a code this build has no page for.
    EditorPages::Page* getPage (int code) const noexcept           { return table.get (code); }
    EditorPages::Mixer* getMixer() const noexcept                  { return table.getAs<EditorPages::Mixer> (pageMixer); }
    EditorPages::Controls* getControls() const noexcept            { return table.getAs<EditorPages::Controls> (pageControls); }
    EditorPages::ProgramPage* getProgramPage() const noexcept      { return table.getAs<EditorPages::ProgramPage> (pageProgram); }
    EditorPages::MultiPage* getMultiPage() const noexcept          { return table.getAs<EditorPages::MultiPage> (pageMulti); }
    EditorPages::KeyboardStrip* getKeyboardStrip() const noexcept  { return keyboardStrip.get(); }
    EditorPages::About* getAbout() const noexcept                  { return about.get(); }

private:
    PageTable table;
    PageMemory memory;

public:
    // Whether each page counts as shown.
    bool& mixerShown;
    bool& controlsShown;
    bool& programShown;
    bool& multiShown;
    bool aboutShown = false;

private:
    // How a page of the table is shown, parked and laid out again at the editor's size. The four
    // standard pages have openers of their own; every other page has the plain one.
    struct Opener
    {
        std::function<void()> show, hide, layout;
    };
    std::map<int, Opener> openers;
    Opener openerOf (int code);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleMixerEvents();
    // The program a channel plays, as its program page opens on it.
    int programOfChannel (int channel) const;
    void showMixerAt (juce::Rectangle<int> area);
    void hideMixer (bool refresh);
    void layoutControls();

    juce::Component& editor;
    EditorHost& host;
    const EditorPages& pages;
    Listeners listeners;

    std::unique_ptr<EditorPages::KeyboardStrip> keyboardStrip;
    std::unique_ptr<EditorPages::About> about;

    int programPageChannel = 0;

    JUCE_DECLARE_NON_COPYABLE (PageSwitcher)
};
