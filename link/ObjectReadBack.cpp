#include "link/ObjectReadBack.h"

ObjectReadBack::ObjectReadBack (FIFO_Class& r, std::atomic<bool>& transferRouting, std::function<void()> onArrived)
    : record (r), routing (transferRouting), arrived (std::move (onArrived))
{
}

ObjectReadBack::~ObjectReadBack()
{
    if (watching)
        stop();
}

void ObjectReadBack::begin()
{
    endsSeen = record.getTransferEndCount();
    if (! watching)
        record.addChangeListener (this);
    watching = true;
    routing = true;
}

void ObjectReadBack::stop()
{
    record.removeChangeListener (this);
    watching = false;
    routing = false;
}

void ObjectReadBack::cancel()
{
    if (watching)
        stop();
}

void ObjectReadBack::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (! watching || record.getTransferEndCount() == endsSeen)
        return;
    stop();
    if (arrived)
        arrived();
}
