#include "model/ObjectBankStore.h"
#include "model/ObjectCategories.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{
    using ReadLock = std::shared_lock<std::shared_mutex>;
    using WriteLock = std::unique_lock<std::shared_mutex>;

    constexpr int tagTextLength = 10;
    constexpr int tagLength = 14;    // tag text plus four digits
    constexpr int highestTaggableId = 9999;

    const ObjectBankStore::TagSet tagSets[] = {
        //          header        trailer       opening tag   sub-tag       closing sub-tag
        /* 138 */ { "Prog*Bank>", "<Prog*Bank", "Prog*Dat*>", "Prog_Dat*>", "<Prog_Dat*", 24, 68, 20, 30, 31 },
        /* 155 */ { "Set**Bank>", "<Set**Bank", "Set**Dat*>", "Set*-Dat*>", "<Set*-Dat*", 24, 68, 20, 26, 26 },
        /* 156 */ { "FX***Bank>", "<FX***Bank", "FX***Data>", "FX*-*Data>", "<FX*-*Data", 24, 68, 20, 26, 26 },
        /* 103 */ { "IntT*Bank>", "<IntT*Bank", "IntT*Dat*>", nullptr, nullptr, 14, 28, 0, 50, 50 },
        /* 112 */ { "Song*Bank>", "<Song*Bank", "Song*Dat*>", nullptr, nullptr, 14, 28, 0, 50, 50 },
        /* 133 */ { "KeyM*Bank>", "<KeyM*Bank", "KeyM*Dat*>", nullptr, nullptr, 14, 28, 0, 50, 50 },
        /* 149 */ { "Alg**Bank>", "<Alg**Bank", "Alg**Data>", nullptr, nullptr, 14, 28, 0, 50, 50 },
        /* 158 */ { "Samp*Bank>", "<Samp*Bank", "Samp*Dat*>", nullptr, nullptr, 14, 28, 0, 50, 50 },
        /* 163 */ { "PatS*Bank>", "<PatS*Bank", "PatS*Dat*>", nullptr, nullptr, 14, 28, 0, 50, 50 },
        /* 164 */ { "PatV*Bank>", "<PatV*Bank", "PatV*Dat*>", nullptr, nullptr, 14, 28, 0, 50, 50 },
        /* 168 */ { "Arp *Bank>", "<Arp *Bank", "Arp *Dat*>", nullptr, nullptr, 14, 28, 0, 50, 50 },
    };
    constexpr int tagSetTypes[] = { 138, 155, 156, 103, 112, 133, 149, 158, 163, 164, 168 };

    void writeDigits (char* dest, int id)
    {
        for (int i = 3; i >= 0; --i, id /= 10)
            dest[i] = (char) ('0' + id % 10);
    }

    int readDigits (const char* src)
    {
        int value = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (src[i] < '0' || src[i] > '9')
                return -1;
            value = value * 10 + (src[i] - '0');
        }
        return value;
    }

    // First position >= from where a tag's text occurs wholly inside [0, end); -1 when none. Faster
    // than a search for the first letter, which object images hold at every turn.
    int findTag (const char* hay, int from, int end, const char* tagText)
    {
        if (from < 0 || end - from < tagTextLength)
            return -1;
        // Every tag text ends in '>', a byte object images seldom hold: find those, then compare.
        constexpr int last = tagTextLength - 1;
        const char* p = hay + from + last;
        const char* const stop = hay + end;
        while (p < stop)
        {
            p = static_cast<const char*> (std::memchr (p, tagText[last], (size_t) (stop - p)));
            if (p == nullptr)
                return -1;
            if (std::memcmp (p - last, tagText, (size_t) last) == 0)
                return (int) (p - last - hay);
            ++p;
        }
        return -1;
    }

    // First position >= from where needle occurs wholly inside [0, end); -1 when none.
    int findBytes (const char* hay, int from, int end, const char* needle, int needleLength)
    {
        if (from < 0 || end - from < needleLength)
            return -1;
        if (needleLength <= 0)
            return from;
        // memchr to each candidate first byte, then compare (memmem is not in the Windows C library).
        const char* p = hay + from;
        const char* const last = hay + end - needleLength;
        while (p <= last)
        {
            p = static_cast<const char*> (std::memchr (p, needle[0], (size_t) (last - p) + 1));
            if (p == nullptr)
                return -1;
            if (std::memcmp (p, needle, (size_t) needleLength) == 0)
                return (int) (p - hay);
            ++p;
        }
        return -1;
    }
}

