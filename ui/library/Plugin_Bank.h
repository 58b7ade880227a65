#pragma once

#include "ui/library/LibraryTab.h"
#include "ui/library/Plugin_File.h"

class ArrangementSlots;

// The PRESET BANK tab: the 64 arrangements the host sees as its programs, with VST bank (.fxb) and
// program (.fxp) files, making a slot the host's current program, renaming, and storing the live
// arrangement into a slot. Every change goes straight into the processor's bank.
class Plugin_Bank : public LibraryTab
{
public:
    enum Ids { loadBankId = 1211, saveBankId = 1209, applyId = 1206, renameId = 1203, setCurrentId = 1216,
               loadPresetId = 1222, savePresetId = 1220 };

    Plugin_Bank (EditorHost& host, const juce::File& libraryPath);
    ~Plugin_Bank() override;

    Plugin_File& getList() noexcept    { return pluginFile; }

    void refreshList() override;
    void updatePreview() override;
    void libButClicked (LibBut* source, int buttonId) override;
    void textMsgAnswered (int resultId, int buttonId) override;

    void openBankFile();
    void saveBankAs();
    void loadPresetIntoSlot (int slot);
    void savePresetOfSlot (int slot);
    void storeCurrentIntoSlot (const juce::String& name);

private:
    ArrangementSlots& bank() noexcept;
    bool hasSelection() const noexcept   { return pluginFile.hasSelectedSlot(); }
    int selectedSlot() const noexcept    { return pluginFile.getSelectedItem(); }
    void programNamesChanged();
    bool writeFile (const juce::File& file, const juce::MemoryBlock& data);

    Plugin_File pluginFile;
};
