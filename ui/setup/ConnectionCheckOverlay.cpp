/*
 * Holds the scan as its only child, lets clicks on itself through and relays the scan's change
 * message as its own.
 */
#include "ui/setup/ConnectionCheckOverlay.h"

ConnectionCheckOverlay::ConnectionCheckOverlay (KeyboardConnection& connection) : scan (connection)
{
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (scan);
    scan.addChangeListener (this);
}

ConnectionCheckOverlay::~ConnectionCheckOverlay()
{
    scan.removeChangeListener (this);
}