const ObjectBankStore::TagSet* ObjectBankStore::tagsForType (int type)
{
    for (size_t i = 0; i < std::size (tagSetTypes); ++i)
        if (tagSetTypes[i] == type)
            return &tagSets[i];
    return nullptr;
}

bool ObjectBankStore::isWellFormedBank (int type, const juce::MemoryBlock& blob, int lastId)
{
    return isWellFormedBank (type, blob.getData(), blob.getSize(), lastId, 0);
}

bool ObjectBankStore::isWellFormedBank (int type, const void* data, size_t size, int lastId, size_t lastTagFrom)
{
    const auto* tags = tagsForType (type);
    if (tags == nullptr || size < 2 * tagTextLength + tagLength || size > (size_t) std::numeric_limits<int>::max()
        || lastId < 1 || lastId > highestTaggableId)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    if (std::memcmp (bytes, tags->header, tagTextLength) != 0
        || std::memcmp (bytes + size - tagTextLength, tags->trailer, tagTextLength) != 0)
        return false;

    char lastTag[tagLength];
    std::memcpy (lastTag, tags->openTag, tagTextLength);
    writeDigits (lastTag + tagTextLength, lastId);
    // The last id's tag sits near the end of a bank: looked for from there back.
    const char* const first = bytes + std::max ((size_t) tagTextLength, lastTagFrom);
    for (const char* p = bytes + size - tagTextLength - tagLength; p >= first; --p)
        if (*p == lastTag[0] && std::memcmp (p, lastTag, (size_t) tagLength) == 0)
            return true;
    return false;
}

//======================================================================================================
int ObjectBankStore::startOf (int id) const
{
    if (id < 0 || id >= (int) offsets.size())
        return 0;
    if (id > indexedThrough.load (std::memory_order_acquire))
        extendIndex (id);
    return offsets[(size_t) id];
}

int ObjectBankStore::successorStart (int id) const
{
    const int next = startOf (id + 1);
    const int bounded = boundedLastId.load (std::memory_order_relaxed);
    if (next == 0 && id == bounded && bounded != 0)
        return boundedSuccessorStart.load (std::memory_order_relaxed);
    return next;
}

int ObjectBankStore::sizeOf (int id) const
{
    const int start = startOf (id);
    if (start == 0)
        return 0;
    const auto size = (int64_t) successorStart (id) + sizeAdjustAdd - sizeAdjustSub - start;
    return size > 0 ? (int) size : 0;
}

bool ObjectBankStore::hasSlotLocked (int id) const
{
    const int start = startOf (id);
    // No tagged successor, or one closer than the closing tags allow: the end is not known.
    return start > 0 && (int64_t) successorStart (id) + sizeAdjustAdd - sizeAdjustSub - start >= 0
           && (int64_t) start + sizeOf (id) <= (int64_t) sizeLocked();
}

int ObjectBankStore::rawSpanOf (int id) const
{
    return successorStart (id) - startOf (id);
}

uint8_t ObjectBankStore::readByteLocked (int id, int byteOffset) const
{
    if (rawSpanOf (id) < 50)
        return 0;
    const auto pos = (int64_t) startOf (id) + byteOffset;
    if (pos < 0 || pos >= (int64_t) sizeLocked())
        return 0;
    ensureLoaded ((size_t) pos + 1);
    return bytesLocked()[pos];
}

//======================================================================================================
bool ObjectBankStore::hasObject (int id) const
{
    ReadLock rl (guard);
    return sizeOf (id) > 20;
}

