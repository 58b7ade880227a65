/*
 * Supplies EditorPages subclasses for the frame's tests that write one string per call into a
 * shared Log, plus make(), which fills an EditorPages table with factories for them. Every factory
 * captures the Log by reference, so the Log must outlive the returned EditorPages and every page
 * built from it. A test reads results back through Log::count for a prefix such as "mixer.show"
 * and Log::has for a whole entry, with str writing bounds as "x,y,w,h". Some pages also keep state
 * a test can inspect: the mixer's meter map, the strip's wheel values and the listener pointers
 * the program, multi and setup pages are given.
 */
#pragma once

// Stand-in pages for the frame's tests: each records what the main component asks of it, shows itself
// where it is told and paints a flat colour, so page switching can be checked by bounds and pixels.

#include "link/MidiCntrState.h"
#include "plugin/OmbrelAudioProcessor.h"
#include "ui/frame/AppBar.h"
#include "ui/frame/EditorPages.h"
#include "ui/frame/MIDI_SetupListener.h"
#include "ui/frame/PrgSelListener.h"
#include "ui/frame/StpSelListener.h"

#include <map>
#include <string>
#include <vector>

namespace testpages
{
    // Keeps every call in arrival order, duplicates included, so count reports how often a call
    // happened and not just whether it did.
    struct Log
    {
        std::vector<std::string> calls;
        void add (std::string s) { calls.push_back (std::move (s)); }
        // rfind with position 0 only matches at the very start, so "mixer.show 0,0,10,10" counts
        // for "mixer.show" and for "mixer" but not for "show"; an empty prefix counts every entry.
        int count (const std::string& prefix) const
        {
            int n = 0;
            for (auto& c : calls)
                n += c.rfind (prefix, 0) == 0 ? 1 : 0;
            return n;
        }
        // Needs the whole entry to match, unlike count's prefix test, so bounds must be given too.
        bool has (const std::string& s) const { return std::find (calls.begin(), calls.end(), s) != calls.end(); }
    };

    // Writes x, y, width and height with commas, e.g. a rectangle at 10,20 of size 300 by 40 gives
    // "10,20,300,40", the form the show entries carry.
    inline std::string str (juce::Rectangle<int> r)
    {
        return std::to_string (r.getX()) + "," + std::to_string (r.getY()) + "," + std::to_string (r.getWidth()) + "," + std::to_string (r.getHeight());
    }

    // Adds a flat fill to any page base so a test can tell which page is on screen from its
    // pixels; each page below picks its own colour in its constructor.
    template <typename Base>
    struct Painted : Base
    {
        juce::Colour colour;
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
    };

    struct Mixer : Painted<EditorPages::Mixer>
    {
        Log& log;
        std::map<int, int> meters;
        explicit Mixer (Log& l) : log (l) { colour = juce::Colour (0xff203040); }
        void showPage (juce::Rectangle<int> area) override { setBounds (area); log.add ("mixer.show " + str (area)); }
        void refreshAllPrograms() override { log.add ("mixer.refresh"); }
        void setParameter (int i, int v) override { log.add ("mixer.param " + std::to_string (i) + " " + std::to_string (v)); }
        // A channel never raised reads 0; raiseMeter overwrites instead of adding, so the last
        // level given wins.
        int getMeterLevel (int ch) const override { auto it = meters.find (ch); return it == meters.end() ? 0 : it->second; }
        void raiseMeter (int ch, int level) override { meters[ch] = level; log.add ("mixer.meter " + std::to_string (ch) + " " + std::to_string (level)); }
        // Queues a raw event and notifies change listeners without logging, so a test can drive
        // the frame's handling of mixer events.
        void post (int64_t e) { pendingEvents.push_back (e); sendChangeMessage(); }
    };

    struct Controls : Painted<EditorPages::Controls>
    {
        Log& log;
        explicit Controls (Log& l) : log (l) { colour = juce::Colour (0xff402020); }
        void setChannel (int ch) override { log.add ("controls.channel " + std::to_string (ch)); }
        void showPage (juce::Rectangle<int> area) override { setBounds (area); log.add ("controls.show " + str (area)); }
        void refreshAll() override { log.add ("controls.refresh"); }
        void setPitchBend (int ch, int v) override { log.add ("controls.bend " + std::to_string (ch) + " " + std::to_string (v)); }
        void setModWheel (int ch, int v) override { log.add ("controls.mod " + std::to_string (ch) + " " + std::to_string (v)); }
        void updateParameter (int i, int v) override { log.add ("controls.param " + std::to_string (i) + " " + std::to_string (v)); }
    };

