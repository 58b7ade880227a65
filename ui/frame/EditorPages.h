#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class EditorHost;
class KeyboardConnection;
class LinkSettings;
class PrgSelListener;
class StpSelListener;
class MIDI_SetupListener;

// The pages and windows that the main component opens, switches and parks. Each page derives from
// the matching base here and is built by the factory that names it, so the frame drives pages it
// does not know (the plug-in fills in the factories: plugin/StandardEditorPages.h). A factory left
// empty means that page is not part of this build: its tab does nothing.
class EditorPages
{
public:
    // Page codes: the keys of the page table, and what the controller remembers as the current and
    // previous page.
    enum PageCode { pageControls = 111, pageMixer = 113, pageProgram = 122, pageMulti = 123 };

    // A page that can be parked off-screen and shown again where it was.
    class Page : public juce::Component, public juce::ChangeBroadcaster
    {
    public:
        juce::Rectangle<int> rememberedBounds;
        bool pageVisible = false;   // the page's own visible flag

        void park (juce::Rectangle<int> parking)
        {
            rememberedBounds = getBounds();
            pageVisible = false;
            setVisible (false);
            setBounds (parking);
        }
    };

    // The 16-channel mixer; its pending events (channel strip clicks) are read by the frame.
    class Mixer : public Page
    {
    public:
        virtual void showPage (juce::Rectangle<int> area) = 0;
        virtual void refreshAllPrograms() = 0;
        virtual void setParameter (int index, int value) = 0;
        virtual int getMeterLevel (int channel) const = 0;
        virtual void raiseMeter (int channel, int level) = 0;   // repaints and starts the decay
        std::vector<int64_t> pendingEvents;
    };

    // The CONTROLS page.
    class Controls : public Page
    {
    public:
        virtual void setChannel (int channel) = 0;
        virtual void showPage (juce::Rectangle<int> area) = 0;
        virtual void refreshAll() = 0;
        virtual void setPitchBend (int channel, int value) = 0;
        virtual void setModWheel (int channel, int value) = 0;
        virtual void updateParameter (int index, int value) = 0;
    };

    // The program page of one channel; it records its own page code when shown.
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
    };

    // The multi page.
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
        int closeCode = 0;
    };

    std::function<std::unique_ptr<Mixer> (EditorHost&)> makeMixer;
    std::function<std::unique_ptr<Controls> (EditorHost&)> makeControls;
    std::function<std::unique_ptr<ProgramPage> (EditorHost&)> makeProgramPage;
    std::function<std::unique_ptr<MultiPage> (EditorHost&)> makeMultiPage;
    std::function<std::unique_ptr<KeyboardStrip> (EditorHost&)> makeKeyboardStrip;
    std::function<std::unique_ptr<About> (EditorHost&, int closeMs)> makeAbout;
    std::function<std::unique_ptr<SetupOverlay> (EditorHost&)> makeSetupOverlay;
    std::function<std::unique_ptr<TransferWindow> (EditorHost&)> makeTransferWindow;
    std::function<std::unique_ptr<LibraryContent> (EditorHost&)> makeLibraryContent;
    std::function<std::unique_ptr<ConnectionCheck> (EditorHost&)> makeConnectionCheck;
    // The footer's test-note player.
    std::function<std::unique_ptr<juce::Component> (EditorHost&)> makeTestNotePlayer;

    // Further pages, by page code: each is built on its first opening, shown over the whole page area
    // (by its tab, when it has one, after the other pages are hidden) and parked when another page
    // takes its place. A code of the pages above is theirs.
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
