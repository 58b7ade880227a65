#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/frame/EditorPages.h"
#include "ui/setup/MIDI_scan.h"

class KeyboardConnection;

// The connection check as the editor opens it (set-up code 204): a layer over the whole editor that
// holds the scan at the notice's place and lets every click outside the scan through. Its change
// message says the scan is over (the keyboard answered, or the user clicked the notice); the editor
// then deletes it. Deleting it while a scan runs cancels the scan and opens the ports of before.
class ConnectionCheckOverlay : public EditorPages::ConnectionCheck,
                        private juce::ChangeListener
{
public:
    explicit ConnectionCheckOverlay (KeyboardConnection& connection);
    ~ConnectionCheckOverlay() override;

    void rescan() override                      { scan.rescan(); }
    MIDI_scan& getScan() noexcept               { return scan; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override  { sendChangeMessage(); }

    MIDI_scan scan;
};
