#pragma once

#include <juce_core/juce_core.h>

#include "model/KeptBytes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

// One bank of the keyboard's objects of one type: the bank's tagged byte block exactly as loaded
// (header, per-id tags around each image, trailer), with images replaced or removed in place, and a
// table of image starts by object id. The size of an image is derived from the start of the next id.
//
// Pages and host parameter texts read a bank on their own threads while bulk receive edits it on the
// message thread, so every operation takes a reader/writer guard: readers share it, edits and parses
// hold it alone. The audio thread never touches a bank.
class ObjectBankStore
{
public:
    ObjectBankStore() = default;

    // An object's name is the first nameLength bytes of its image, and only an image longer than 24
    // bytes has one. Every view that names an object goes by this, the program page and the mixer
    // as much as the lists, so that none shows a name another leaves out.
    static constexpr int nameLength = 20;
    static constexpr int shortestNamedImage = 25;
    static bool isNamed (size_t imageSize) noexcept   { return imageSize >= (size_t) shortestNamedImage; }

    bool hasObject (int id) const;
    int getObjectSize (int id) const;
    int getObjectOffset (int id) const;
    juce::MemoryBlock getObject (int id) const;
    juce::MemoryBlock getObjectBytes (int id, int start, int count) const;
    uint8_t readByte (int id, int byteOffset) const;
    int8_t getCategory (int id) const;
    int8_t getSubCategory (int id) const;
    juce::String getCategoryName (int id) const;
    juce::String getObjectName (int id) const;
    juce::Array<int> getIdList (int filter, int arg) const;

    // Both report whether the image was stored: an id without a slot, or one whose end cannot be
    // found, takes nothing, and a receiver must be able to tell.
    bool replaceObject (int id, const juce::MemoryBlock& image);
    bool replaceObjectWithHeader (int id, const juce::MemoryBlock& image, const juce::MemoryBlock& header);
    void removeObject (int id);
    void release();

    // Fills the store from a tagged bank block (the built-in records or a bank file). Replaces
    // everything held before; a type without a bank (or unknown) leaves the store empty.
    void parseFactoryBank (int typeCode, juce::MemoryBlock blob, int maximumEntries);

    // The same for bytes that live as long as the program (the built-in records): they are read in
    // place, and copied only when an object is first replaced or removed.
    void parseBuiltInBank (int typeCode, const void* bytes, size_t size, int maximumEntries);

    // The same for bytes kept elsewhere (a bank file as it was read): read in place for as long as the
    // bank holds them, copied only when an object is first replaced or removed.
    void parseKeptBank (int typeCode, KeptBytes bytes, int maximumEntries);

    // The part of a bank file not read yet: filled into the bank's block when something first reads
    // past what was read (see parseBankFile). False when the file cannot give those bytes any more.
    class PendingBytes
    {
    public:
        virtual ~PendingBytes() = default;
        virtual bool read (size_t offset, void* destination, size_t count) = 0;
    };

    // The same for a bank file read as it is needed: `block` has the file's whole size, its first
    // `loaded` bytes read; `pending` reads the rest, all of it, the first time a read reaches past
    // them (the first objects are all a start-up reads). Bytes it cannot give read as zeros.
    void parseBankFile (int typeCode, juce::MemoryBlock block, size_t loaded, std::unique_ptr<PendingBytes> pending,
                        int maximumEntries);

    // A copy of the whole block, tags included: what the bank file holds.
    juce::MemoryBlock getData() const;

    // Hands the whole block to read (pointer and size) without copying it, under the store's read
    // guard (writers wait meanwhile).
    template <typename Read>
    void readBytes (Read&& read) const
    {
        const std::shared_lock<std::shared_mutex> rl (guard);
        ensureLoaded (sizeLocked());
        read (static_cast<const void*> (bytesLocked()), sizeLocked());
    }
    size_t getDataSize() const;

    // The ids replaced or removed since the bank was filled, in ascending order: what this bank
    // changed, as against what it was filled with. Forgotten once written where they belong, unless
    // the bank changed again since `asOfChangeCount`.
    std::vector<int> getEditedIds() const;
    void forgetEdits (const std::vector<int>& ids, uint64_t asOfChangeCount);

    // The bytes of `other` (a bank of the same type, as another writer left its file) with these ids
    // as this bank holds them: their images, or none where this bank holds none; every other id as
    // `other` has it. One pass over both banks. None when `other` is not a bank of this type, or has
    // no place for one of the ids this bank holds an image of (its tag, or its successor's, is gone):
    // such a bank is damaged.
    std::optional<juce::MemoryBlock> withObjectsOver (const ObjectBankStore& other, const std::vector<int>& ids) const;

