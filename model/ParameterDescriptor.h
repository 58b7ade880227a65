#pragma once

#include <juce_core/juce_core.h>

// How a change of a parameter travels to the keyboard.
namespace ParameterSendKind
{
    constexpr int none             = 0;
    constexpr int addressSequence  = 1;   // controllers 110-114 address, 118/119 value + 8192
    constexpr int programSelect    = 2;   // a channel's program select (system-exclusive 20)
    constexpr int currentMulti     = 3;   // the current multi (system-exclusive 11)
    constexpr int plainController4 = 4;
    constexpr int playingMode      = 5;
    // The keyboard's aux overrides (effect chain, on/off, modulation of aux 1 and aux 2): stored
    // and saved with an arrangement, never sent.
    constexpr int aux1Override     = 6;
    constexpr int aux2Override     = 7;
    constexpr int aux1OverrideOn   = 8;
    constexpr int aux2OverrideOn   = 9;
    constexpr int aux1OverrideMod  = 10;
    constexpr int aux2OverrideMod  = 11;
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
