#pragma once

#include <functional>
#include <memory>

#include "link/BulkReceiveEngine.h"

// The read-back that follows writing a program or a multi to the keyboard: the object is fetched
// again through the bulk receive engine and stored in its bank. A refusal, a time-out or a bad reply
// is a failure and the local object stays as it is. The end is reported on the message thread after
// the engine's own code has returned, so the owner may delete the read-back (and itself) in there.
class ObjectReadBack
{
public:
    ObjectReadBack (BulkReceiveEngine::Link link, std::function<void (bool arrived)> onEnd);
    ~ObjectReadBack();

    // Kind 2 (program) or 11 (multi); false when nothing was started (another transfer runs, or the
    // kind or number is not one the keyboard stores).
    bool begin (int kind, int objectId);
    // Stops at once: routing off, nothing reported.
    void cancel();
    bool isWatching() const noexcept  { return engine.isRunning(); }

    const BulkReceiveEngine& getEngine() const noexcept { return engine; }

private:
    BulkReceiveEngine engine;
    std::function<void (bool)> ended;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