    struct ProgramPage : Painted<EditorPages::ProgramPage>
    {
        Log& log;
        EditorSession& session;
        // Listeners are only stored here, never called, so a test calls them through this vector
        // to act out a program selection.
        std::vector<PrgSelListener*> listeners;
        ProgramPage (Log& l, EditorSession& s) : log (l), session (s) { colour = juce::Colour (0xff204020); }
        void addPrgSelListener (PrgSelListener* p) override { listeners.push_back (p); }
        void loadList (int ch, int program) override { log.add ("program.list " + std::to_string (ch) + " " + std::to_string (program)); }
        void showPage (int ch, juce::Rectangle<int> area) override
        {
            setBounds (area);
            // Each show records page 122 in the host's session before logging, so tests can check
            // the session as well as the log.
            session.recordPage (122);
            log.add ("program.show " + std::to_string (ch) + " " + str (area));
        }
        void updateParameter (int i, int v) override { log.add ("program.param " + std::to_string (i) + " " + std::to_string (v)); }
        void setSelection (int ch, int program) override { log.add ("program.select " + std::to_string (ch) + " " + std::to_string (program)); }
    };

    struct MultiPage : Painted<EditorPages::MultiPage>
    {
        Log& log;
        std::vector<StpSelListener*> listeners;
        explicit MultiPage (Log& l) : log (l) { colour = juce::Colour (0xff404020); }
        void addStpSelListener (StpSelListener* p) override { listeners.push_back (p); }
        void loadList (int ch) override { log.add ("multi.list " + std::to_string (ch)); }
        void showPage (juce::Rectangle<int> area) override { setBounds (area); log.add ("multi.show " + str (area)); }
        void showMulti (int n) override { log.add ("multi.showMulti " + std::to_string (n)); }
    };

    struct Broadcaster : juce::ChangeBroadcaster {};

    struct KeyboardStrip : Painted<EditorPages::KeyboardStrip>
    {
        Log& log;
        // Three separate broadcasters, so a test can fire the mod wheel, pitch wheel or octave
        // buttons alone and see which one the frame reacts to.
        Broadcaster mod, pitch, octave;
        // The getters return these until setModWheelQuietly or setPitchWheelQuietly changes them;
        // the octave value changes only by assigning it directly.
        int modValue = 0, pitchValue = 64, octaveValue = 3;
        explicit KeyboardStrip (Log& l) : log (l) { colour = juce::Colour (0xff808080); }
        void setPlacement (int x, int y, int w, int h) override { setBounds (x, y, w, h); }
        // Ignores the scale: bounds change only through setPlacement.
        void layoutAtScale (float) override {}
        juce::ChangeBroadcaster* getModWheel() override { return &mod; }
        juce::ChangeBroadcaster* getPitchWheel() override { return &pitch; }
        juce::ChangeBroadcaster* getOctaveButtons() override { return &octave; }
        int getModWheelValue() const override { return modValue; }
        int getPitchWheelValue() const override { return pitchValue; }
        int getOctaveValue() const override { return octaveValue; }
        void setModWheelQuietly (int v) override { modValue = v; log.add ("strip.mod " + std::to_string (v)); }
        void setPitchWheelQuietly (int v) override { pitchValue = v; log.add ("strip.bend " + std::to_string (v)); }
    };

    struct About : Painted<EditorPages::About>, juce::Timer
    {
        Log& log;
        // With closeMs of 0 or less no timer starts and only a click closes the panel; otherwise
        // the first tick broadcasts the same change a click sends.
        About (Log& l, int closeMs) : log (l)
        {
            colour = juce::Colour (0xdd000000);
            log.add ("about.open " + std::to_string (closeMs));
            if (closeMs > 0)
                startTimer (closeMs);
        }
        void stopCloseTimer() override { stopTimer(); }
        // Stops the timer before broadcasting, so a close is announced once and not on every later
        // tick.
        void timerCallback() override { stopTimer(); sendChangeMessage(); }
        void mouseDown (const juce::MouseEvent&) override { sendChangeMessage(); }
    };

