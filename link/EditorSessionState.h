/*
 * Holds editor state that survives closing and reopening the window: plain fields kept in memory,
 * with only the editor size written through to the settings store. Pages are kept as a pair so the
 * editor can step back once.
 */
#pragma once

#include <cstdint>

#include "link/roles/EditorSession.h"

class SettingsStore;

// Editor state that outlives one editor window, and the editor's size kept in the settings.
// Message thread only.
class EditorSessionState final : public EditorSession
{
public:
    // Keeps a reference to the settings store, which must outlive this object.
    explicit EditorSessionState (SettingsStore& settings) : settingsStore (settings) {}

    bool isAboutShown() const noexcept override         { return aboutShown != 0; }
    void setAboutShown (bool shown) noexcept override   { aboutShown = shown ? 1 : 0; }
    int getMidiChannel() const noexcept                 { return midiChannel; }   // 0..15
    // Stored as given, with no range check.
    void setMidiChannel (int channel) noexcept override { midiChannel = channel; }
    bool isKeyboardShown() const noexcept override      { return keyboardShown; }
    void setKeyboardShown (bool shown) noexcept override { keyboardShown = shown; }
    int getKeyboardOctave() const noexcept              { return keyboardOctave; }
    // Octave and velocity are stored unchecked as well.
    void setKeyboardOctave (int octave) noexcept        { keyboardOctave = octave; }
    int getFixedVelocity() const noexcept               { return fixedVelocity; }
    void setFixedVelocity (int velocity) noexcept       { fixedVelocity = velocity; }
    int getHostModChannel() const noexcept              { return hostModChannel; }
    int getSelectedMulti() const noexcept override      { return selectedMulti; }
    void setSelectedMulti (int multi) noexcept override { selectedMulti = multi; }
    int getCurrentPage() const noexcept override        { return currentPage; }
    int getPreviousPage() const noexcept override       { return previousPage; }
    // Each call moves the current page into previousPage, so recording the same page twice leaves
    // both equal and only one step back is remembered.
    void recordPage (int pageCode) override             { previousPage = currentPage; currentPage = pageCode; }
    void setEditorSize (int width, int height) override;

private:
    SettingsStore& settingsStore;
    // Held as 0 or 1 and read back as a bool.
    uint8_t aboutShown = 0;
    int midiChannel = 0;
    int currentPage = 0, previousPage = 0;
    bool keyboardShown = false;
    int keyboardOctave = 3;
    int fixedVelocity = 100;
    uint8_t hostModChannel = 255;   // none of the 16: the wheel is not queued for the host
    int selectedMulti = 0;
};
