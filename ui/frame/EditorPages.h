#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "link/MidiEventCode.h"
#include "model/ParameterDescriptor.h"
#include "ui/frame/EditorEvent.h"

class EditorHost;
class KeyboardConnection;
class LinkSettings;
class PrgSelListener;
class StpSelListener;
class MIDI_SetupListener;

// The pages and windows that the main component opens, switches and parks, so the frame drives pages
// it does not know (the plug-in names them: plugin/StandardEditorPages.cpp). Every page joins the
// page table with its code, its tab and its factory (addPage); a code not in the table is a page this
// build does not have, and its tab does nothing. The parts that are not pages (the keyboard strip,
// the about panel, the MIDI set-up overlay, the connection check, the transfer window, the library
// window's content and the test-note player) are built by factories of their own below; a factory
// left empty means that part is not in this build.
class EditorPages
{
public:
    // Page codes: the keys of the page table, and what the controller remembers as the current and
    // previous page. The frame opens these four in ways of their own and finds them by their codes.
    enum PageCode { pageControls = 111, pageMixer = 113, pageProgram = 122, pageMulti = 123 };

    // A page: shown in the page area, parked off-screen and shown again where it was.
    //
    // A page shows what it asks for of the controller's events by overriding the calls below, which
    // do nothing here: the frame (MainComp::routeEvents) hands each event to every built page of the
    // table, shown or parked, in the order of their codes. `pageVisible` tells the page whether it is
    // shown.
    class Page : public juce::Component, public juce::ChangeBroadcaster
    {
    public:
        juce::Rectangle<int> rememberedBounds;
        bool pageVisible = false;   // shown in the page area; false while parked

        void park (juce::Rectangle<int> parking)
        {
            rememberedBounds = getBounds();
            pageVisible = false;
            setVisible (false);
            setBounds (parking);
        }

        // The groups of the parameter table (ParameterGroup) whose value changes the page shows, and
        // each change of an entry of those groups.
        virtual bool showsGroup (int group) const                  { juce::ignoreUnused (group); return false; }
        virtual void showParameter (int index, int value)          { juce::ignoreUnused (index, value); }
        // Every editor event: a note, a wheel, a change of the keyboard's state (MidiEventCode kinds).
        virtual void showEditorEvent (const EditorEvent& event)    { juce::ignoreUnused (event); }
        // Every value may have changed (the keyboard switched mode, or the editor opened).
        virtual void refresh() {}
    };

    // The 16-channel mixer: while it is shown, the channel group's values and each note's level on
    // its meters; its program names at every refresh, shown or parked. The frame reads its pending
    // events (channel strip clicks).
    class Mixer : public Page
    {
    public:
        virtual void showPage (juce::Rectangle<int> area) = 0;
        virtual void refreshAllPrograms() = 0;
        virtual void setParameter (int index, int value) = 0;
        virtual int getMeterLevel (int channel) const = 0;
        virtual void raiseMeter (int channel, int level) = 0;   // repaints and starts the decay
        std::vector<int64_t> pendingEvents;

        bool showsGroup (int group) const override                 { return group == ParameterGroup::channel; }
        void showParameter (int index, int value) override
        {
            if (pageVisible)
                setParameter (index, value);
        }
        void showEditorEvent (const EditorEvent& event) override
        {
            // A softer note leaves a higher level to decay.
            if (pageVisible && event.kind == (int) MidiEventCode::KIND_NOTE_ON && event.data2 >= getMeterLevel (event.channel))
                raiseMeter (event.channel, event.data2);
        }
        void refresh() override                                    { refreshAllPrograms(); }
    };

    // The CONTROLS page: while it is shown, the controller group's values, and all of them again at a
    // refresh. Its wheels come from the frame, which keeps them while the page is parked.
    class Controls : public Page
    {
    public:
        virtual void setChannel (int channel) = 0;
        virtual void showPage (juce::Rectangle<int> area) = 0;
        virtual void refreshAll() = 0;
        virtual void setPitchBend (int channel, int value) = 0;
        virtual void setModWheel (int channel, int value) = 0;
        virtual void updateParameter (int index, int value) = 0;

        bool showsGroup (int group) const override                 { return group == ParameterGroup::controller; }
        void showParameter (int index, int value) override
        {
            if (pageVisible)
                updateParameter (index, value);
        }
        void refresh() override
        {
            if (pageVisible)
                refreshAll();
        }
    };

    // The program page of one channel; it records its own page code when shown. While it is shown,
    // the values of the channel and controller groups.
    class ProgramPage : public Page
    {
    public:
        virtual void addPrgSelListener (PrgSelListener* listener) = 0;
        // Lists the programs for the channel and selects the program without notification.
        virtual void loadList (int channel, int program) = 0;
        virtual void showPage (int channel, juce::Rectangle<int> area) = 0;
        virtual void updateParameter (int index, int value) = 0;
        // Stores the channel's new program and restarts the page's refresh timer.
        virtual void setSelection (int channel, int program) = 0;

        bool showsGroup (int group) const override
        {
            return group == ParameterGroup::channel || group == ParameterGroup::controller;
        }
        void showParameter (int index, int value) override
        {
            if (pageVisible)
                updateParameter (index, value);
        }
    };

