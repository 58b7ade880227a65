/*
 * Persists the editor size in the settings store as two decimal strings, width and height
 * separately.
 */
#include "link/EditorSessionState.h"
#include "store/SettingsStore.h"

void EditorSessionState::setEditorSize (int width, int height)
{
    settingsStore.set (SettingsEntry::editorWidth, juce::String (width));
    settingsStore.set (SettingsEntry::editorHeight, juce::String (height));
}
