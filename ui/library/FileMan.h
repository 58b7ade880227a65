#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

// Modes of the file dialogs: 8..11 open, 108..111 save an arrangement, a library, a VST bank, a VST
// program. Each mode has one wildcard pattern and a title.
enum FileDialogMode
{
    loadArrangementMode = 8,  loadLibraryMode = 9,  loadBankMode = 10,  loadProgramMode = 11,
    saveArrangementMode = 108, saveLibraryMode = 109, saveBankMode = 110, saveProgramMode = 111
};

enum FileDialogKind
{
    openDialogKind = 98,
    saveDialogKind = 99
};

// Picks a file for loading or saving through the system's file dialog, without a modal loop: the
// answer comes later through a callback, and never after the FileMan is gone. The owner keeps one
// FileMan for as long as it can open dialogs.
class FileMan : public juce::Component
{
public:
    // What the dialogs ask the user. The system's dialogs answer in the plug-in; tests put in their
    // own answers with setDialogsForTests.
    struct Request
    {
        int kind = openDialogKind;
        juce::String title;
        juce::String filter;              // "*.fxb;" to open, "*.fxb" to save
        juce::File startingPoint;
    };

    class Dialogs
    {
    public:
        virtual ~Dialogs() = default;
        // An empty file means the dialog was cancelled.
        virtual void choose (const Request& request, std::function<void (const juce::File&)> done) = 0;
        virtual void confirmOverwrite (const juce::File& file, std::function<void (bool replace)> done) = 0;
        virtual void reportFailure (const juce::String& message) = 0;
    };

    // nullptr gives the system's dialogs back.
    static void setDialogsForTests (Dialogs* dialogs) noexcept;

    FileMan();
    ~FileMan() override;

    // Sets the patterns and title of a mode; any other mode empties the patterns and keeps the title.
    void setFilters (int mode);

    // Shows the dialog. onChosen runs only when a file was chosen (and, for saving, an existing file
    // under the final name may be replaced); a cancelled dialog or an empty answer runs nothing.
    // False when the kind is neither open nor save.
    bool browse (int kind, int mode, const juce::String& proposedName,
                 std::function<void (const juce::File&)> onChosen);

    // Tells the user that a file could not be read or written.
    void reportFailure (const juce::String& message);

    // Tells the user that the library could not be saved to the file, why, and what became of its
    // entries (`then`, a sentence's end that follows the reason: ". Its entries are kept...").
    void reportLibraryNotSaved (const juce::File& file, const juce::String& why, const juce::String& then);

    // The name a save dialog proposes: a legal file name, "Untitled" when nothing of it is left.
    static juce::String proposedFileName (const juce::String& name);

    // A saved file without an extension of at least 3 characters (dot included) gets the mode's.
    static juce::File withSaveExtension (const juce::File& chosen, int mode);

    juce::String chosenPath;
    juce::String dialogTitle;
    juce::StringArray patterns;

private:
    class SystemDialogs;
    Dialogs& dialogs();
    void chosen (int kind, int mode, const juce::File& file, std::function<void (const juce::File&)> onChosen);

    std::unique_ptr<SystemDialogs> systemDialogs;
};
