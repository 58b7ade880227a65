#pragma once

// Told when a window-tool strip is clicked, with the zone's code.
class winToolListener
{
public:
    virtual ~winToolListener() = default;
    virtual void winToolClicked (int zoneCode) = 0;
};