    // Counts every change of the bank's bytes (parse, replace, remove, release): equal counts mean
    // equal bytes.
    uint64_t getChangeCount() const noexcept   { return changeCount.load(); }
    int getTypeCode() const;
    int getMaxId() const;

    // The fixed texts of a bank block of the given type ("Prog*Bank>", "Prog*Dat*>", ...); empty for
    // types without a bank.
    struct TagSet
    {
        const char* header = nullptr;     // 10 characters
        const char* trailer = nullptr;    // 10 characters
        const char* openTag = nullptr;    // first 10 characters of an opening tag
        const char* subTag = nullptr;     // 10 characters, or nullptr
        const char* closeSubTag = nullptr;
        int dataOffsetAfterTag = 0, sizeAdjustSub = 0, sizeAdjustAdd = 0;
        int categoryOffset = 0, subCategoryOffset = 0;
    };
    static const TagSet* tagsForType (int typeCode);

    // True for a block that starts with the type's header, ends with its trailer and holds the
    // opening tag of the given last id: a bank that was written whole.
    static bool isWellFormedBank (int typeCode, const juce::MemoryBlock& blob, int lastId);
    // The same on bytes of which only [0, 10) and [lastTagFrom, size) need be read: the last id's tag
    // is looked for from the end down to lastTagFrom.
    static bool isWellFormedBank (int typeCode, const void* bytes, size_t size, int lastId, size_t lastTagFrom);

private:
    // All helpers below expect the guard to be held.
    int startOf (int id) const;
    int successorStart (int id) const;
    int sizeOf (int id) const;
    int rawSpanOf (int id) const;
    // The id has a tag and its image an end: an image can be put in its place.
    bool hasSlotLocked (int id) const;
    uint8_t readByteLocked (int id, int byteOffset) const;
    // A category or sub-category byte, 0 where the image ends before it.
    int8_t categoryByteLocked (int id, int byteOffset) const;
    void removeLocked (int id);
    void shiftOffsets (int firstId, int delta);
    void clearLocked();
    void parse (int typeCode, juce::MemoryBlock owned, KeptBytes bytes, size_t loaded,
                std::unique_ptr<PendingBytes> pending, int maximumEntries);
    void extendIndex (int id) const;
    // Bytes below `end` are read (pending bytes filled in); guard held, index lock not.
    void ensureLoaded (size_t end) const;
    void loadPendingLocked() const;    // index lock held
    void indexAllLocked() const;    // index lock held (or the guard held alone)
    void completeIndexLocked();

    // The bank's bytes: the built-in records or a kept file in place until the first edit, then a
    // block of our own.
    const uint8_t* bytesLocked() const noexcept   { return borrowed.data != nullptr ? borrowed.data : static_cast<const uint8_t*> (data.getData()); }
    size_t sizeLocked() const noexcept            { return borrowed.data != nullptr ? borrowed.size : data.getSize(); }
    void ownLocked();

    mutable std::shared_mutex guard;

    std::atomic<uint64_t> changeCount { 0 };
    std::vector<bool> edited;    // by id, since the bank was filled
    juce::MemoryBlock data;
    KeptBytes borrowed;    // no keeper: the built-in records, which live as long as the program
    int typeCode = 0;
    // Image starts by id, filled as far as they are read (see extendIndex): entries up to
    // indexedThrough are final and read without further locking; the index lock serialises filling.
    mutable std::vector<int32_t> offsets;
    mutable std::mutex indexLock;
    mutable std::atomic<int> indexedThrough { 0 };
    // Of a bank file read as needed: how many bytes from the start are read, and what reads the rest.
    mutable std::atomic<size_t> loadedBytes { 0 };
    mutable std::unique_ptr<PendingBytes> pendingBytes;
    mutable int indexScanPos = 0;
    const TagSet* indexTags = nullptr;
    int indexEntries = 0;
    int maxId = 0;
    int categoryOffset = 0;
    int subCategoryOffset = 0;
    int sizeAdjustAdd = 0;
    int sizeAdjustSub = 0;
    int dataOffsetAfterTag = 0;

    // The highest valid id has no tagged successor in its bank; its image is bounded by its own
    // closing tags instead. Kept as the start its successor would have, so that every size and span
    // formula treats it like any other id.
    mutable std::atomic<int> boundedLastId { 0 };
    mutable std::atomic<int> boundedSuccessorStart { 0 };

    JUCE_DECLARE_NON_COPYABLE (ObjectBankStore)
};

// The 18-byte name block that the keyboard takes when an object is stored under a name: 16 character
// codes (blank-padded; codes outside 20..127 become blanks), then two bytes left as they are.
void encodeObjectName (const juce::String& name, juce::MemoryBlock& block);
