#pragma once

#include <cstdint>

class StsCont;

// Told by a parameter control of each gesture, as a page event (kind, parameter, type and channel, value).
class StsContListener
{
public:
    virtual ~StsContListener() = default;
    virtual void stsContChanged (StsCont* source, int64_t event) = 0;
};
