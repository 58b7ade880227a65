#pragma once

#include <juce_events/juce_events.h>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

#include "model/ObjBankClass.h"
#include "model/ObjFXChainClass.h"
#include "model/ObjectNameSource.h"
#include "model/ParDes.h"
#include "model/ObjMasterClass.h"
#include "model/ObjMultiClass.h"
#include "model/ObjProgramEditClass.h"
#include "model/ObjectMessageDispatch.h"
#include "model/ObjProgramBankClass.h"
#include "model/ObjSetupBankClass.h"

// Object kinds as the keyboard numbers them.
namespace ObjectTypeCode
{
    enum : int
    {
        intonationTable = 103, song = 112, keyMap = 133, program = 138, algorithm = 149,
        effectPreset = 151, multi = 155, effectChain = 156, sample = 158, shiftPattern = 163,
        velocityPattern = 164, arpeggiator = 168
    };
}

// The mirror of the keyboard's object memory: one bank per object kind. Only the program, multi
// and effect-chain banks are ever filled; the others stay empty and accept no images.
class RV8Class : public juce::Component,
                 public juce::ChangeBroadcaster,
                 public ObjectNameSource
{
public:
    // Highest valid ids; the parser also looks for the next id, which bounds the last object.
    static constexpr int maxProgramEntries = 8191;
    static constexpr int maxMultiEntries = 8191;
    static constexpr int maxFxChainEntries = 8192;

    RV8Class();
    ~RV8Class() override;

    // Fills the program (138), multi (155) or effect-chain (156) bank: from bankFile when it is a
    // whole, well-formed bank of that type, else from the built-in records. Other types do nothing.
    // Returns true when the bank file was used.
    bool loadFactoryBank (int typeCode, juce::MemoryBlock bankFile = {});
    // The same for a bank file read as it is needed (its first `loaded` bytes and those from
    // `tailFrom` on are read; `rest` reads the others): true when the file was taken.
    bool loadFactoryBankFile (int typeCode, juce::MemoryBlock bankFile, size_t loaded, size_t tailFrom,
                              std::unique_ptr<ObjectBankStore::PendingBytes> rest);
    // The same for a whole bank file kept elsewhere: the bank reads it in place until it is edited.
    bool loadFactoryBank (int typeCode, KeptBytes bankFile);

    // The bank of a type code, nullptr for types without a bank.
    ObjBankClass* getBank (int typeCode) noexcept;
    const ObjBankClass* getBank (int typeCode) const noexcept;

    // The text of a value by display code; object numbers are shown with their names.
    juce::String getValueText (int displayCode, int value) const;
    juce::String getObjectDisplayName (int displayCode, int id) const;

    // An object's name; the bank's own guard makes this safe against bulk receive on another thread.
    juce::String getObjectName (int typeCode, int id) const override;


    // Empties block; for an existing program, fills it with the 133-byte common block (image bytes
    // 25..157) followed by the 20 name bytes.
    void getProgramCommonAndName (int id, juce::MemoryBlock& block) const;

    // Empties block; for an existing program, fills it with the program's virtual parameter area or
    // its assignment block.
    void getProgramVptArea (int id, juce::MemoryBlock& block) const;
    void getProgramAssignBlock (int id, juce::MemoryBlock& block) const;

    // An object reply from the keyboard (the system-exclusive bytes after F0), stored into the
    // program edits, the current multi or the master. Runs on the MIDI input thread.
    void handleObjectMessage (const uint8_t* message, size_t size);
    void handleObjectMessage (const std::vector<uint8_t>& message) { handleObjectMessage (message.data(), message.size()); }

    // Where status replies (command 90) go: the transfer record the controller keeps. Set before
    // MIDI input starts.
    std::function<void (const uint8_t*, size_t)> onStatusReply;

    // The edit of MIDI channel index 0..15 (out-of-range indexes are clamped).
    ObjProgramEditClass& getProgramEdit (int channelIndex) noexcept;
    const ObjProgramEditClass& getProgramEdit (int channelIndex) const noexcept;
    ObjMultiClass& getCurrentMulti() noexcept        { return *currentMulti; }
    const ObjMultiClass& getCurrentMulti() const noexcept { return *currentMulti; }
    ObjMasterClass& getMaster() noexcept             { return *master; }

    ObjProgramBankClass& getProgramBank() noexcept   { return *programBank; }
    ObjSetupBankClass& getSetupBank() noexcept       { return *setupBank; }
    const ObjSetupBankClass& getSetupBank() const noexcept { return *setupBank; }
    ObjFXChainClass& getFxChainBank() noexcept       { return *fxChainBank; }
    const ObjProgramBankClass& getProgramBank() const noexcept { return *programBank; }

    std::atomic<int> currentMultiId { 1 };

    ObjKeyMapClass keyMapBank;
    ObjArpClass arpBank;
    ObjPatIntClass intonationBank;
    ObjPatShiftClass shiftPatternBank;
    ObjPatVelClass velocityPatternBank;
    ObjAlgClass algorithmBank;
    ObjSampleClass sampleBank;
    ObjSongClass songBank;

    ParDes formatterHost;

    std::atomic<int> keyboardMode { 1 };

private:
    // Fills the bank of the type from its file where takeFile (bank, entries) takes it, else from the
    // built-in records; true when the file was taken.
    template <typename TakeFile>
    bool loadBank (int typeCode, TakeFile&& takeFile);

    std::array<std::unique_ptr<ObjProgramEditClass>, 16> programEdits;
    ObjProgramBankClass* programBank = nullptr;   // child components, deleted with the model
    ObjSetupBankClass* setupBank = nullptr;
    ObjMultiClass* currentMulti = nullptr;
    ObjFXChainClass* fxChainBank = nullptr;
    ObjMasterClass* master = nullptr;
    std::unique_ptr<ObjectMessageDispatch> dispatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RV8Class)
};