    struct SetupOverlay : Painted<EditorPages::SetupOverlay>
    {
        Log& log;
        juce::String status;
        MIDI_SetupListener* listener = nullptr;
        explicit SetupOverlay (Log& l) : log (l) { colour = juce::Colour (0xee101010); }
        // Logs its own deletion so tests can check that the frame really deleted the overlay.
        ~SetupOverlay() override { log.add ("setup.deleted"); }
        // Keeps only the last listener given; an earlier one is dropped.
        void addSetupListener (MIDI_SetupListener* l) override { listener = l; }
        void setStatusText (const juce::String& t) override { status = t; }
        void fillFromController (KeyboardConnection&, const LinkSettings&) override { log.add ("setup.fill"); }
        // Port names come back empty and the latency queries give null and zero, so none of them
        // gives the frame anything to act on.
        juce::String portNameAt (int, int) const override { return {}; }
        void showPortState (int, int, bool) override {}
        juce::ChangeBroadcaster* getLatencyPanel() override { return nullptr; }
        int getLatencyRateIndex() const override { return 0; }
        int getLatencyDelay() const override { return 0; }
        void offerConnectionCheck (bool) override {}
    };

    struct TransferWindow : Painted<EditorPages::TransferWindow>
    {
        Log& log;
        explicit TransferWindow (Log& l) : log (l) { colour = juce::Colour (0xff101040); }
        void setMode (int m) override { log.add ("transfer.mode " + std::to_string (m)); }
    };

    struct LibraryContent : Painted<EditorPages::LibraryContent>
    {
        Log& log;
        // Holds whatever window setWindow hands in, so a test can check which window the content
        // was given.
        juce::DocumentWindow* window = nullptr;
        explicit LibraryContent (Log& l) : log (l) { colour = juce::Colour (0xff000000); }
        void setWindow (juce::DocumentWindow* w) override { window = w; }
    };

    // A page that the frame knows only through the page table: it logs the controller's events it
    // hears, the controller group's values among them.
    struct EventPage : Painted<EditorPages::Page>
    {
        Log& log;
        explicit EventPage (Log& l) : log (l) { colour = juce::Colour (0xff304050); }
        // Claims the controller group and no other.
        bool showsGroup (int group) const override { return group == ParameterGroup::controller; }
        void showParameter (int i, int v) override { log.add ("events.param " + std::to_string (i) + " " + std::to_string (v)); }
        // Entries that arrive while pageVisible is false end in " parked", so one entry shows both
        // the event and whether the page was in view.
        void showEditorEvent (const EditorEvent& e) override
        {
            log.add ("events.editor " + std::to_string (e.kind) + " " + std::to_string (e.channel) + " " + std::to_string (e.data1)
                     + " " + std::to_string (e.data2) + (pageVisible ? "" : " parked"));
        }
        void refresh() override { log.add ("events.refresh"); }
    };

    // A full set of stand-in pages logging into one log; `withAbout` leaves the about panel out.
    inline EditorPages make (Log& log, bool withAbout = false)
    {
        EditorPages p;
        // Mixer and controls are tied to their app bar commands; program and multi are registered
        // with command 0.
        p.addPage (EditorPages::pageMixer, AppBar::cmdMixer, [&log] (EditorHost&) { return std::make_unique<Mixer> (log); });
        p.addPage (EditorPages::pageControls, AppBar::cmdControls, [&log] (EditorHost&) { return std::make_unique<Controls> (log); });
        // The program page is given the host's session, so the page 122 it records lands in the
        // session of the editor under test.
        p.addPage (EditorPages::pageProgram, 0, [&log] (EditorHost& host) { return std::make_unique<ProgramPage> (log, host.getSession()); });
        p.addPage (EditorPages::pageMulti, 0, [&log] (EditorHost&) { return std::make_unique<MultiPage> (log); });
        p.makeKeyboardStrip = [&log] (EditorHost&) { return std::make_unique<KeyboardStrip> (log); };
        // makeAbout is set only on request; otherwise it keeps whatever EditorPages holds by
        // default.
        if (withAbout)
            p.makeAbout = [&log] (EditorHost&, int ms) { return std::make_unique<About> (log, ms); };
        p.makeSetupOverlay = [&log] (EditorHost&) { return std::make_unique<SetupOverlay> (log); };
        p.makeTransferWindow = [&log] (EditorHost&) { return std::make_unique<TransferWindow> (log); };
        p.makeLibraryContent = [&log] (EditorHost&) { return std::make_unique<LibraryContent> (log); };
        return p;
    }
}