    // The multi page. It shows the current multi, which the frame follows for it.
    class MultiPage : public Page
    {
    public:
        virtual void addStpSelListener (StpSelListener* listener) = 0;
        virtual void loadList (int channel) = 0;
        virtual void showPage (juce::Rectangle<int> area) = 0;
        // Shows the multi on the page's display and reloads its key-zone rows from the current multi.
        virtual void showMulti (int multiNumber) = 0;
    };

    // The on-screen keyboard with its wheels and octave buttons.
    class KeyboardStrip : public juce::Component, public juce::ChangeBroadcaster
    {
    public:
        virtual void setPlacement (int x, int y, int w, int h) = 0;
        virtual void layoutAtScale (float scale) = 0;
        virtual juce::ChangeBroadcaster* getModWheel() = 0;
        virtual juce::ChangeBroadcaster* getPitchWheel() = 0;
        virtual juce::ChangeBroadcaster* getOctaveButtons() = 0;
        virtual int getModWheelValue() const = 0;
        virtual int getPitchWheelValue() const = 0;
        virtual int getOctaveValue() const = 0;
        virtual void setModWheelQuietly (int value) = 0;
        virtual void setPitchWheelQuietly (int value) = 0;
    };
    // The splash and about panel; it asks to be closed with a change message.
    class About : public juce::Component, public juce::ChangeBroadcaster
    {
    public:
        virtual void stopCloseTimer() = 0;
    };

    // The MIDI set-up overlay.
    class SetupOverlay : public juce::Component
    {
    public:
        virtual void addSetupListener (MIDI_SetupListener* listener) = 0;
        virtual void setStatusText (const juce::String& text) = 0;
        // Port lists from the system's current devices, the chosen ports, the options and latency.
        virtual void fillFromController (KeyboardConnection& connection, const LinkSettings& settings) = 0;
        // The name at a position of the list that a port code (300, 301 input; 302 output) chose
        // from; empty outside the list.
        virtual juce::String portNameAt (int code, int position) const = 0;
        // After a port choice: the position shown for that direction and whether its port is open.
        virtual void showPortState (int code, int position, bool open) = 0;
        // The latency panel sends a change message after each edit of the delay of its rate.
        virtual juce::ChangeBroadcaster* getLatencyPanel() = 0;
        virtual int getLatencyRateIndex() const = 0;
        virtual int getLatencyDelay() const = 0;
        // Called when the user lets go of the delay slider.
        std::function<void()> onLatencyEditEnded;
        // Shows the button that starts the connection check (code 204) when the editor has one.
        virtual void offerConnectionCheck (bool offered) = 0;
    };

    // The connection check: tries the port pairs until the keyboard answers, over the editor; it
    // tells its end (found, given up or cancelled) with a change message.
    class ConnectionCheck : public juce::Component, public juce::ChangeBroadcaster
    {
    public:
        virtual void rescan() = 0;
    };

    // The receive/transmit window; it asks to be closed with close code 1111 and a change message.
    class TransferWindow : public juce::Component, public juce::ChangeBroadcaster
    {
    public:
        virtual void setMode (int mode) = 0;
        int closeCode = 0;
    };

    // The library window's content; it asks for its window to be closed with close code 1113.
    class LibraryContent : public juce::Component, public juce::ChangeBroadcaster
    {
    public:
        virtual void setWindow (juce::DocumentWindow* window) = 0;
        // What a closing content still shows the user (a message box, with what owns it): the opener
        // keeps it once the window has gone, until the next window opens or the editor goes.
        virtual std::unique_ptr<juce::Component> takeNotices()   { return {}; }
        int closeCode = 0;
    };


    std::function<std::unique_ptr<KeyboardStrip> (EditorHost&)> makeKeyboardStrip;
    std::function<std::unique_ptr<About> (EditorHost&, int closeMs)> makeAbout;
    std::function<std::unique_ptr<SetupOverlay> (EditorHost&)> makeSetupOverlay;
    std::function<std::unique_ptr<TransferWindow> (EditorHost&)> makeTransferWindow;
    std::function<std::unique_ptr<LibraryContent> (EditorHost&)> makeLibraryContent;
    std::function<std::unique_ptr<ConnectionCheck> (EditorHost&)> makeConnectionCheck;
    // The footer's test-note player.
    std::function<std::unique_ptr<juce::Component> (EditorHost&)> makeTestNotePlayer;

    // The page table, by page code: each page is built on its first opening (the mixer with the
    // editor), shown (by its tab, when it has one, after the other pages are hidden) and parked when
    // another page takes its place. The pages of the codes above must be of the matching kind.
    struct PageEntry
    {
        std::function<std::unique_ptr<Page> (EditorHost&)> make;
        int tab = 0;   // the tab bar's command that shows it; 0 for none
    };
    std::map<int, PageEntry> pageTable;

    void addPage (int code, int tab, std::function<std::unique_ptr<Page> (EditorHost&)> make)
    {
        pageTable[code] = { std::move (make), tab };
    }
};