int ObjectBankStore::getObjectSize (int id) const
{
    ReadLock rl (guard);
    return sizeOf (id);
}

int ObjectBankStore::getObjectOffset (int id) const
{
    ReadLock rl (guard);
    return sizeOf (id) >= 21 ? startOf (id) : -1;
}

juce::MemoryBlock ObjectBankStore::getObject (int id) const
{
    ReadLock rl (guard);
    const int size = sizeOf (id);
    const int start = startOf (id);
    if (size <= 23 || (int64_t) start + size > (int64_t) sizeLocked())
        return {};
    ensureLoaded ((size_t) start + (size_t) size);
    return { bytesLocked() + start, (size_t) size };
}

juce::MemoryBlock ObjectBankStore::getObjectBytes (int id, int start, int count) const
{
    ReadLock rl (guard);
    if (rawSpanOf (id) < 20 || start < 0 || count < 0)
        return {};
    const auto from = (int64_t) startOf (id) + start;
    if (from + count > (int64_t) sizeLocked())
        return {};
    ensureLoaded ((size_t) (from + count));
    return { bytesLocked() + from, (size_t) count };
}

uint8_t ObjectBankStore::readByte (int id, int byteOffset) const
{
    ReadLock rl (guard);
    return readByteLocked (id, byteOffset);
}

int8_t ObjectBankStore::categoryByteLocked (int id, int byteOffset) const
{
    // Past a short image's end lie the tags, not a category.
    return byteOffset < sizeOf (id) ? (int8_t) readByteLocked (id, byteOffset) : 0;
}

int8_t ObjectBankStore::getCategory (int id) const
{
    ReadLock rl (guard);
    return categoryByteLocked (id, categoryOffset);
}

int8_t ObjectBankStore::getSubCategory (int id) const
{
    ReadLock rl (guard);
    return categoryByteLocked (id, subCategoryOffset);
}

juce::String ObjectBankStore::getCategoryName (int id) const
{
    ReadLock rl (guard);
    if (sizeOf (id) <= 23 || typeCode != 138)
        return {};
    return ObjectCategories::getProgramCategoryName (categoryByteLocked (id, categoryOffset));
}

juce::String ObjectBankStore::getObjectName (int id) const
{
    ReadLock rl (guard);
    const int start = startOf (id);
    if (! isNamed ((size_t) sizeOf (id)) || (int64_t) start + nameLength > (int64_t) sizeLocked())
        return {};
    ensureLoaded ((size_t) start + nameLength);

    char text[nameLength + 1];
    int length = 0;
    const auto* bytes = bytesLocked() + start;
    for (int i = 0; i < nameLength; ++i)
        if (bytes[i] != 0 && bytes[i] < 128)
            text[length++] = (char) bytes[i];
    return juce::String (text, (size_t) length);
}

juce::Array<int> ObjectBankStore::getIdList (int filter, int arg) const
{
    ReadLock rl (guard);
    juce::Array<int> ids;
    auto addIf = [&] (int first, int last, auto&& predicate)
    {
        for (int id = first; id <= last; ++id)
            if (predicate (id))
                ids.add (id);
    };
    auto holds = [this] (int id) { return sizeOf (id) > 20; };
    auto every = [] (int) { return true; };

    switch (filter)
    {
        case 0: addIf (1, maxId, every); break;
        case 1:
            if (arg == 0)        addIf (1, std::min (4095, maxId), holds);
            else if (arg == 1)   addIf (4096, maxId, holds);
            else if (arg == 100) addIf (4096, maxId, every);
            break;
        case 2:
            addIf (0, maxId - 1, [&] (int id) { return (int) categoryByteLocked (id, categoryOffset) == arg; });
            break;
        case 4: addIf (1, maxId, holds); break;
        default: break;
    }
    return ids;
}

