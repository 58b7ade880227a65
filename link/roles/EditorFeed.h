#pragma once

#include <cstdint>
#include <vector>

#include "link/stateListener.h"

// What the editor hears of changes made anywhere (host, keyboard, another page): a call when
// events wait, then the events themselves. Message thread, where the listeners are called too.
class EditorFeed
{
public:
    virtual ~EditorFeed() = default;

    virtual void addStateListener (stateListener* listener) = 0;
    virtual void removeStateListener (stateListener* listener) = 0;
    // Hands over every event posted since the last call, oldest first.
    virtual void takeEditorEvents (std::vector<uint32_t>& midiEvents, std::vector<uint64_t>& parameterEvents) = 0;
};
