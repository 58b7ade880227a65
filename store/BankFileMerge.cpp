#include "store/BankFileMerge.h"

#include "model/ObjectBankStore.h"
#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/StoreLog.h"
#include "store/UnsavedObjects.h"
#include "store/WholeFile.h"

#include <memory>
#include <optional>

juce::Result BankFileMerge::intoFile (const ObjectBankStore& bank, const std::vector<int>& ids, const juce::File& file)
{
    const int type = bank.getTypeCode();
    const int entries = bank.getMaxId() - 1;

    // Read afresh each time: a read error fails this merge alone, and the next one reads again.
    const auto now = WholeFile::read (file, DataFolder::maxBankFileBytes);
    if (now.status == WholeFile::ReadStatus::unreadable)
    {
        const auto why = "\"" + file.getFullPathName() + "\" cannot be read";
        storeLog (why + "; it is left as it is, and what was received is put into it later");
        return juce::Result::fail (why);
    }

    struct Kept
    {
        juce::File file;
        std::vector<int> ids;
        std::unique_ptr<ObjectBankStore> bank;
    };
    std::vector<Kept> kept;
    for (const auto& keptFile : UnsavedObjects::keptBeside (file))
    {
        juce::String whyNot;
        if (auto read = UnsavedObjects::read (keptFile, type, entries, whyNot))
        {
            kept.push_back ({ keptFile, std::move (read->ids), std::make_unique<ObjectBankStore>() });
            kept.back().bank->parseFactoryBank (type, std::move (read->bank), entries);
        }
        else if (keptFile.getSize() > 0)   // an empty one is still being written by the instance keeping it
        {
            storeLog ("\"" + keptFile.getFullPathName() + "\" is not put into \"" + file.getFullPathName() + "\" (" + whyNot
                      + "); it is left as it is");
        }
    }

    // The bytes of a bank with these objects as `from` holds them; none where the bytes are no bank
    // of this type, or have no place for one of them.
    const auto over = [type, entries] (const juce::MemoryBlock& bytes, const ObjectBankStore& from, const std::vector<int>& objects)
        -> std::optional<juce::MemoryBlock>
    {
        if (! ObjectBankStore::isWellFormedBank (type, bytes, entries))
            return std::nullopt;
        ObjectBankStore theirs;
        theirs.parseFactoryBank (type, bytes, entries);
        return from.withObjectsOver (theirs, objects);
    };

    std::optional<juce::MemoryBlock> merged;
    std::vector<juce::File> taken;
    const bool fromFile = now.status == WholeFile::ReadStatus::read && now.bytes.getSize() > 0;
    if (fromFile)
    {
        merged = now.bytes;
        for (const auto& k : kept)
        {
            if (merged)
                merged = over (*merged, *k.bank, k.ids);
            taken.push_back (k.file);
        }
        if (merged)
            merged = over (*merged, bank, ids);
        // Not a bank of this type (cut short, damaged), or one an object cannot be put into (a tag
        // gone in its middle): it is the user's, kept beside before the whole bank is written in
        // its place.
        if (! merged)
        {
            taken.clear();
            if (SafeWrite::keepAside (file, "damaged") == juce::File())
                return juce::Result::fail ("\"" + file.getFullPathName() + "\" is damaged and cannot be kept aside");
        }
    }
    if (! merged)
    {
        // The whole bank: with what was kept beside, and then this instance's own objects again.
        merged = bank.getData();
        for (const auto& k : kept)
        {
            if (auto next = over (*merged, *k.bank, k.ids))
            {
                merged = std::move (next);
                taken.push_back (k.file);
            }
        }
        if (! taken.empty())
            merged = over (*merged, bank, ids);
        if (! merged)
        {
            merged = bank.getData();
            taken.clear();
        }
    }

    if (! (fromFile && *merged == now.bytes))
        if (const auto written = SafeWrite::replaceFile (merged->getData(), merged->getSize(), file); written.failed())
            return written;
    // Only once they are in the file do the kept files go.
    for (const auto& k : taken)
    {
        if (k.deleteFile())
            storeLog ("put the objects kept in \"" + k.getFullPathName() + "\" into \"" + file.getFullPathName() + "\"");
        else
            storeLog ("put the objects kept in \"" + k.getFullPathName() + "\" into \"" + file.getFullPathName()
                      + "\", but could not remove it: remove it by hand, or they are put in again");
    }
    return juce::Result::ok();
}
