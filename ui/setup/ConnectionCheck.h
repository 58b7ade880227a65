#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

#include "ui/setup/MIDI_scan.h"

class MidiCntrState;

// How the MIDI set-up overlay offers the connection check: constructing one puts the scan over the
// given parent and starts it; onEnd runs on the message thread once the scan is over (the keyboard
// answered, or the user clicked the overlay), after the scan's own code has returned, so the owner
// may delete the check in there. Deleting it removes the overlay; a scan still running is cancelled
// and the ports of before are opened again.
class ConnectionCheck : private juce::ChangeListener
{
public:
    ConnectionCheck (MidiCntrState& controller, juce::Component& parent,
                     std::function<void (MIDI_scan::Outcome)> onEnd);
    ~ConnectionCheck() override;

    MIDI_scan& getScan() noexcept  { return scan; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    MIDI_scan scan;
    juce::Component::SafePointer<juce::Component> parent;
    std::function<void (MIDI_scan::Outcome)> ended;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
