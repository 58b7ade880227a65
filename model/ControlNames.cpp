/*
 * Maps effect-slot numbers and controller numbers to the names the editor shows: fixed names
 * first, then numbered ranges.
 */
#include "model/ControlNames.h"

juce::String ControlNames::getFxSlotName (int n)
{
    switch (n)
    {
        case 0: return "Global";
        case 1: return "Synth";
        case 2: return "Aux 1";
        case 3: return "Aux 2";
        case 4: return "Prg Insert";
        default: break;
    }
    // 5 gives "Layer Insert 1" and 12 gives "Layer Insert 8"; every other number gives an empty
    // name.
    if (n >= 5 && n <= 12)
        return "Layer Insert " + juce::String (n - 4);
    return {};
}

juce::String ControlNames::getControllerSourceName (int n)
{
    // Any negative number, such as the -1 a control entry list keeps for none, reads NONE.
    if (n < 0)
        return "NONE";

    switch (n)
    {
        case 1:  return "MOD WHEEL";
        case 2:  return "BREATH";
        case 3:  return "KNOB 8";
        case 4:  return "CC PEDAL 2";
        case 9:  return "KNOB 9";
        case 11: return "CC PEDAL 1";
        case 12: return "SLIDER 1";
        case 13: return "SLIDER 2";
        case 14: return "KNOB 5";
        case 17: return "KNOB 6";
        case 18: return "KNOB 7";
        case 29: return "VARIATION";
        case 64: return "SW.PEDAL 1a";
        case 66: return "SW.PEDAL 2a";
        case 67: return "SW.PEDAL 2b";
        case 69: return "SWITCH 4";
        case 71: return "KNOB 1";
        case 72: return "KNOB 3";
        case 73: return "KNOB 2";
        case 79: return "KNOB 4";
        case 85: return "SWITCH 5";
        case 86: return "SWITCH 6";
        case 87: return "SWITCH 7";
        case 89: return "SWITCH 8";
        case 90: return "SWITCH 9";
        case 128: return "Description";
        default: break;
    }
    // The ranges are checked after the fixed names: 22 gives "SLIDER 3" and 28 gives "SLIDER 9".
    if (n >= 22 && n <= 28)
        return "SLIDER " + juce::String (n - 19);
    // 80 gives "SWITCH 1" and 83 gives "SWITCH 4".
    if (n >= 80 && n <= 83)
        return "SWITCH " + juce::String (n - 79);
    // Numbers left below 128 read as a generic controller; 128 itself was named above, and larger
    // numbers get "CC#".
    if (n < 128)
        return "CONTROLLER #" + juce::String (n);
    return "CC# " + juce::String (n);
}
