/*
 * Shows the system's open and save dialogs asynchronously and turns their answers into a chosen
 * file. browse sets the mode's pattern and title, builds a Request and hands it to dialogs(),
 * which returns either the instance set for tests or a SystemDialogs made on first need. The
 * answer comes back through chosen, which for a save adds the mode's extension and asks before
 * replacing an existing file. The callbacks that reach the FileMan first check a SafePointer to
 * it, and do nothing once it is deleted.
 */
#include "ui/library/FileMan.h"

namespace
{
    // Shared by every FileMan and not owned: whoever sets it keeps it alive until it is set back
    // to nullptr.
    FileMan::Dialogs* dialogsForTests = nullptr;

    struct ModeFilter
    {
        int mode;
        const char* extension;
        const char* title;
    };

    // One row per mode; filterFor scans it in order and gives nullptr for a mode that is not
    // listed.
    constexpr ModeFilter modeFilters[] = {
        { loadArrangementMode, ".tz5arr",    "Load Arrangement" },
        { loadLibraryMode,     ".tz5arrlib", "Load Arrangements" },
        { loadBankMode,        ".fxb",       "Load Arrangement Bank" },
        { loadProgramMode,     ".fxp",       "Load VST Program" },
        { saveArrangementMode, ".tz5arr",    "Save Arrangement" },
        { saveLibraryMode,     ".tz5arrlib", "Save Arrangements" },
        { saveBankMode,        ".fxb",       "Save Arrangement Bank" },
        { saveProgramMode,     ".fxp",       "Save VST Program" },
    };

    const ModeFilter* filterFor (int mode)
    {
        for (const auto& f : modeFilters)
            if (f.mode == mode)
                return &f;
        return nullptr;
    }
}

// The system's file chooser and message boxes. Both are kept here, owned by their FileMan: when it
// goes (with the library window, as the editor closes), so do they, and their answers are dropped.
// A box left to the framework would outlive the editor and the plug-in.
class FileMan::SystemDialogs : public Dialogs
{
public:
    explicit SystemDialogs (FileMan& o) : owner (o) {}

    void choose (const Request& request, std::function<void (const juce::File&)> done) override
    {
        // Making a new chooser destroys the one kept before it.
        chooser = std::make_unique<juce::FileChooser> (request.title, request.startingPoint, request.filter);
        const int flags = juce::FileBrowserComponent::canSelectFiles
                          | (request.kind == saveDialogKind ? juce::FileBrowserComponent::saveMode
                                                            : juce::FileBrowserComponent::openMode);
        // The result is dropped once the FileMan is gone; an empty File means the dialog was
        // cancelled.
        chooser->launchAsync (flags, [safe = juce::Component::SafePointer<FileMan> (&owner), done] (const juce::FileChooser& fc)
        {
            if (safe != nullptr)
                done (fc.getResult());
        });
    }

    void confirmOverwrite (const juce::File& file, std::function<void (bool)> done) override
    {
        // Replace is the first button and answers 1, so any non-zero result counts as replace.
        show (juce::MessageBoxIconType::QuestionIcon, "File exists",
              "\"" + file.getFileName() + "\" already exists. Do you want to replace it?", "Replace", "Cancel",
              [safe = juce::Component::SafePointer<FileMan> (&owner), done] (int result)
              {
                  if (safe != nullptr)
                      done (result != 0);
              });
    }

    void reportFailure (const juce::String& message) override
    {
        show (juce::MessageBoxIconType::WarningIcon, "TZ5 Ombrel", message, "OK", {}, {});
    }

private:
    // The framework's own box (its look, its buttons: the first answers 1, a second 0), hidden
    // once answered and deleted with the next or with this.
    void show (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
               const juce::String& first, const juce::String& second, std::function<void (int)> done)
    {
        // One button when no second label is given, else two. The box stays owned here, as it is
        // not deleted on dismissal; making another box replaces and deletes it, so the callback
        // checks shown before hiding it.
        box.reset (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (title, message, first, second, {}, icon,
                                                                                  second.isEmpty() ? 1 : 2, nullptr));
        box->enterModalState (true, juce::ModalCallbackFunction::create ([shown = juce::Component::SafePointer<juce::Component> (box.get()), done] (int result)
        {
            if (shown != nullptr)
                shown->setVisible (false);
            // done is empty for reportFailure, which needs no answer.
            if (done)
                done (result);
        }), false);
    }

