#pragma once

// Something the editor keeps in the controller for the life of the processor (its decoded artwork),
// so that every editor that is opened and closed again reuses it. The controller owns it without
// knowing what it holds.
class EditorResources
{
public:
    virtual ~EditorResources() = default;
};
