/*
 * Hosts the scan as a child, passing clicks on itself through, and hears the scan's change
 * messages until it is destroyed.
 */
#include "ui/setup/ConnectionCheck.h"

ConnectionCheck::ConnectionCheck (MidiCntrState& controller) : scan (controller)
{
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (scan);
    scan.addChangeListener (this);
}

ConnectionCheck::~ConnectionCheck()
{
    scan.removeChangeListener (this);
}
