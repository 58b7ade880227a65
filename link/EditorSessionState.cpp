#include "link/EditorSessionState.h"
#include "store/SettingsStore.h"

void EditorSessionState::setEditorSize (int width, int height)
{
    settingsStore.setEntry (6, juce::String (width));
    settingsStore.setEntry (7, juce::String (height));
}
