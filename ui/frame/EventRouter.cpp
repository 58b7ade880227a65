/*
 * Dispatches events from the editor feed to handlers registered per editor event kind or per
 * parameter index. Registration appends to two route lists, and drain takes everything queued in
 * one call, then passes editor events first and parameter events second to each matching route in
 * registration order.
 */
#include "ui/frame/EventRouter.h"

#include "link/roles/EditorFeed.h"
#include "link/roles/ParameterView.h"
#include "link/MidiEventCode.h"

EventRouter::EventRouter (EditorFeed& f, const ParameterView& p) : feed (f), parameters (p) {}

void EventRouter::showEveryGroup (GroupHandler handler)
{
    parameterRoutes.push_back ({ everyEntry, std::move (handler) });
}

void EventRouter::showEntry (int index, ParameterHandler handler)
{
    // The group is dropped, so an entry handler only gets the index and value.
    parameterRoutes.push_back ({ index, [h = std::move (handler)] (int, int i, int value) { h (i, value); } });
}

void EventRouter::showKind (int kind, EditorHandler handler)
{
    editorRoutes.push_back ({ kind, std::move (handler) });
}

void EventRouter::showEveryKind (EditorHandler handler)
{
    editorRoutes.push_back ({ everyKind, std::move (handler) });
}

void EventRouter::drain()
{
    std::vector<uint32_t> editorEvents;
    std::vector<uint64_t> parameterEvents;
    // Everything is taken from the feed in one call before any handler runs.
    feed.takeEditorEvents (editorEvents, parameterEvents);

    for (auto e : editorEvents)
        handleEditorEvent (e);
    for (auto e : parameterEvents)
        applyParameterEvent (e);
}

void EventRouter::handleEditorEvent (uint32_t code) const
{
    const EditorEvent event (code);
    // An event reaches every route of its own kind and every catch-all route, in registration
    // order.
    for (const auto& route : editorRoutes)
        if (route.kind == everyKind || route.kind == event.kind)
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
        if (route.index == everyEntry ? inTable : route.index == index)
            route.handler (group, index, value);
}
