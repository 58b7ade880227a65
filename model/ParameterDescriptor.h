#pragma once

#include <juce_core/juce_core.h>

// How a change of a parameter travels to the keyboard.
namespace ParameterSendKind
{
    constexpr int none             = 0;
    constexpr int addressSequence  = 1;   // controllers 110-114 address, 118/119 value + 8192
    constexpr int channelValue     = 2;   // per-channel program select (system-exclusive 20)
    constexpr int globalValue      = 3;   // current multi (system-exclusive 11)
    constexpr int plainController4 = 4;
    constexpr int playingMode      = 5;
    constexpr int insertChain      = 12;
    constexpr int aux1Chain        = 13;
    constexpr int aux2Chain        = 14;
    constexpr int plainController  = 18;
    constexpr int programHigh      = 20;
    constexpr int programLow       = 21;
    constexpr int multiHigh        = 22;
    constexpr int multiLow         = 23;
}

// Which part of the table an entry belongs to.
namespace ParameterGroup
{
    constexpr int channel    = 15;
    constexpr int master     = 16;   // named from the master list; the table holds none
    constexpr int controller = 17;
    constexpr int global     = 19;
}

// One entry of the parameter table, as read back from its parallel arrays.
struct ParameterDescriptor
{
    int indexInGroup = 0;
    int sendKind = 0;
    int address = 0;
    int group = 0;
    int channel = 0;
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    int displayCode = 0;
    juce::String nameCode;
};
