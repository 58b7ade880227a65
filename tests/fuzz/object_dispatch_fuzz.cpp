// Arbitrary object messages fed to the receive dispatch, as the keyboard (or a broken cable) could
// send them: no message may read outside itself or any object it lands in, loop without end, or
// leave the current multi, the master or a program edit unreadable.
#include "fuzz/FuzzEntry.h"
#include "model/ObjectMessageDispatch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
    struct Model
    {
        std::array<ObjProgramEditClass, 16> edits;
        ObjMultiClass multi;
        ObjMasterClass master;
        std::unique_ptr<ObjectMessageDispatch> dispatch;
        size_t statusReplies = 0;

        Model()
        {
            std::array<ObjProgramEditClass*, 16> ptrs {};
            for (size_t i = 0; i < 16; ++i)
                ptrs[i] = &edits[i];
            dispatch = std::make_unique<ObjectMessageDispatch> (ptrs, multi, master,
                [this] (const uint8_t*, size_t) { ++statusReplies; });
        }
    };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::MessageManager::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Model model;

    // The first byte chooses how the input is cut into messages, so one input can carry several
    // parts (a zone after a common block, say) and the later ones meet what the earlier stored.
    if (size == 0)
        return 0;
    const size_t pieces = 1 + data[0] % 4;
    const uint8_t* p = data + 1;
    size_t left = size - 1;
    for (size_t i = 0; i < pieces && left > 0; ++i)
    {
        const size_t len = i + 1 == pieces ? left : std::max<size_t> (1, left / (pieces - i));
        model.dispatch->handleObjectMessage (p, len);
        p += len;
        left -= len;
    }

    // Every reader must stay inside what was stored.
    auto& m = model.multi;
    for (int z = 0; z < 16; ++z)
    {
        for (int section : { 43, 470, 35, 7, 39, 4 })
            for (int parameter : { 2, 17, 93, 257, 292, 10, 207, 100 })
                (void) m.getMultiParameter (section, z, parameter);
        (void) m.getZoneData (z);
    }
    (void) m.getZoneCount();
    for (int c = 0; c < 16; ++c)
        (void) model.master.getChannelProgram (c);
    for (auto& e : model.edits)
        if (e.getPart6Block().size() > 1u << 20)
            std::abort();
    return 0;
}