//======================================================================================================
void ObjectBankStore::shiftOffsets (int firstId, int delta)
{
    for (size_t i = (size_t) std::max (0, firstId); i < offsets.size(); ++i)
        if (offsets[i] != 0)
            offsets[i] += delta;
    const int bounded = boundedLastId.load (std::memory_order_relaxed);
    if (bounded != 0 && firstId <= bounded + 1)
        boundedSuccessorStart.fetch_add (delta, std::memory_order_relaxed);
}

void ObjectBankStore::removeLocked (int id)
{
    completeIndexLocked();
    const int size = sizeOf (id);
    const int start = startOf (id);
    if (size < 1 || (int64_t) start + size > (int64_t) sizeLocked())
        return;
    ownLocked();
    data.removeSection ((size_t) start, (size_t) size);
    loadedBytes.store (sizeLocked(), std::memory_order_release);    // an edited block is whole
    ++changeCount;
    shiftOffsets (id + 1, -size);
}

void ObjectBankStore::removeObject (int id)
{
    WriteLock wl (guard);
    removeLocked (id);
    if (id > 0 && (size_t) id < edited.size())
        edited[(size_t) id] = true;
}

bool ObjectBankStore::replaceObject (int id, const juce::MemoryBlock& image)
{
    WriteLock wl (guard);
    completeIndexLocked();
    // An id whose end cannot be found would keep part of every image it was ever given and grow the
    // bank file on each receive; it takes none.
    if (! hasSlotLocked (id))
        return false;
    if (sizeLocked() + image.getSize() > (size_t) std::numeric_limits<int>::max())
        return false;

    removeLocked (id);
    ownLocked();
    ++changeCount;
    data.insert (image.getData(), image.getSize(), (size_t) offsets[(size_t) id]);
    loadedBytes.store (sizeLocked(), std::memory_order_release);
    shiftOffsets (id + 1, (int) image.getSize());
    if ((size_t) id < edited.size())
        edited[(size_t) id] = true;
    return true;
}

std::vector<int> ObjectBankStore::getEditedIds() const
{
    ReadLock rl (guard);
    std::vector<int> ids;
    for (size_t id = 0; id < edited.size(); ++id)
        if (edited[id])
            ids.push_back ((int) id);
    return ids;
}

void ObjectBankStore::forgetEdits (const std::vector<int>& ids, uint64_t asOfChangeCount)
{
    WriteLock wl (guard);
    if (changeCount.load() != asOfChangeCount)
        return;
    for (int id : ids)
        if (id >= 0 && (size_t) id < edited.size())
            edited[(size_t) id] = false;
}

std::optional<juce::MemoryBlock> ObjectBankStore::withObjectsOver (const ObjectBankStore& other, const std::vector<int>& ids) const
{
    if (&other == this)
        return getData();
    ReadLock rl (guard);
    ReadLock theirs (other.guard);
    if (other.typeCode != typeCode || other.maxId != maxId || other.indexTags == nullptr)
        return std::nullopt;
    ensureLoaded (sizeLocked());
    other.ensureLoaded (other.sizeLocked());
    const auto* from = other.bytesLocked();
    const auto* mine = bytesLocked();

    // Each id's image lies between its tags: the other bank's bytes are copied up to it, this bank's
    // image goes in its place, and the copy goes on after the other's image.
    juce::MemoryBlock merged;
    {
        juce::MemoryOutputStream out (merged, false);
        out.preallocate (other.sizeLocked() + 65536);
        size_t copied = 0;
        for (int id : ids)   // ascending
        {
            const int start = startOf (id), size = sizeOf (id);
            const bool holds = start > 0 && size > 0 && (size_t) start + (size_t) size <= sizeLocked();
            const int at = other.startOf (id);
            // An id the other bank has no slot for, or whose image there has no end to be found, is
            // not in the bank it should be: that bank is damaged, and the merge would lose the image.
            // Only where this bank holds nothing of it either is there nothing to put or take away.
            if (at == 0 && ! holds)
                continue;
            if (! other.hasSlotLocked (id) || (size_t) at < copied)
                return std::nullopt;
            out.write (from + copied, (size_t) at - copied);
            if (holds)
                out.write (mine + start, (size_t) size);
            copied = (size_t) at + (size_t) other.sizeOf (id);
        }
        if (copied < other.sizeLocked())
            out.write (from + copied, other.sizeLocked() - copied);
    }
    return merged;
}

