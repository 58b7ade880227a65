#include "ui/frame/EventRouter.h"

#include "link/roles/EditorFeed.h"
#include "link/roles/ParameterView.h"
#include "link/MidiEventCode.h"

EventRouter::EditorEvent::EditorEvent (uint32_t code) noexcept
    : kind ((int) (code >> 24)),
      channel ((int) ((code >> 16) & 0x0F)),
      data1 ((int) ((code >> 8) & 0x7F)),
      data2 ((int) (code & 0x7F)),
      bend ((int) ((code >> 7) & 0xFF))
{
}

EventRouter::EventRouter (EditorFeed& f, const ParameterView& p) : feed (f), parameters (p) {}

void EventRouter::showGroup (int group, ParameterHandler handler)
{
    parameterRoutes.push_back ({ group, everyEntry, std::move (handler) });
}

void EventRouter::showEntry (int index, ParameterHandler handler)
{
    parameterRoutes.push_back ({ 0, index, std::move (handler) });
}

void EventRouter::showKind (int kind, EditorHandler handler)
{
    editorRoutes.push_back ({ kind, std::move (handler) });
}

void EventRouter::drain()
{
    std::vector<uint32_t> editorEvents;
    std::vector<uint64_t> parameterEvents;
    feed.takeEditorEvents (editorEvents, parameterEvents);

    for (auto e : editorEvents)
        handleEditorEvent (e);
    for (auto e : parameterEvents)
        applyParameterEvent (e);
}

void EventRouter::handleEditorEvent (uint32_t code) const
{
    const EditorEvent event (code);
    for (const auto& route : editorRoutes)
        if (route.kind == event.kind)
            route.handler (event);
}

void EventRouter::applyParameterEvent (uint64_t e) const
{
    if (ParameterEvent::kindOf (e) != (int) ParameterEvent::KIND_VALUE_CHANGED)
        return;

    const int index = ParameterEvent::indexOf (e);
    const int value = ParameterEvent::valueOf (e);
    // An index beyond the table has no group: only a route of its own entry takes it.
    const bool inTable = index < parameters.getParameterCount();
    const int group = inTable ? parameters.getParameterGroup (index) : 0;

    for (const auto& route : parameterRoutes)
        if (route.index == everyEntry ? (inTable && route.group == group) : route.index == index)
            route.handler (index, value);
}
