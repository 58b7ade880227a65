#include "model/RV8Class.h"
#include "model/Factory_Banks_TZ5.h"
#include "model/FactoryRecords.h"

// Builds the keyboard model. The program bank, setup bank, current multi, effect-chain bank and
// master are hidden child components, and sixteen program edits are held by unique_ptr. A dispatch
// object sends incoming object messages to the edits, the current multi and the master, and passes
// status replies to onStatusReply. Three public loaders each give loadBank a callback that decides
// whether to take a bank file; when the file is not taken, loadBank fills the bank from the
// built-in records instead. The program getters read bytes from the program bank's store.
RV8Class::RV8Class()
{
    programBank = new ObjProgramBankClass();
    addChildComponent (programBank);

    // Plain pointers for the dispatch; the edits stay owned by programEdits.
    std::array<ObjProgramEditClass*, 16> edits {};
    for (size_t ch = 0; ch < programEdits.size(); ++ch)
    {
        programEdits[ch] = std::make_unique<ObjProgramEditClass>();
        edits[ch] = programEdits[ch].get();
    }

    setupBank = new ObjSetupBankClass();
    addChildComponent (setupBank);
    currentMulti = new ObjMultiClass();
    addChildComponent (currentMulti);
    fxChainBank = new ObjFXChainClass();
    addChildComponent (fxChainBank);
    master = new ObjMasterClass();
    addChildComponent (master);

    // onStatusReply is tested on every reply, so it may still be empty here. The lambda captures
    // this, so the dispatch must not outlive the model.
    dispatch = std::make_unique<ObjectMessageDispatch> (edits, *currentMulti, *master,
        [this] (const uint8_t* message, size_t size)
        {
            if (onStatusReply)
                onStatusReply (message, size);
        });
}

RV8Class::~RV8Class()
{
    // The dispatch holds references to the edits, the current multi and the master, so it goes
    // before any of them.
    dispatch.reset();
    // The edits are destroyed from channel 15 down to channel 0.
    for (auto it = programEdits.rbegin(); it != programEdits.rend(); ++it)
        it->reset();

    // Last added first.
    for (int i = getNumChildComponents(); --i >= 0;)
        delete getChildComponent (i);
}

ObjBankClass* RV8Class::getBank (int type) noexcept
{
    switch (type)
    {
        case ObjectTypeCode::intonationTable: return &intonationBank;
        case ObjectTypeCode::song:            return &songBank;
        case ObjectTypeCode::keyMap:          return &keyMapBank;
        case ObjectTypeCode::program:         return programBank;
        case ObjectTypeCode::algorithm:       return &algorithmBank;
        case ObjectTypeCode::multi:           return setupBank;
        case ObjectTypeCode::effectChain:     return fxChainBank;
        case ObjectTypeCode::sample:          return &sampleBank;
        case ObjectTypeCode::shiftPattern:    return &shiftPatternBank;
        case ObjectTypeCode::velocityPattern: return &velocityPatternBank;
        case ObjectTypeCode::arpeggiator:     return &arpBank;
        // effectPreset has a type code but no bank, so it lands here with every unknown code.
        default:                              return nullptr;
    }
}

bool RV8Class::loadFactoryBank (int type, juce::MemoryBlock bankFile)
{
    const auto size = bankFile.getSize();
    // A file held whole in memory: every byte counts as loaded, there is no separate tail and
    // there is no reader for missing bytes.
    return loadFactoryBankFile (type, std::move (bankFile), size, 0, nullptr);
}

bool RV8Class::loadFactoryBankFile (int type, juce::MemoryBlock bankFile, size_t loaded, size_t tailFrom,
                                    std::unique_ptr<ObjectBankStore::PendingBytes> rest)
{
    return loadBank (type, [&] (ObjBankClass& bank, int entries)
    {
        // A bank file cut short by a failed write, or any file that is not a bank of this type, would
        // leave the bank without objects; the built-in records serve instead. Of a file read in part,
        // its ends decide; where the last id's tag lies further from the end than was read, the whole
        // file.
        const auto size = bankFile.getSize();
        // A loaded count past the file's end is clamped to it.
        loaded = std::min (loaded, size);
        // For a part-read file, tailFrom tells the check where the read tail begins; a whole file
        // passes 0.
        bool useFile = size > 0 && ObjectBankStore::isWellFormedBank (type, bankFile.getData(), size, entries,
                                                                       loaded < size ? tailFrom : 0);
        // The first check failed on part-read data, so when a reader is given, the missing bytes
        // are read into the block after the loaded part and the whole file is checked again.
        if (! useFile && loaded < size && rest != nullptr
            && rest->read (loaded, static_cast<char*> (bankFile.getData()) + loaded, size - loaded))
        {
            loaded = size;
            useFile = ObjectBankStore::isWellFormedBank (type, bankFile, entries);
        }
        if (useFile)
            bank.store.parseBankFile (type, std::move (bankFile), loaded, std::move (rest), entries);
        return useFile;
    });
}