    FileMan& owner;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::AlertWindow> box;
};

void FileMan::setDialogsForTests (Dialogs* d) noexcept
{
    dialogsForTests = d;
}

FileMan::FileMan() = default;

FileMan::~FileMan() = default;

FileMan::Dialogs& FileMan::dialogs()
{
    // A test instance, when set, wins over the system's dialogs.
    if (dialogsForTests != nullptr)
        return *dialogsForTests;
    if (systemDialogs == nullptr)
        systemDialogs = std::make_unique<SystemDialogs> (*this);
    return *systemDialogs;
}

void FileMan::setFilters (int mode)
{
    // For example, saveBankMode leaves patterns holding "*.fxb" and sets the title "Save
    // Arrangement Bank".
    patterns.clear();
    if (const auto* f = filterFor (mode))
    {
        patterns.add (juce::String ("*") + f->extension);
        dialogTitle = f->title;
    }
}

juce::String FileMan::proposedFileName (const juce::String& name)
{
    // Dots and blanks at either end would make a hidden file, or a name of nothing but an extension.
    auto legal = juce::File::createLegalFileName (name).trim().trimCharactersAtStart (".").trim();
    // "..." trims down to nothing and so becomes "Untitled"; ".mix" becomes "mix".
    return legal.isEmpty() ? juce::String ("Untitled") : legal;
}

juce::File FileMan::withSaveExtension (const juce::File& chosen, int mode)
{
    const auto* f = filterFor (mode);
    // getFileExtension counts the dot. In saveBankMode "song" becomes "song.fxb" and "song.x"
    // becomes "song.x.fxb", while "song.ab" is kept as it is; a mode that is not listed keeps any
    // name.
    if (f == nullptr || chosen.getFileExtension().length() >= 3)
        return chosen;
    return juce::File (chosen.getFullPathName() + f->extension);
}

bool FileMan::browse (int kind, int mode, const juce::String& proposedName,
                      std::function<void (const juce::File&)> onChosen)
{
    // Checked first, so a bad kind leaves the filters untouched.
    if (kind != openDialogKind && kind != saveDialogKind)
        return false;

    setFilters (mode);

    Request request;
    request.kind = kind;
    request.title = dialogTitle;
    request.filter = kind == openDialogKind ? patterns.joinIntoString (";") + ";" : patterns.joinIntoString (";");
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    // Open starts in the user application data folder; save starts at a file of the proposed name
    // there, so the dialog offers that name.
    request.startingPoint = kind == openDialogKind ? appData : appData.getChildFile (proposedFileName (proposedName));

    dialogs().choose (request, [safe = juce::Component::SafePointer<FileMan> (this), kind, mode, onChosen] (const juce::File& file)
    {
        if (safe != nullptr)
            safe->chosen (kind, mode, file, onChosen);
    });
    // True as soon as the dialog is requested; the answer comes later, if at all.
    return true;
}

void FileMan::chosen (int kind, int mode, const juce::File& file, std::function<void (const juce::File&)> onChosen)
{
    if (file == juce::File())
        return;   // cancelled: nothing is chosen, the last path stays

    if (kind == openDialogKind)
    {
        chosenPath = file.getFullPathName();
        if (onChosen)
            onChosen (file);
        return;
    }

    // The overwrite question is asked here, about the name the file will really have.
    const auto target = withSaveExtension (file, mode);
    // A chosen directory ends the save with no callback and no message.
    if (target.isDirectory())
        return;

    // accept may run later, from the overwrite box, so it keeps its own SafePointer.
    auto accept = [safe = juce::Component::SafePointer<FileMan> (this), target, onChosen]
    {
        if (safe == nullptr)
            return;
        safe->chosenPath = target.getFullPathName();
        if (onChosen)
            onChosen (target);
    };

    if (! target.exists())
    {
        accept();
        return;
    }
    // Cancel leaves chosenPath as it was and runs nothing.
    dialogs().confirmOverwrite (target, [accept] (bool replace)
    {
        if (replace)
            accept();
    });
}

void FileMan::reportFailure (const juce::String& message)
{
    dialogs().reportFailure (message);
}

void FileMan::reportLibraryNotSaved (const juce::File& file, const juce::String& why, const juce::String& then)
{
    // `then` follows the closing parenthesis directly, so it brings its own leading punctuation.
    reportFailure ("The library could not be saved to \"" + file.getFullPathName() + "\" (" + why + ")" + then);
}
