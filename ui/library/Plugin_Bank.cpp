/*
 * The PRESET BANK tab's behaviour. Button clicks reach libButClicked, which either opens a file
 * dialog through FileMan::browse or opens the name overlay, whose answer comes back through
 * textMsgAnswered. Files are read through readOrReport and written through writeFile. Every change
 * to the processor's bank is followed by programNamesChanged, so the list repaints and the host
 * refreshes its program display. Each browse callback holds a SafePointer, so the callback does
 * nothing if the tab is gone before the dialog answers.
 */
#include "ui/library/Plugin_Bank.h"

#include "link/roles/ArrangementSlots.h"
#include "store/SafeWrite.h"
#include "store/VstPresetFiles.h"
#include "ui/frame/EditorHost.h"

namespace
{
    // What parse makes of the file's content, or nothing with the user told why.
    template <typename Parse>
    auto readOrReport (FileMan& files, const juce::File& file, Parse&& parse, const char* kind)
    {
        const auto content = VstPresetFiles::readFile (file);
        // A file that cannot be read gives an empty value of the same type parse returns, so an
        // unreadable file and unparsable content lead to the same report.
        auto parsed = content ? parse (content->getData(), content->getSize()) : decltype (parse (nullptr, 0)) {};
        if (! parsed)
            files.reportFailure ("\"" + file.getFileName() + "\" is not a TZ5 arrangement " + kind + ".");
        return parsed;
    }
}

// The list asks the host's ArrangementSlots for each row's name; the lambda keeps a reference to
// it, so that object must outlive the list.
Plugin_Bank::Plugin_Bank (EditorHost& h, const juce::File& path)
    : LibraryTab (h, path),
      pluginFile ([&slots = h.getArrangements()] (int slot) { return slots.getArrangementName (slot); })
{
    configureList (pluginFile);
    // A positive y counts from the top and a negative one from the bottom, so APPLY sits 80 pixels
    // above the bottom edge and LOAD BANK 10 below the top.
    addButtons ({ { "LOAD BANK", loadBankId, 10 }, { "SAVE BANK", saveBankId, 50 }, { "APPLY", applyId, -80 },
                  { "RENAME", renameId, -140 }, { "SET CURRENT", setCurrentId, -180 },
                  { "LOAD PRESET", loadPresetId, 90 }, { "SAVE PRESET", savePresetId, 130 } });
    setSize (500, 600);
    refreshList();
}

Plugin_Bank::~Plugin_Bank() = default;

ArrangementSlots& Plugin_Bank::bank() noexcept
{
    return host.getArrangements();
}

void Plugin_Bank::refreshList()
{
    setButtonShown (loadBankId, true);
    // The list is built with 64 rows, so SAVE BANK normally shows; it would hide only for an empty
    // list.
    setButtonShown (saveBankId, pluginFile.getRowCount() > 0);
    for (int id : { applyId, renameId, setCurrentId, loadPresetId, savePresetId })
        setButtonShown (id, hasSelection());
    // The empty name together with true hides the preview until a slot is chosen again.
    preview.showArrangement ({}, true);
}

void Plugin_Bank::updatePreview()
{
    if (! hasSelection())
        return;
    placePreview (340);
    // Read from the slot's bytes: a preview changes nothing the host saves.
    const auto record = bank().getArrangement (selectedSlot());
    // The programs are read out of the record's own bytes, and programLookup turns them into row
    // text.
    preview.fillRows (LibPreview::readRecordPrograms (record.data()), programLookup());
    preview.showArrangement (bank().getArrangementName (selectedSlot()), false);
}

void Plugin_Bank::programNamesChanged()
{
    pluginFile.repaint();
    // Telling the host that the program changed lets it re-read the renamed or replaced program
    // names.
    host.getAudioProcessor().updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
}

bool Plugin_Bank::writeFile (const juce::File& file, const juce::MemoryBlock& data)
{
    // Callers ignore the result; a failure is reported here with the full path and the error
    // message.
    const auto written = SafeWrite::replaceFile (data.getData(), data.getSize(), file);
    if (written.wasOk())
        return true;
    files.reportFailure ("\"" + file.getFullPathName() + "\" could not be written (" + written.getErrorMessage() + ").");
    return false;
}

void Plugin_Bank::openBankFile()
{
    files.browse (openDialogKind, loadBankMode, {}, [safe = juce::Component::SafePointer<Plugin_Bank> (this)] (const juce::File& file)
    {
        if (safe == nullptr)
            return;
        const auto chunk = readOrReport (safe->files, file, VstPresetFiles::readBankChunk, "bank");
        if (! chunk)
            return;
        // The whole bank chunk goes to the processor as its state, and the names and buttons are
        // then refreshed.
        safe->host.getAudioProcessor().setStateInformation (chunk->getData(), (int) chunk->getSize());
        safe->programNamesChanged();
        safe->refreshList();
    });
    // This runs as soon as browse returns; the callback refreshes again after a load.
    refreshList();
}