bool RV8Class::loadFactoryBank (int type, KeptBytes bankFile)
{
    return loadBank (type, [&] (ObjBankClass& bank, int entries)
    {
        // Kept bytes are always whole, so no tail offset is needed.
        const bool useFile = bankFile.size > 0
                          && ObjectBankStore::isWellFormedBank (type, bankFile.data, bankFile.size, entries, 0);
        if (useFile)
            bank.store.parseKeptBank (type, std::move (bankFile), entries);
        return useFile;
    });
}

template <typename TakeFile>
bool RV8Class::loadBank (int type, TakeFile&& takeFile)
{
    Factory_Banks_TZ5 loader;
    loader.setBounds (0, 0, 600, 400);

    ObjBankClass* bank = nullptr;
    int entries = 0;
    // entries is the highest valid id for the bank's type: 8191 for programs and multis, 8192 for
    // effect chains.
    switch (type)
    {
        case ObjectTypeCode::program:     bank = programBank; entries = maxProgramEntries; break;
        case ObjectTypeCode::multi:       bank = setupBank;   entries = maxMultiEntries;   break;
        case ObjectTypeCode::effectChain: bank = fxChainBank; entries = maxFxChainEntries; break;
        default: return false;
    }

    if (takeFile (*bank, entries))
        return true;
    // This path is reached whenever the file is refused, so the bank is still filled; the false
    // return reports only that the file was not used.
    const auto records = FactoryRecords::view (type);
    bank->store.parseBuiltInBank (type, records.data, records.size, entries);
    return false;
}

void RV8Class::getProgramCommonAndName (int id, juce::MemoryBlock& block) const
{
    block.reset();
    const auto& store = programBank->store;
    if (store.getObjectOffset (id) == -1)
        return;

    // 133 common bytes followed by 20 name bytes gives 153.
    block.setSize (153);
    auto* bytes = static_cast<uint8_t*> (block.getData());
    // Image bytes 25 to 157, the common block.
    for (int i = 0; i < 133; ++i)
        bytes[i] = store.readByte (id, 25 + i);
    // The name comes from image bytes 0 to 19.
    for (int i = 0; i < 20; ++i)
        bytes[133 + i] = store.readByte (id, i);
}

//======================================================================================================
const ObjBankClass* RV8Class::getBank (int typeCode) const noexcept
{
    // Reuses the non-const switch; that function only returns a pointer and changes nothing.
    return const_cast<RV8Class*> (this)->getBank (typeCode);
}

juce::String RV8Class::getObjectName (int typeCode, int id) const
{
    const auto* bank = getBank (typeCode);
    return bank != nullptr ? bank->store.getObjectName (id) : juce::String();
}

juce::String RV8Class::getValueText (int displayCode, int value) const
{
    // Passes the model as the name source, so object numbers can be shown with their names.
    return ParDes::getValueText (displayCode, value, this);
}

juce::String RV8Class::getObjectDisplayName (int displayCode, int id) const
{
    return ParDes::getObjectDisplayName (displayCode, id, this);
}


void RV8Class::getProgramVptArea (int id, juce::MemoryBlock& block) const
{
    block.reset();
    if (programBank->store.getObjectOffset (id) == -1)
        return;
    block = programBank->getVptArea (id);
}

void RV8Class::getProgramAssignBlock (int id, juce::MemoryBlock& block) const
{
    block.reset();
    if (programBank->store.getObjectOffset (id) == -1)
        return;
    block = programBank->getPostVptBlock (id);
}

void RV8Class::handleObjectMessage (const uint8_t* message, size_t size)
{
    dispatch->handleObjectMessage (message, size);
}

ObjProgramEditClass& RV8Class::getProgramEdit (int channelIndex) noexcept
{
    // An out-of-range channel is clamped into 0 to 15: 20 reads the edit of channel 15, and -1
    // reads channel 0.
    return *programEdits[(size_t) juce::jlimit (0, 15, channelIndex)];
}

const ObjProgramEditClass& RV8Class::getProgramEdit (int channelIndex) const noexcept
{
    return *programEdits[(size_t) juce::jlimit (0, 15, channelIndex)];
}
