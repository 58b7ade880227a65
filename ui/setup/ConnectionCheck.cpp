#include "ui/setup/ConnectionCheck.h"

ConnectionCheck::ConnectionCheck (MidiCntrState& controller, juce::Component& p, std::function<void (MIDI_scan::Outcome)> onEnd)
    : scan (controller), parent (&p), ended (std::move (onEnd))
{
    p.addAndMakeVisible (scan);
    scan.addChangeListener (this);
    scan.rescan();
}

ConnectionCheck::~ConnectionCheck()
{
    alive.reset();
    scan.removeChangeListener (this);
    if (parent != nullptr)
        parent->removeChildComponent (&scan);
}

void ConnectionCheck::changeListenerCallback (juce::ChangeBroadcaster*)
{
    std::weak_ptr<bool> token = alive;
    const auto outcome = scan.getOutcome();
    juce::MessageManager::callAsync ([this, token, outcome]
    {
        if (! token.expired() && ended)
            ended (outcome);
    });
}