bool ObjectBankStore::replaceObjectWithHeader (int id, const juce::MemoryBlock& image, const juce::MemoryBlock& header)
{
    juce::MemoryBlock joined (header);
    joined.append (image.getData(), image.getSize());
    return replaceObject (id, joined);
}

void ObjectBankStore::ownLocked()
{
    if (borrowed.data == nullptr)
        return;
    data.replaceAll (borrowed.data, borrowed.size);
    borrowed = {};
}

void ObjectBankStore::clearLocked()
{
    ++changeCount;
    data.reset();
    borrowed = {};
    pendingBytes.reset();
    loadedBytes.store (0, std::memory_order_release);
    offsets.clear();
    offsets.shrink_to_fit();
    edited.clear();
    typeCode = maxId = 0;
    categoryOffset = subCategoryOffset = sizeAdjustAdd = sizeAdjustSub = dataOffsetAfterTag = 0;
    boundedLastId.store (0, std::memory_order_relaxed);
    boundedSuccessorStart.store (0, std::memory_order_relaxed);
    indexTags = nullptr;
    indexEntries = indexScanPos = 0;
    indexedThrough.store (0, std::memory_order_release);
}

void ObjectBankStore::release()
{
    WriteLock wl (guard);
    clearLocked();
}

juce::MemoryBlock ObjectBankStore::getData() const
{
    ReadLock rl (guard);
    ensureLoaded (sizeLocked());
    return borrowed.data != nullptr ? juce::MemoryBlock (borrowed.data, borrowed.size) : data;
}

size_t ObjectBankStore::getDataSize() const
{
    ReadLock rl (guard);
    return sizeLocked();
}

int ObjectBankStore::getTypeCode() const
{
    ReadLock rl (guard);
    return typeCode;
}

int ObjectBankStore::getMaxId() const
{
    ReadLock rl (guard);
    return maxId;
}

//======================================================================================================
void ObjectBankStore::parseFactoryBank (int type, juce::MemoryBlock blob, int maximumEntries)
{
    const auto size = blob.getSize();
    parse (type, std::move (blob), {}, size, nullptr, maximumEntries);
}

void ObjectBankStore::parseBuiltInBank (int type, const void* bytes, size_t size, int maximumEntries)
{
    parse (type, {}, { nullptr, static_cast<const uint8_t*> (bytes), size }, size, nullptr, maximumEntries);
}

void ObjectBankStore::parseKeptBank (int type, KeptBytes bytes, int maximumEntries)
{
    const auto size = bytes.size;
    parse (type, {}, std::move (bytes), size, nullptr, maximumEntries);
}

void ObjectBankStore::parseBankFile (int type, juce::MemoryBlock block, size_t loaded,
                                     std::unique_ptr<PendingBytes> pending, int maximumEntries)
{
    parse (type, std::move (block), {}, loaded, std::move (pending), maximumEntries);
}

