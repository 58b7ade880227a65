#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "ui/frame/EditorPages.h"
#include "ui/frame/MIDI_SetupListener.h"

class EditorHost;
class KeyboardConnection;
class LinkSettings;

// The windows over the editor that set up the link to the keyboard: the MIDI set-up overlay and what
// it starts (the latency edit, the connection check, the receive/transmit window). It opens and
// closes them and carries out the overlay's commands on the keyboard's connection.
class SetupCommands : public MIDI_SetupListener,
                      private juce::ChangeListener
{
public:
    // The windows are children of the editor, which they cover.
    SetupCommands (juce::Component& editor, EditorHost& host, const EditorPages& pages);
    ~SetupCommands() override;

    void showMidiSetup (bool show);
    // The overlay's commands count while it is open.
    void midiSetupChanged (int code, int value) override;
    void handleMidiSetupCommand (int code, int value);
    // The latency panel's delay into the link's delay of that rate and its settings entry;
    // the settings file is written when asked and something changed.
    void applyLatencyEdit (bool save);
    // Starts the connection check over the editor, or ends it.
    void openConnectionCheck (bool show);
    void openTransferWindow (bool show, int mode);

    // The overlay repeats the footer's status while it is open.
    void setStatusText (const juce::String& text);
    // Each open window again at the editor's size.
    void layoutWindows();
    // The open windows above everything else of the editor, the keyboard strip included, so that
    // their buttons stay in reach.
    void raiseWindows();
    void deleteWindows();

    EditorPages::SetupOverlay* getSetupOverlay() const noexcept         { return setupOverlay.get(); }
    EditorPages::TransferWindow* getTransferWindow() const noexcept     { return transferWindow.get(); }
    EditorPages::ConnectionCheck* getConnectionCheck() const noexcept   { return connectionCheck.get(); }

    bool setupOpen = false, transferOpen = false;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    // Commands that close the overlay arrive from inside its own button handler: they run from the
    // message loop, after that handler has returned, if the editor is still there.
    void later (std::function<void()> command);
    juce::Rectangle<int> transferArea() const;

    juce::Component& editor;
    EditorHost& host;
    KeyboardConnection& connection;
    LinkSettings& settings;
    const EditorPages& pages;

    std::unique_ptr<EditorPages::SetupOverlay> setupOverlay;
    std::unique_ptr<EditorPages::TransferWindow> transferWindow;
    std::unique_ptr<EditorPages::ConnectionCheck> connectionCheck;
    bool latencyEdited = false;

    JUCE_DECLARE_NON_COPYABLE (SetupCommands)
};
