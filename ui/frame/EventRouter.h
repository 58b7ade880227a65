#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/frame/EditorEvent.h"

class EditorFeed;
class ParameterView;

// The controller's events to the views that show them, by table. A parameter event goes to the views
// registered for every entry of the parameter table (with the group of its index), or for that one
// entry; an editor event (a note, a wheel, a change of the keyboard's state) goes to the views
// registered for its kind (or for every kind). A view that shows more registers a handler here rather
// than adding a branch. An event's handlers run in the order they were registered; each handler
// decides whether its view is shown.
class EventRouter
{
public:
    using ParameterHandler = std::function<void (int index, int value)>;
    using GroupHandler = std::function<void (int group, int index, int value)>;
    using EditorHandler = std::function<void (const EditorEvent& event)>;

    EventRouter (EditorFeed& feed, const ParameterView& parameters);

    // Every entry of the parameter table, with its group.
    void showEveryGroup (GroupHandler handler);
    // One entry, known by its index alone: it arrives even while the table is not built.
    void showEntry (int index, ParameterHandler handler);
    // Editor events of one kind, or of every kind.
    void showKind (int kind, EditorHandler handler);
    void showEveryKind (EditorHandler handler);

    // Everything the controller posted since the last drain: a selection asked for elsewhere is made
    // first, so that its event finds the images in place; then the editor events, then the
    // parameter events, each in the order posted.
    void drain();
    void handleEditorEvent (uint32_t code) const;
    // Only value changes are shown.
    void applyParameterEvent (uint64_t event) const;

private:
    static constexpr int everyEntry = -1, everyKind = -1;

    struct ParameterRoute { int index; GroupHandler handler; };
    struct EditorRoute { int kind; EditorHandler handler; };

    EditorFeed& feed;
    const ParameterView& parameters;
    std::vector<ParameterRoute> parameterRoutes;
    std::vector<EditorRoute> editorRoutes;
};
