#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ParameterView;
class ObjectChoice;
class KeyboardConnection;
class LinkSettings;
class NotePlayer;
class EditorSession;
class Transfers;
class ArrangementSlots;
class EditorFeed;
struct EditorSkin;

// What the editor needs of the plug-in that shows it: the processor it edits, the roles through
// which it reaches the keyboard's state, the shared skin and the few processor calls the pages
// make. The processor implements it.
class EditorHost
{
public:
    virtual ~EditorHost() = default;

    virtual juce::AudioProcessor& getAudioProcessor() noexcept = 0;
    virtual EditorSkin& getSkin() noexcept = 0;

    virtual ParameterView& getParameters() noexcept = 0;
    virtual ObjectChoice& getObjects() noexcept = 0;
    virtual KeyboardConnection& getConnection() noexcept = 0;
    virtual LinkSettings& getLinkSettings() noexcept = 0;
    virtual NotePlayer& getNotePlayer() noexcept = 0;
    virtual EditorSession& getSession() noexcept = 0;
    virtual Transfers& getTransfers() noexcept = 0;
    virtual ArrangementSlots& getArrangements() noexcept = 0;
    virtual EditorFeed& getFeed() noexcept = 0;

    // A value edited in the editor: stored, reported to the host and sent to the keyboard.
    virtual void setParameterFromUi (int index, int raw) = 0;
    // PROGRAM (1) or MULTI (2) mode of the keyboard.
    virtual void setKeyboardMode (int mode) = 0;
};