void ObjectBankStore::parse (int type, juce::MemoryBlock blob, KeptBytes bytes, size_t loaded,
                             std::unique_ptr<PendingBytes> pending, int maximumEntries)
{
    // Only the block is taken here; the table of image starts is filled when it is first read
    // (extendIndex), so a bank nobody looks into costs nothing to load.
    const int entries = juce::jlimit (0, highestTaggableId - 1, maximumEntries);
    const auto* tags = tagsForType (type);
    const size_t sourceSize = bytes.data != nullptr ? bytes.size : blob.getSize();

    WriteLock wl (guard);
    clearLocked();
    typeCode = type;
    if (tags == nullptr)
        return;

    maxId = entries + 1;
    offsets.assign ((size_t) maxId + 1, 0);
    edited.assign ((size_t) maxId + 1, false);
    categoryOffset = tags->categoryOffset;
    subCategoryOffset = tags->subCategoryOffset;
    sizeAdjustAdd = tags->sizeAdjustAdd;
    sizeAdjustSub = tags->sizeAdjustSub;
    dataOffsetAfterTag = tags->dataOffsetAfterTag;

    if (sourceSize > (size_t) std::numeric_limits<int>::max())
    {
        // Too large to address: a bank without objects.
        indexedThrough.store (maxId, std::memory_order_release);
        return;
    }
    if (bytes.data != nullptr)
    {
        borrowed = std::move (bytes);
    }
    else
    {
        data = std::move (blob);
    }
    const auto size = sizeLocked();
    if (loaded < size)
        pendingBytes = std::move (pending);
    loadedBytes.store (std::min (loaded, size), std::memory_order_release);
    if (loaded < size && pendingBytes == nullptr)
        loadPendingLocked();    // nothing to read the rest with: zeros, as documented
    indexTags = tags;
    indexEntries = entries;
}

void ObjectBankStore::ensureLoaded (size_t end) const
{
    if (end <= loadedBytes.load (std::memory_order_acquire))
        return;
    const std::lock_guard<std::mutex> lock (indexLock);
    loadPendingLocked();
}

void ObjectBankStore::loadPendingLocked() const
{
    const auto have = loadedBytes.load (std::memory_order_relaxed);
    const auto size = sizeLocked();
    if (have >= size)
        return;
    // Nobody reads past `have` until it moves, so the block is filled here while others read below it.
    auto* destination = const_cast<uint8_t*> (bytesLocked()) + have;
    if (pendingBytes == nullptr || ! pendingBytes->read (have, destination, size - have))
        std::memset (destination, 0, size - have);
    pendingBytes.reset();
    loadedBytes.store (size, std::memory_order_release);
}

//======================================================================================================
// The table answers, for every id in turn, where its tag first occurs after the previous id's image
// began. A bank written whole holds its ids in order, each tag the next one in the block: the table
// is then filled id by id, only as far as it is read. At the first id that is not the next tag (a
// missing, repeated or displaced id), and for the last ids, whose ends need the closing tags, the
// whole table is built in one pass instead. Either way it holds the same starts.
void ObjectBankStore::extendIndex (int id) const
{
    const std::lock_guard<std::mutex> lock (indexLock);
    const int done = indexedThrough.load (std::memory_order_relaxed);
    if (id <= done)
        return;
    if (id >= indexEntries)
    {
        indexAllLocked();
        return;
    }

    const auto* bytes = reinterpret_cast<const char*> (bytesLocked());
    const int size = (int) sizeLocked();
    int pos = indexScanPos;
    for (int next = done + 1; next <= id; ++next)
    {
        // Looked for in what is read; the first tag there is the first of the whole block.
        int end = (int) loadedBytes.load (std::memory_order_relaxed);
        int p = findTag (bytes, pos, end, indexTags->openTag);
        if ((p < 0 || p + tagLength > end) && end < size)
        {
            loadPendingLocked();
            end = size;
            p = findTag (bytes, pos, end, indexTags->openTag);
        }
        if (p < 0 || p + tagLength > end || readDigits (bytes + p + tagTextLength) != next)
        {
            indexAllLocked();
            return;
        }
        pos = p + dataOffsetAfterTag;
        offsets[(size_t) next] = pos;
    }
    indexScanPos = pos;
    indexedThrough.store (id, std::memory_order_release);
}

void ObjectBankStore::completeIndexLocked()
{
    if (indexedThrough.load (std::memory_order_relaxed) < (int) offsets.size() - 1)
    {
        const std::lock_guard<std::mutex> lock (indexLock);
        if (indexedThrough.load (std::memory_order_relaxed) < (int) offsets.size() - 1)
            indexAllLocked();
    }
}

