#pragma once

// The VST 2 opcodes the fst declarations know only by name: fst numbers each 100000 plus a line of
// its header, a number no host speaks. The numbers hosts send and expect are named in the plug-in's
// table of them (plugin/HostOpcodes.h); these are the pairs of a host's number and fst's stand-in:
// the plug-in's entry turns the host's numbers into the framework's on the way in and the framework's
// into the host's on the way out, and our test host speaks the host's as a host does.

#include <pluginterfaces/fst/aeffectx.h>

#include "plugin/HostOpcodes.h"

#include <cstdint>

namespace VstNumbers
{
    // The host's calls into the plug-in, and the plug-in's calls to the host, that fst numbers otherwise.
    using HostOpcodes::effSetBypass;
    using HostOpcodes::effGetTailSize;
    using HostOpcodes::effIdle;
    using HostOpcodes::effKeysRequired;
    using HostOpcodes::effGetNumMidiInputChannels;
    using HostOpcodes::effGetNumMidiOutputChannels;
    using HostOpcodes::audioMasterIOChanged;
    using HostOpcodes::audioMasterVendorSpecific;
    using HostOpcodes::audioMasterUpdateDisplay;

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
