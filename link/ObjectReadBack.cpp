/*
 * Links the bulk receive engine's finish to the owner's callback on the message thread; arrived is
 * true only when exactly one object was stored, and a weak token on alive drops a report that
 * lands after destruction.
 */
#include "link/ObjectReadBack.h"
#include "link/KeyboardTransactions.h"

ObjectReadBack::ObjectReadBack (BulkReceiveEngine::Link link, std::function<void (bool)> onEnd)
    : engine (std::move (link)), ended (std::move (onEnd))
{
    engine.onFinished = [this]
    {
        const bool arrived = engine.getProgress().stored == 1;
        std::weak_ptr<bool> token = alive;
        juce::MessageManager::callAsync ([this, token, arrived]
        {
            if (! token.expired() && ended)
                ended (arrived);
        });
    };
}

ObjectReadBack::~ObjectReadBack()
{
    // Reset before cancelling, so any report already posted finds its token expired and calls
    // nothing.
    alive.reset();
    engine.cancel();
}

bool ObjectReadBack::begin (int kind, int objectId)
{
    const int typeCode = KeyboardTransactions::typeCodeForKind (kind);
    return typeCode != 0 && engine.startSingle (typeCode, objectId);
}

void ObjectReadBack::cancel()
{
    engine.cancel();
}
