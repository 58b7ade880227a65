#include "ui/setup/ConnectionCheckOverlay.h"

ConnectionCheckOverlay::ConnectionCheckOverlay (MidiCntrState& controller) : scan (controller)
{
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (scan);
    scan.addChangeListener (this);
}

ConnectionCheckOverlay::~ConnectionCheckOverlay()
{
    scan.removeChangeListener (this);
}
