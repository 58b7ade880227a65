#pragma once

// The VST 2 opcodes the fst declarations know only by name: fst numbers each 100000 plus a line of
// its header, a number no host speaks. These are the numbers hosts send and expect, and the one place
// that names them; the plug-in's entry turns the host's numbers into the framework's on the way in and
// the framework's into the host's on the way out, and our test host speaks them as a host does.

#include <pluginterfaces/fst/aeffectx.h>

#include <cstdint>

namespace VstNumbers
{
    // The host's calls into the plug-in.
    constexpr int32_t effSetBypass = 44;
    constexpr int32_t effGetTailSize = 52;
    constexpr int32_t effIdle = 53;
    constexpr int32_t effKeysRequired = 57;
    constexpr int32_t effGetNumMidiInputChannels = 78;
    constexpr int32_t effGetNumMidiOutputChannels = 79;

    // The plug-in's calls to the host.
    constexpr int32_t audioMasterIOChanged = 13;
    constexpr int32_t audioMasterVendorSpecific = 35;
    constexpr int32_t audioMasterUpdateDisplay = 42;

    // Every number at or past this is one of fst's stand-ins, never a host's.
    constexpr int32_t firstPlaceholder = 100000;

    struct Pair
    {
        int32_t host, framework;
    };

   #pragma GCC diagnostic push
   #pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Of the calls into the plug-in, those the framework answers under fst's stand-ins. The framework
    // knows no idle of its own: a host's effIdle reaches it as a number it answers 0.
    inline constexpr Pair effectOpcodes[] {
        { effSetBypass, ::effSetBypass },
        { effGetTailSize, ::effGetTailSize },
        { effIdle, ::effIdle },
        { effKeysRequired, ::effKeysRequired },
        { effGetNumMidiInputChannels, ::effGetNumMidiInputChannels },
        { effGetNumMidiOutputChannels, ::effGetNumMidiOutputChannels },
    };
    // Of the framework's calls to the host, those it makes under fst's stand-ins.
    inline constexpr Pair hostOpcodes[] {
        { audioMasterIOChanged, ::audioMasterIOChanged },
        { audioMasterVendorSpecific, ::audioMasterVendorSpecific },
        { audioMasterUpdateDisplay, ::audioMasterUpdateDisplay },
    };
   #pragma GCC diagnostic pop

    // The framework's number for a host's call into the plug-in; -1 for one of fst's stand-ins, which
    // no host means and the framework must not take for the call it stands for.
    constexpr int32_t effectOpcodeForFramework (int32_t hostOpcode) noexcept
    {
        for (const auto& p : effectOpcodes)
            if (p.host == hostOpcode)
                return p.framework;
        return hostOpcode >= firstPlaceholder ? -1 : hostOpcode;
    }

    // The host's number for a call of the framework's to the host.
    constexpr int32_t hostOpcodeFromFramework (int32_t frameworkOpcode) noexcept
    {
        for (const auto& p : hostOpcodes)
            if (p.framework == frameworkOpcode)
                return p.host;
        return frameworkOpcode;
    }
}