void ObjectBankStore::indexAllLocked() const
{
    loadPendingLocked();
    const int highest = (int) offsets.size() - 1;
    const int done = indexedThrough.load (std::memory_order_relaxed);
    if (indexTags == nullptr || highest < 1)
    {
        indexedThrough.store (std::max (0, highest), std::memory_order_release);
        return;
    }

    const auto* tags = indexTags;
    const int entries = indexEntries;
    const int lastId = entries + 1;
    const auto* bytes = reinterpret_cast<const char*> (bytesLocked());
    const int scanEnd = (int) sizeLocked();

    // Every id is searched from where the previous match ended. Instead of one scan per id, all
    // tag positions are gathered in one pass and the search is answered from them; the result is
    // the same, and a block without tags costs one pass, not one per id.
    std::vector<int> counts ((size_t) lastId + 2, 0);
    std::vector<std::pair<int, int>> hits;    // (id, position), ascending positions
    for (int p = findTag (bytes, 0, scanEnd, tags->openTag); p >= 0; p = findTag (bytes, p + 1, scanEnd, tags->openTag))
    {
        if (p + tagLength > scanEnd)
            break;
        const int id = readDigits (bytes + p + tagTextLength);
        if (id >= 1 && id <= lastId)
        {
            hits.emplace_back (id, p);
            ++counts[(size_t) id];
        }
    }

    std::vector<int> first ((size_t) lastId + 2, 0);
    for (int id = 1; id <= lastId + 1; ++id)
        first[(size_t) id] = first[(size_t) id - 1] + counts[(size_t) id - 1];
    std::vector<int> positions (hits.size());
    {
        auto fill = first;
        for (auto& [id, pos] : hits)
            positions[(size_t) fill[(size_t) id]++] = pos;
    }

    // Ids already in the table are read by other threads meanwhile: only the rest is written (the
    // pass gives the same starts for those).
    int scanPos = 0;
    for (int id = 1; id <= lastId; ++id)
    {
        auto begin = positions.begin() + first[(size_t) id];
        auto end = begin + counts[(size_t) id];
        auto it = std::lower_bound (begin, end, scanPos);
        if (it != end)
        {
            scanPos = *it + tags->dataOffsetAfterTag;
            if (id > done)
                offsets[(size_t) id] = scanPos;
            else
                jassert (offsets[(size_t) id] == scanPos);
        }
    }

    // The highest valid id has no tagged successor; bound its image by its own closing tags.
    const int start = offsets[(size_t) entries];
    if (entries >= 1 && start != 0 && offsets[(size_t) lastId] == 0)
    {
        char closing[tagLength];
        closing[0] = '<';
        std::memcpy (closing + 1, tags->openTag, tagTextLength - 1);
        writeDigits (closing + tagTextLength, entries);
        const int closeAt = findBytes (bytes, start, scanEnd, closing, tagLength);
        const int subLength = tags->closeSubTag != nullptr ? tagTextLength : 0;
        const int imageEnd = closeAt - subLength;
        if (closeAt >= 0 && imageEnd >= start
            && (subLength == 0 || std::memcmp (bytes + imageEnd, tags->closeSubTag, (size_t) subLength) == 0))
        {
            boundedLastId.store (entries, std::memory_order_relaxed);
            boundedSuccessorStart.store (imageEnd + tags->sizeAdjustSub - tags->sizeAdjustAdd, std::memory_order_relaxed);
        }
    }
    indexedThrough.store (highest, std::memory_order_release);
}

//======================================================================================================
void encodeObjectName (const juce::String& name, juce::MemoryBlock& block)
{
    if (block.getSize() < 18)
        block.setSize (18, true);

    // The block travels unpacked inside a system-exclusive message, so only 7-bit codes may pass.
    auto* bytes = static_cast<uint8_t*> (block.getData());
    auto chars = name.getCharPointer();
    for (int i = 0; i < 16; ++i)
    {
        const auto c = chars.isEmpty() ? (juce::juce_wchar) ' ' : chars.getAndAdvance();
        bytes[i] = (c >= 20 && c <= 127) ? (uint8_t) c : (uint8_t) 32;
    }
}
