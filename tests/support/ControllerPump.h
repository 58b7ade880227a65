#pragma once

#include <juce_events/juce_events.h>

#include "link/MidiCntrState.h"

// The message loop run until a controller's events have reached the editor (tests of the link and
// the layers above it).
namespace testsupport
{
    // Runs the message loop until every event the controller posted so far has reached the editor
    // (MainComp, as its drain) and the message loop is idle: nothing queued, the watcher has called
    // the listeners, the editor's drain has run and so has what it posted. What a test then finds in
    // the controller's queues was posted after this call.
    bool pumpUntilEventsDelivered (const MidiCntrState& controller, const juce::AsyncUpdater& editor,
                                   int timeoutMs = 10000);
}
