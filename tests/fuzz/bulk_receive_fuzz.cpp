// The keyboard's replies during a bulk receive, as a broken keyboard or cable could send them: the
// engine must never read outside a reply, store an empty object, or ask more than once for each
// reply or time-out. The input is a run of replies (receive form, each ending in F7); a lone F7
// stands for a time-out.
#include "fuzz/FuzzEntry.h"
#include "link/BulkReceiveEngine.h"
#include "model/RV8Class.h"

#include <cstdint>
#include <cstdlib>

namespace
{
    struct ManualClock : MillisecondClock
    {
        double now = 0.0;
        juce::uint32 millisecondCounter() override  { return (juce::uint32) now; }
        double millisecondCounterHiRes() override   { return now; }
    };

    struct Rig
    {
        FIFO_Class record;
        std::atomic<bool> routing { false };
        RV8Class model;
        ManualClock clock;
        int sent = 0;

        Rig()  { model.loadFactoryBank (138); }
    };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::MessageManager::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Rig rig;
    rig.sent = 0;
    BulkReceiveEngine engine ({ rig.record, rig.routing, rig.model,
                                [] (const std::vector<uint8_t>&) { ++rig.sent; return true; },
                                [] { return 0u; }, rig.clock });
    if (! engine.startRange (138, 1, 3))
        std::abort();

    int replies = 0, timeouts = 0;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] != 0xF7)
            continue;
        if (i == start)
        {
            rig.clock.now += BulkReceiveEngine::defaultTimeoutMs + 1;
            engine.checkTimeout();
            ++timeouts;
        }
        else
        {
            rig.record.storeStatusReply (data + start, i + 1 - start);
            rig.record.dispatchPendingMessages();
            ++replies;
        }
        start = i + 1;
    }

    // One request to begin with, at most one per reply handled and one per time-out.
    if (rig.sent > 1 + replies + timeouts)
        std::abort();
    // A stored object holds at least one byte behind its name.
    for (const auto& o : engine.getOutcomes())
        if (o.result == BulkReceiveEngine::Result::stored && ! rig.model.getProgramBank().store.hasObject (o.objectId))
            std::abort();
    engine.cancel();
    if (rig.routing.load() || rig.record.isClaimed())
        std::abort();
    return 0;
}