void Plugin_Bank::saveBankAs()
{
    files.browse (saveDialogKind, saveBankMode, "Untitled", [safe = juce::Component::SafePointer<Plugin_Bank> (this)] (const juce::File& file)
    {
        if (safe == nullptr)
            return;
        juce::MemoryBlock chunk;
        safe->host.getAudioProcessor().getStateInformation (chunk);
        safe->writeFile (file, VstPresetFiles::writeBank (chunk));
        safe->refreshList();
    });
    refreshList();
}

void Plugin_Bank::loadPresetIntoSlot (int slot)
{
    // The slot is captured by value when the button is clicked, so changing the selection while
    // the dialog is open does not redirect the load.
    files.browse (openDialogKind, loadProgramMode, {}, [safe = juce::Component::SafePointer<Plugin_Bank> (this), slot] (const juce::File& file)
    {
        if (safe == nullptr)
            return;
        const auto record = readOrReport (safe->files, file, VstPresetFiles::readProgram, "preset");
        if (! record)
            return;
        safe->bank().setArrangement (slot, *record);
        safe->programNamesChanged();
        // updatePreview shows the selected slot, which may no longer be the one just loaded.
        safe->updatePreview();
    });
}

void Plugin_Bank::savePresetOfSlot (int slot)
{
    // The record is copied before the dialog opens, so the file holds the slot as it was when SAVE
    // PRESET was clicked. The default file name is the slot name with trailing spaces trimmed.
    const auto record = bank().getArrangement (slot);
    files.browse (saveDialogKind, saveProgramMode, bank().getArrangementName (slot).trimEnd(),
                  [safe = juce::Component::SafePointer<Plugin_Bank> (this), record] (const juce::File& file)
    {
        if (safe != nullptr)
            safe->writeFile (file, VstPresetFiles::writeProgram (record));
    });
}

void Plugin_Bank::storeCurrentIntoSlot (const juce::String& name)
{
    if (! hasSelection())
        return;
    const int slot = selectedSlot();
    // The slot keeps its own bytes beyond the live values, whatever was applied before.
    bank().storeLiveArrangement (name.isEmpty() ? juce::String ("Untitled") : name, slot);
    programNamesChanged();
    refreshList();
    updatePreview();
}

void Plugin_Bank::libButClicked (LibBut*, int id)
{
    switch (id)
    {
        case loadBankId:    openBankFile(); break;
        case saveBankId:    saveBankAs(); break;

        case applyId:
            if (hasSelection())
                host.getAudioProcessor().setCurrentProgram (selectedSlot());
            break;

        case renameId:
            if (hasSelection())
            {
                const auto name = bank().getArrangementName (selectedSlot()).trimEnd();
                showNameDialog ("Rename " + name + ":", name, "CANCEL", "OK", renameId);
            }
            break;

        case setCurrentId:
            if (hasSelection())
            {
                auto name = bank().getArrangementName (selectedSlot());
                // A name starting with "---" or an empty name is offered as "Untitled", so the
                // user does not start from that text.
                if (name.startsWith ("---") || name.isEmpty())
                    name = "Untitled";
                showNameDialog ("Arrangement name: ", name, "CANCEL", "OK", setCurrentId);
            }
            break;

        case loadPresetId:
            if (hasSelection())
            {
                loadPresetIntoSlot (selectedSlot());
                // This shows the slot's present contents at once; the load callback shows them
                // again once the file is read.
                updatePreview();
            }
            break;

        case savePresetId:
            if (hasSelection())
                savePresetOfSlot (selectedSlot());
            break;

        default:
            break;
    }
}

void Plugin_Bank::textMsgAnswered (int resultId, int buttonId)
{
    // The text is read before the overlay is hidden; with no overlay it is empty.
    const auto text = overlay != nullptr ? overlay->getText() : juce::String();
    hideOverlay();
    // Cancel and NO close the overlay and change nothing.
    if (buttonId != TextInputCont::okId)
        return;

    if (resultId == renameId)
    {
        // An empty rename is ignored, but the list and preview are still refreshed.
        if (hasSelection() && text.isNotEmpty())
        {
            bank().setArrangementName (selectedSlot(), text);
            programNamesChanged();
        }
        refreshList();
        updatePreview();
    }
    else if (resultId == setCurrentId)
    {
        // An empty answer becomes "Untitled" inside storeCurrentIntoSlot.
        storeCurrentIntoSlot (text);
    }
}
