/*
 * Opens and closes three windows over the editor: the MIDI set-up overlay, the transfer window and
 * the connection check. Each is made by a factory of EditorPages, added as a hidden child, sized,
 * raised and then shown. The overlay's commands arrive through midiSetupChanged and act on the
 * keyboard connection and the link settings; those that close or cover the overlay are deferred
 * through later. Change messages from the check, the latency panel and the transfer window come
 * back through changeListenerCallback, while setupOpen and transferOpen gate commands and layout.
 */
#include "ui/frame/SetupCommands.h"

#include "link/roles/KeyboardConnection.h"
#include "link/roles/LinkSettings.h"
#include "ui/frame/EditorHost.h"

namespace
{
    // The delay kept for a rate index, 0 outside the table.
    int delayOf (const LinkSettings& settings, int rate)
    {
        const auto delays = settings.getOutputDelays();
        // With six delays, rate 6 or -1 gives 0.
        return rate >= 0 && rate < (int) delays.size() ? delays[(size_t) rate] : 0;
    }
}

SetupCommands::SetupCommands (juce::Component& e, EditorHost& h, const EditorPages& p)
    : editor (e), host (h), connection (h.getConnection()), settings (h.getLinkSettings()), pages (p)
{
}

SetupCommands::~SetupCommands() = default;

void SetupCommands::deleteWindows()
{
    // Drops all three windows without the port file write or pending delay save that showMidiSetup
    // (false) performs.
    setupOverlay.reset();
    setupOpen = false;
    transferWindow.reset();
    transferOpen = false;
    connectionCheck.reset();
}

void SetupCommands::layoutWindows()
{
    // Each as it was opened.
    const int W = editor.getWidth(), H = editor.getHeight();
    if (setupOpen && setupOverlay != nullptr)
        setupOverlay->setBounds (0, 0, W, H);
    // The transfer window gets the page area, not the whole editor.
    if (transferOpen && transferWindow != nullptr)
        transferWindow->setBounds (transferArea());
    if (connectionCheck != nullptr)
        connectionCheck->setBounds (0, 0, W, H);
    raiseWindows();
}

// For an 800 by 600 editor this is x 16, y 64, width 768, height 516.
juce::Rectangle<int> SetupCommands::transferArea() const
{
    // The page area: below the tab bar, above the footer, between the side panels.
    return { 16, 64, editor.getWidth() - 32, editor.getHeight() - 84 };
}

void SetupCommands::raiseWindows()
{
    // In the order they open over each other.
    for (juce::Component* w : { (juce::Component*) setupOverlay.get(), (juce::Component*) transferWindow.get(),
                                (juce::Component*) connectionCheck.get() })
    {
        if (w == nullptr)
            continue;
        // Clearing and setting the flag again, then toFront, moves each window up among the
        // editor's always-on-top children; as the loop goes overlay, transfer window, check, the
        // check ends topmost.
        w->setAlwaysOnTop (false);
        w->setAlwaysOnTop (true);
        w->toFront (false);
    }
}

void SetupCommands::setStatusText (const juce::String& text)
{
    if (setupOpen && setupOverlay != nullptr)
        setupOverlay->setStatusText (text);
}

void SetupCommands::later (std::function<void()> command)
{
    // The call may run after the editor is gone; the SafePointer reads null then and the command
    // is dropped.
    juce::Component::SafePointer<juce::Component> stillThere (&editor);
    juce::MessageManager::callAsync ([stillThere, command]
    {
        if (stillThere != nullptr)
            command();
    });
}

void SetupCommands::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A change message from the check means it is finished: closing it also refills an open
    // overlay.
    if (connectionCheck != nullptr && source == connectionCheck.get())
    {
        openConnectionCheck (false);
        return;
    }

    if (setupOpen && setupOverlay != nullptr && source == setupOverlay->getLatencyPanel())
    {
        // Each move of the latency panel records the delay without writing the file; the write
        // waits for onLatencyEditEnded or for closing.
        applyLatencyEdit (false);
        return;
    }

    if (transferOpen && transferWindow != nullptr && source == transferWindow.get())
    {
        // Other close codes leave the window open.
        if (transferWindow->closeCode == 1111)
            openTransferWindow (false, 0);
    }
}

//======================================================================================================
void SetupCommands::showMidiSetup (bool show)
{
    if (show)
    {
        // An existing overlay or a missing factory makes this do nothing, so a second open never
        // makes two overlays.
        if (setupOverlay != nullptr || ! pages.makeSetupOverlay)
            return;
        setupOverlay = pages.makeSetupOverlay (host);
        if (setupOverlay == nullptr)
            return;
        setupOpen = true;
        // A new overlay starts with no delay waiting to be saved.
        latencyEdited = false;
        editor.addChildComponent (*setupOverlay);
        setupOverlay->addSetupListener (this);
        // Filled before the latency listener is attached, so any change message the filling sends
        // is not heard here.
        setupOverlay->fillFromController (connection, settings);
        if (auto* panel = setupOverlay->getLatencyPanel())
            panel->addChangeListener (this);
        setupOverlay->onLatencyEditEnded = [this] { applyLatencyEdit (true); };
        // The overlay offers the check only when there is a factory for it.
        setupOverlay->offerConnectionCheck (pages.makeConnectionCheck != nullptr);
        setupOverlay->toFront (false);
        setupOverlay->setBounds (0, 0, editor.getWidth(), editor.getHeight());
        raiseWindows();
        setupOverlay->setVisible (true);
        // For Escape.
        if (setupOverlay->isShowing())
            setupOverlay->grabKeyboardFocus();
        connection.pollKeyboard();
    }
    else
    {
        // Cleared first, even with no overlay, so midiSetupChanged ignores commands that arrive
        // while the overlay closes.
        setupOpen = false;
        if (setupOverlay == nullptr)
            return;
        // Every way of closing keeps the port choice for the next start, and a delay edit still
        // waiting for its save is saved now.
        if (connection.hasPorts())
            connection.accessPortFile (1);
        // latencyEdited is true only for a delay set and not yet saved, so the file is written
        // only then.
        applyLatencyEdit (latencyEdited);
        if (auto* panel = setupOverlay->getLatencyPanel())
            panel->removeChangeListener (this);
        setupOverlay->setVisible (false);
        setupOverlay.reset();
    }
}

