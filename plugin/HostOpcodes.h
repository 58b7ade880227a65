#pragma once

// The VST 2 opcodes by the numbers hosts send and expect, and what each of the host's calls into the
// plug-in is: a question, a change of the plug-in's state, a call that drives its editor, and which
// of them a window thread of a host makes for the editor. The one place that names them: the gate
// (which calls may pass on what waits, and which threads are the host's own), the VST 2 entry (which
// turns them into the framework's stand-ins, VstNumbers.h) and our test host read them here.
// Plain constants: no framework, no declarations of the interface.

#include <cstdint>

namespace HostOpcodes
{
    // The host's calls into the plug-in.
    constexpr int32_t effOpen = 0;
    constexpr int32_t effClose = 1;
    constexpr int32_t effSetProgram = 2;
    constexpr int32_t effGetProgram = 3;
    constexpr int32_t effGetProgramName = 5;
    constexpr int32_t effGetParamLabel = 6;
    constexpr int32_t effGetParamDisplay = 7;
    constexpr int32_t effGetParamName = 8;
    constexpr int32_t effSetSampleRate = 10;
    constexpr int32_t effSetBlockSize = 11;
    constexpr int32_t effMainsChanged = 12;
    constexpr int32_t effEditGetRect = 13;
    constexpr int32_t effEditOpen = 14;
    constexpr int32_t effEditClose = 15;
    constexpr int32_t effEditIdle = 19;
    constexpr int32_t effGetChunk = 23;
    constexpr int32_t effSetChunk = 24;
    constexpr int32_t effProcessEvents = 25;
    constexpr int32_t effCanBeAutomated = 26;
    constexpr int32_t effGetProgramNameIndexed = 29;
    constexpr int32_t effGetPlugCategory = 35;
    constexpr int32_t effSetBypass = 44;
    constexpr int32_t effGetEffectName = 45;
    constexpr int32_t effGetVendorString = 47;
    constexpr int32_t effGetProductString = 48;
    constexpr int32_t effGetVendorVersion = 49;
    constexpr int32_t effVendorSpecific = 50;
    constexpr int32_t effCanDo = 51;
    constexpr int32_t effGetTailSize = 52;
    constexpr int32_t effIdle = 53;
    constexpr int32_t effGetParameterProperties = 56;
    constexpr int32_t effKeysRequired = 57;
    constexpr int32_t effGetVstVersion = 58;
    constexpr int32_t effEditKeyDown = 59;
    constexpr int32_t effEditKeyUp = 60;
    constexpr int32_t effBeginSetProgram = 67;
    constexpr int32_t effEndSetProgram = 68;
    constexpr int32_t effStartProcess = 71;
    constexpr int32_t effStopProcess = 72;
    constexpr int32_t effGetNumMidiInputChannels = 78;
    constexpr int32_t effGetNumMidiOutputChannels = 79;

    // The vendor-specific call through which hosts tell the editor's scale (index, value; the scale
    // in opt).
    constexpr int32_t contentScaleIndex = 0x50726553;   // 'PreS'
    constexpr int32_t contentScaleValue = 0x41654373;   // 'AeCs'

    // The plug-in's calls to the host that the declarations number otherwise.
    constexpr int32_t audioMasterIOChanged = 13;
    constexpr int32_t audioMasterVendorSpecific = 35;
    constexpr int32_t audioMasterUpdateDisplay = 42;

    // What a call of the host's into the plug-in is.
    struct Call
    {
        int32_t opcode;
        bool question;        // only asks (names, texts, a chunk asked for, canDo, sizes)
        bool changesState;    // changes the plug-in's state (open, programs, chunks, rate, switching)
        bool drivesEditor;    // opens, closes or idles the editor, or idles the plug-in
        bool editorThreads;   // made by a host's window thread for the editor (its calls, and the
                              // programs and chunks some hosts load there for the editor to show)
    };

    inline constexpr Call calls[] {
        //  opcode                       question changes editor window thread
        { effOpen,                       false,   true,   false,  false },
        { effSetProgram,                 false,   true,   false,  true },
        { effGetProgram,                 true,    false,  false,  false },
        { effGetProgramName,             true,    false,  false,  false },
        { effGetParamLabel,              true,    false,  false,  false },
        { effGetParamDisplay,            true,    false,  false,  false },
        { effGetParamName,               true,    false,  false,  false },
        { effSetSampleRate,              false,   true,   false,  false },
        { effSetBlockSize,               false,   true,   false,  false },
        { effMainsChanged,               false,   true,   false,  false },
        { effEditGetRect,                true,    false,  false,  true },
        { effEditOpen,                   false,   false,  true,   true },
        { effEditClose,                  false,   false,  true,   true },
        { effEditIdle,                   false,   false,  true,   true },
        { effGetChunk,                   true,    false,  false,  false },
        { effSetChunk,                   false,   true,   false,  true },
        { effCanBeAutomated,             true,    false,  false,  false },
        { effGetProgramNameIndexed,      true,    false,  false,  false },
        { effGetPlugCategory,            true,    false,  false,  false },
        { effSetBypass,                  false,   true,   false,  false },
        { effGetEffectName,              true,    false,  false,  false },
        { effGetVendorString,            true,    false,  false,  false },
        { effGetProductString,           true,    false,  false,  false },
        { effGetVendorVersion,           true,    false,  false,  false },
        { effCanDo,                      true,    false,  false,  false },
        { effGetTailSize,                true,    false,  false,  false },
        { effIdle,                       false,   false,  true,   true },
        { effGetParameterProperties,     true,    false,  false,  false },
        { effGetVstVersion,              true,    false,  false,  false },
        { effEditKeyDown,                false,   false,  false,  true },
        { effEditKeyUp,                  false,   false,  false,  true },
        { effBeginSetProgram,            false,   true,   false,  true },
        { effEndSetProgram,              false,   true,   false,  true },
        { effStartProcess,               false,   true,   false,  false },
        { effStopProcess,                false,   true,   false,  false },
    };

    // The row of a call; a call without one is none of these.
    constexpr Call callOf (int32_t opcode) noexcept
    {
        for (const auto& c : calls)
            if (c.opcode == opcode)
                return c;
        return { opcode, false, false, false, false };
    }

    constexpr bool isQuestion (int32_t opcode) noexcept          { return callOf (opcode).question; }
    constexpr bool isEditorThreadsCall (int32_t opcode) noexcept { return callOf (opcode).editorThreads; }
    constexpr bool changesStateOrDrivesEditor (int32_t opcode) noexcept
    {
        const auto c = callOf (opcode);
        return c.changesState || c.drivesEditor;
    }
}
