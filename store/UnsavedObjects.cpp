/*
 * Writes, lists and reads back the files that keep a bank's unsaved objects. keepBeside lays out a
 * fixed header, the ids and the bank, then hands the image to a write that takes a name no file
 * has had. keptBeside finds such files beside the bank file and orders them. read checks each part
 * in the order it was written before giving back the ids and the bank.
 */
#include "store/UnsavedObjects.h"

#include "model/ObjectBankStore.h"
#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/WholeFile.h"

#include <algorithm>
#include <cstring>

namespace
{
    const juce::String objectsKeptWhy = "unsaved";

    // "TZ5 kept objects", the bank's type, the number of ids, the ids (32-bit little-endian each),
    // then the bank.
    constexpr char keptMagic[] = "TZ5 kept objects";
    constexpr size_t keptMagicLength = sizeof (keptMagic) - 1;
    // The magic's 16 characters without the terminating zero, then the type code and the id count
    // at 4 bytes each: 24 bytes before the first id.
    constexpr size_t keptHeaderLength = keptMagicLength + 8;
    // read accepts no more ids than this, which also bounds how large a kept file it will read.
    constexpr int highestKeptId = 9999;

    juce::File firstKeptNameFor (const juce::File& bankFile)   { return DataFolder::besideAs (bankFile, objectsKeptWhy); }
}

juce::File UnsavedObjects::keepBeside (int typeCode, const std::vector<int>& ids, const juce::MemoryBlock& bank,
                                       const juce::File& bankFile, juce::String& whyNot)
{
    juce::MemoryBlock image;
    {
        juce::MemoryOutputStream out (image, false);
        // Sized for the whole image up front; the stream ends with the inner scope, before the
        // image is handed on.
        out.preallocate (keptHeaderLength + 4 * ids.size() + bank.getSize());
        out.write (keptMagic, keptMagicLength);
        out.writeInt (typeCode);
        out.writeInt ((int) ids.size());
        for (int id : ids)
            out.writeInt (id);
        out.write (bank.getData(), bank.getSize());
    }
    return SafeWrite::writeNew (image.getData(), image.getSize(), firstKeptNameFor (bankFile), whyNot);
}

juce::Array<juce::File> UnsavedObjects::keptBeside (const juce::File& bankFile)
{
    const auto first = firstKeptNameFor (bankFile);
    juce::Array<juce::File> kept;
    // Matches the first name's stem, any text, then its extension, which can take in names
    // keepBeside never writes; the check below narrows it.
    for (const auto& entry : juce::RangedDirectoryIterator (bankFile.getParentDirectory(), false,
                                                            first.getFileNameWithoutExtension() + "*" + first.getFileExtension(),
                                                            juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        // Only what this program writes there: a link in such a name is not taken blindly.
        const auto file = entry.getFile();
        if (SafeWrite::isNewNameOf (file, first) && ! file.isSymbolicLink())
            kept.add (file);
    }
    // By when they were written; of two written in the same tick, the one given the later name.
    const auto order = [&first] (const juce::File& file)
    {
        const auto stamp = WholeFile::stampOf (file);
        // For "<name> (unsaved) (2)" the text after "<name> (unsaved) (" reads as 2. The first
        // name has no such text and reads as 0, so it sorts before its numbered siblings with the
        // same stamp.
        const auto number = file.getFileNameWithoutExtension().fromFirstOccurrenceOf (first.getFileNameWithoutExtension() + " (", false, false)
                                .getIntValue();
        return std::pair { stamp ? stamp->modifiedNs : file.getLastModificationTime().toMilliseconds() * 1000000, number };
    };
    std::sort (kept.begin(), kept.end(), [&order] (const juce::File& a, const juce::File& b) { return order (a) < order (b); });
    return kept;
}

std::optional<UnsavedObjects::Kept> UnsavedObjects::read (const juce::File& kept, int typeCode, int entries, juce::String& whyNot)
{
    const auto file = WholeFile::read (kept, DataFolder::maxBankFileBytes + (int64_t) keptHeaderLength + 4 * (highestKeptId + 1));
    if (file.status != WholeFile::ReadStatus::read)
    {
        whyNot = "it cannot be read";
        return std::nullopt;
    }
    const auto& bytes = file.bytes;
    juce::MemoryInputStream in (bytes, false);
    // The conditions run in order: the type code is read only after the magic matched, and the
    // count only after the type code did. Any mismatch gives -1.
    const auto count = bytes.getSize() >= keptHeaderLength && std::memcmp (bytes.getData(), keptMagic, keptMagicLength) == 0
                           && in.setPosition ((int64_t) keptMagicLength) && in.readInt() == typeCode
                           ? in.readInt() : -1;
    if (count < 1 || count > highestKeptId || bytes.getSize() < keptHeaderLength + 4 * (size_t) count)
    {
        whyNot = "it holds no objects of this bank";
        return std::nullopt;
    }
    Kept result;
    for (int i = 0; i < count; ++i)
    {
        const int id = in.readInt();
        // Ids must rise strictly and lie in 1 to entries + 1: with 3 entries, 1 then 4 pass, while
        // 2 then 2, or a 5, fail.
        if (id < 1 || id > entries + 1 || (! result.ids.empty() && id <= result.ids.back()))
        {
            whyNot = "its list of objects is damaged";
            return std::nullopt;
        }
        result.ids.push_back (id);
    }
    const auto at = keptHeaderLength + 4 * (size_t) count;
    // The bank starts right after the ids: with 2 ids, at byte 24 + 8 = 32.
    if (! ObjectBankStore::isWellFormedBank (typeCode, static_cast<const char*> (bytes.getData()) + at, bytes.getSize() - at, entries, 0))
    {
        whyNot = "its bank is damaged";
        return std::nullopt;
    }
    result.bank = juce::MemoryBlock (static_cast<const char*> (bytes.getData()) + at, bytes.getSize() - at);
    return result;
}