void SetupCommands::midiSetupChanged (int code, int value)
{
    if (setupOpen)
        handleMidiSetupCommand (code, value);
}

void SetupCommands::handleMidiSetupCommand (int code, int value)
{
    auto& c = connection;
    using Option = LinkSettings::Option;
    // An option is on only for value 1; any other value turns it off.
    auto option = [&] (Option o) { settings.setOption (o, value == 1); };

    // The overlay's list may be older than the system's: the port is found again by its name.
    auto choosePort = [&] (bool isInput)
    {
        // portNameAt maps the overlay's row to a name; an empty name, or no overlay, changes
        // nothing.
        const auto name = setupOverlay != nullptr ? setupOverlay->portNameAt (code, value) : juce::String();
        if (name.isEmpty())
            return;
        if (isInput)
            c.selectInputPortByName (name);
        else
            c.selectOutputPortByName (name);
        // The overlay shows whether the chosen port really opened.
        if (setupOverlay != nullptr && c.hasPorts())
            setupOverlay->showPortState (code, value, isInput ? c.isInputOpen() : c.isOutputOpen());
    };

    switch (code)
    {
        case 201: c.pollKeyboard(); break;
        case 202: option (Option::thruHostToPort); break;
        case 206: option (Option::clock); break;
        case 210: option (Option::thruPortToHost); break;
        case 212: option (Option::programChangeWithAutomation); break;
        // Code 300 picks an input port and 302 an output port; both then poll the keyboard and
        // save the settings file.
        case 300: case 302:
            choosePort (code == 300);
            c.pollKeyboard();
            settings.saveSettingsFile();
            break;
        case 301: case 303:
            c.pollKeyboard();
            settings.saveSettingsFile();
            break;
        // Deferred, as are 203, 2012 and 2013, because each closes or covers the overlay from
        // inside its own button handler.
        case 204:
            later ([this] { openConnectionCheck (true); });
            break;
        case 203:
            later ([this] { showMidiSetup (false); connection.pollKeyboard(); });
            break;
        // The overlay closes first, the settings are saved, and the transfer window opens with the
        // command code as its mode.
        case 2012:
        case 2013:
            later ([this, code]
            {
                showMidiSetup (false);
                settings.saveSettingsFile();
                openTransferWindow (true, code);
            });
            break;
        default:
            break;
    }
}

void SetupCommands::applyLatencyEdit (bool save)
{
    if (setupOverlay == nullptr)
        return;
    const int rate = setupOverlay->getLatencyRateIndex();
    const int delay = setupOverlay->getLatencyDelay();
    // Only rates 0 to 5 are kept, and only a delay that differs counts. Example: rate 2 stored at
    // 40 with the panel at 60 sets rate 2 to 60 and marks the edit; a later call with save true
    // writes the file and clears the mark.
    if (rate >= 0 && rate <= 5 && delayOf (settings, rate) != delay)
    {
        settings.setOutputDelay (rate, delay);
        latencyEdited = true;
    }
    if (save && latencyEdited)
    {
        settings.saveSettingsFile();
        latencyEdited = false;
    }
}

void SetupCommands::openConnectionCheck (bool show)
{
    if (show)
    {
        // One check at a time, and none without a factory.
        if (connectionCheck != nullptr || ! pages.makeConnectionCheck)
            return;
        connectionCheck = pages.makeConnectionCheck (host);
        if (connectionCheck == nullptr)
            return;
        editor.addChildComponent (*connectionCheck);
        connectionCheck->addChangeListener (this);
        connectionCheck->setBounds (0, 0, editor.getWidth(), editor.getHeight());
        connectionCheck->setAlwaysOnTop (true);
        connectionCheck->setVisible (true);
        connectionCheck->toFront (true);
        raiseWindows();
        // Scans only once the window is shown and raised.
        connectionCheck->rescan();
        return;
    }

    if (connectionCheck == nullptr)
        return;
    connectionCheck->setVisible (false);
    connectionCheck.reset();
    // The check may have opened other ports: the overlay shows them as they are now.
    if (setupOpen && setupOverlay != nullptr)
        setupOverlay->fillFromController (connection, settings);
}

void SetupCommands::openTransferWindow (bool show, int transferMode)
{
    if (show)
    {
        // Guarded by transferOpen, not by the pointer; the flag is set last, once the window is
        // visible, so a failed factory leaves it closed.
        if (transferOpen || ! pages.makeTransferWindow)
            return;
        transferWindow = pages.makeTransferWindow (host);
        if (transferWindow == nullptr)
            return;
        editor.addChildComponent (*transferWindow);
        transferWindow->addChangeListener (this);
        transferWindow->toFront (false);
        transferWindow->setMode (transferMode);
        transferWindow->setBounds (transferArea());
        raiseWindows();
        transferWindow->setVisible (true);
        transferOpen = true;
    }
    else if (transferOpen)
    {
        // Closing when not open does nothing.
        transferOpen = false;
        if (transferWindow != nullptr)
        {
            transferWindow->setVisible (false);
            transferWindow.reset();
        }
    }
}
