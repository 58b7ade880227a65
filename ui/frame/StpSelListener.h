#pragma once

#include <cstdint>

// Told of each event of the multi page's object list, in order.
class StpSelListener
{
public:
    virtual ~StpSelListener() = default;
    virtual void stpSelChanged (int64_t event) = 0;
};
