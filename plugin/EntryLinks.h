#pragma once

#include <pluginterfaces/fst/aeffectx.h>

#include <atomic>
#include <cstdint>

#include "plugin/HostBlockPieces.h"
#include "plugin/HostEventFilter.h"

class HostCallGate;
class HostEventInbox;

// What the plug-in's VST 2 entry (vst2shim/VstEntry.cpp) reaches of an instance. The framework hands
// the entry nothing of the processor but its vendor-specific call, which the host reaches too: the
// calls under these tags are the entry's alone, and the entry never lets a host's vendor-specific call
// with one of them through. The one lookup returns everything the entry needs on the audio thread
// (the callback, the gate, the inbox) together, at the cost of one call that only loads.
namespace EntryLinks
{
    struct Instance
    {
        Instance (HostCallGate& g, HostEventInbox& i) noexcept : gate (g), inbox (i) {}

        // The host callback the instance was made with: stored by the entry once, before the host has
        // the instance; read on any thread, the audio thread's too.
        std::atomic<audioMasterCallback> host { nullptr };
        HostCallGate& gate;       // which thread tells the host what
        HostEventInbox& inbox;    // the host's events of the block
        // The editor's size as the entry answers a size question while no editor is open; the host
        // may keep the pointer until its next call.
        ERect editorRect {};
        // The scale the host last asked the editor to draw at (the framework applies it to the next
        // editor it builds): the entry's answer is in the host's pixels too.
        std::atomic<float> editorScale { 1.0f };
        // How the host's blocks reach the framework: the entry's alone.
        HostBlockPieces pieces;
    };

    // The lookup: answers the address of the instance's Instance.
    constexpr int32_t linksTag = 0x5A745A4C;           // 'ZtZL'
    // Whether the instance has an editor (1) or not (0).
    constexpr int32_t editorTag = 0x5A745A45;          // 'ZtZE'
    // The size the editor opens at: width in the high 16 bits, height in the low.
    constexpr int32_t editorSizeTag = 0x5A745A53;      // 'ZtZS'
    // A host's parameter write (index in value, the host's value in opt), for the processor's setter.
    // The framework's wrapper would drop a value equal to what getParameter reads, and it keeps a flag
    // per thread id that it allocates at the first write from a thread it has not seen.
    constexpr int32_t hostWriteTag = 0x5A745A57;       // 'ZtZW'
    // The host closes the instance: what the instance still has to tell the host (what waits, the
    // ends of gestures still open) goes now, on the closing thread, before the entry takes any lock.
    constexpr int32_t closingTag = 0x5A745A43;         // 'ZtZC'

    // Whether a vendor-specific call's index is the entry's: every tag of the range these take but
    // the count of dropped host events, which a host may read.
    constexpr bool isPrivate (int32_t index) noexcept
    {
        return (index & ~0xFF) == (linksTag & ~0xFF) && index != HostEventFilter::droppedEventsTag;
    }
}
