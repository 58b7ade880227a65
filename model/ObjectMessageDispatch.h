#pragma once

#include <array>
#include <functional>
#include <vector>

#include "model/ObjMasterClass.h"
#include "model/ObjMultiClass.h"
#include "model/ObjProgramEditClass.h"

// Takes one object message from the keyboard (the system-exclusive bytes after F0, F7 last) and
// stores what it carries into the channel's program edit, the current multi or the master; status
// replies go to the transfer record through the given handler. Runs on the MIDI input thread; each
// target guards itself, so readers on other threads see a part either before or after it lands.
//
// Every size, part, channel and command that is not expected is dropped without a change.
class ObjectMessageDispatch
{
public:
    static constexpr int numChannels = 16;
    using StatusReplyHandler = std::function<void (const uint8_t* message, size_t size)>;

    static constexpr uint8_t commandProgramEdit = 2;
    static constexpr uint8_t commandMaster = 4;
    static constexpr uint8_t commandMulti = 11;
    static constexpr uint8_t commandStatus = 0x5A;
    static constexpr uint8_t commandTransferStatus = 0x5B;

    static constexpr size_t layerPartSize = 376;
    static constexpr size_t programPart2Size = 118;
    static constexpr size_t multiNamePartSize = 84;
    static constexpr size_t multiCommonPartSize = 463;

    ObjectMessageDispatch (std::array<ObjProgramEditClass*, numChannels> programEdits,
                           ObjMultiClass& currentMulti, ObjMasterClass& master,
                           StatusReplyHandler statusReplies);

    void handleObjectMessage (const uint8_t* message, size_t size);
    void handleObjectMessage (const std::vector<uint8_t>& message)  { handleObjectMessage (message.data(), message.size()); }

private:
    void handleProgramEditPart (const uint8_t* m, size_t n);
    void handleMultiPart (const uint8_t* m, size_t n);

    std::array<ObjProgramEditClass*, numChannels> edits;
    ObjMultiClass& multi;
    ObjMasterClass& master;
    StatusReplyHandler onStatusReply;
};
