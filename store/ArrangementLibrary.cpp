/*
 * Keeps a list of arrangement entries as byte blocks and moves it to and from a file image. The
 * image is a count followed by each entry's length and bytes, all numbers in TenByteNumber form.
 * The parser enforces limits that whyUnwritable checks before any save, so a written file can
 * always be read back. LibraryFileSession keeps the bytes it read and a base copy of the list; on
 * save it rereads the file under a lock and merges in what another instance changed. An unreadable
 * or damaged file is set aside under another name before the list is written in its place.
 */
#include "store/ArrangementLibrary.h"

#include "store/ArrangementRecord.h"
#include "store/SafeWrite.h"
#include "store/UpdateLock.h"
#include "store/WholeFile.h"
#include "store/ProgramChunk.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Bytes compared as they are; the framework's own comparison hands memcmp a null pointer for an
    // empty block, which a library may hold.
    bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b) noexcept
    {
        return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
    }
}

// An index out of range gives a shared empty block instead of failing, so getName and getData read
// an empty item for it.
const juce::MemoryBlock& ArrangementLibrary::getItem (int index) const
{
    static const juce::MemoryBlock none;
    return isValidIndex (index) ? items[(size_t) index] : none;
}

juce::String ArrangementLibrary::getName (int index) const
{
    return LibraryItem::getName (getItem (index));
}

juce::MemoryBlock ArrangementLibrary::getData (int index) const
{
    return LibraryItem::getData (getItem (index));
}

// For two entries of 5 and 0 bytes the image is three numbers (the count and two lengths) plus 5
// bytes.
juce::MemoryBlock ArrangementLibrary::serialise() const
{
    // Sized once: growing the block entry by entry copies it again for each entry.
    size_t total = TenByteNumber::size;
    for (const auto& item : items)
        total += TenByteNumber::size + item.getSize();
    juce::MemoryBlock image (total);
    auto* out = static_cast<uint8_t*> (image.getData());
    TenByteNumber::write ((uint32_t) items.size(), out);
    out += TenByteNumber::size;
    for (const auto& item : items)
    {
        TenByteNumber::write ((uint32_t) item.getSize(), out);
        out += TenByteNumber::size;
        // An empty entry may hold a null pointer, so it is not handed to memcpy.
        if (item.getSize() > 0)
            std::memcpy (out, item.getData(), item.getSize());
        out += item.getSize();
    }
    return image;
}

// Ignored leaves the list as it was; rejected means a number could not be read or an entry broke
// the limits; replaced takes the parsed entries and marks the list modified. problem gets the
// reason the image does not add up (empty when rejected), and wholeEntries gets the count of
// entries read in full.
ArrangementLibrary::ReadResult ArrangementLibrary::parse (const void* data, size_t numBytes, juce::String* problem, int* wholeEntries)
{
    juce::String why;
    int whole = 0;
    const auto result = [&]
    {
        const auto* bytes = static_cast<const uint8_t*> (data);
        if (bytes == nullptr || numBytes == 0)
            return ReadResult::ignored;
        if (numBytes < TenByteNumber::size)
        {
            why = "it is too short to hold its number of entries";
            return ReadResult::ignored;
        }

        const auto count = TenByteNumber::read (bytes, numBytes, 0);
        if (! count)
            return ReadResult::rejected;

        std::vector<juce::MemoryBlock> parsed;
        // Only the entries that are there: a count that promises more costs nothing.
        size_t pos = TenByteNumber::size;
        // The loop stops at the stated count or at the end of the bytes, whichever comes first.
        while ((int) parsed.size() < *count && pos < numBytes)
        {
            const auto stated = TenByteNumber::read (bytes, numBytes, pos);
            // An oversized length, or an entry past maxEntries, rejects the whole image rather
            // than cutting it short.
            if (! stated || *stated > maxEntrySize || (int) parsed.size() == maxEntries)
                return ReadResult::rejected;
            // A length number that does not fit in the bytes left ends the reading with the
            // entries found so far.
            if (numBytes - pos < (size_t) TenByteNumber::size)
            {
                why = "its last entry is cut short";
                break;
            }
            pos += TenByteNumber::size;
            // A last entry cut short is kept with the bytes that are there: a stated 100 with 40
            // left keeps 40 bytes, and that entry is not counted as whole.
            const auto present = juce::jmin ((size_t) *stated, numBytes - pos);
            parsed.emplace_back (bytes + pos, present);
            pos += present;
            if (present < (size_t) *stated)
                why = "its last entry is cut short";
            else
                ++whole;
        }

        // Only the first problem found is reported; a cut entry takes precedence over a short
        // count or trailing bytes.
        if (why.isEmpty() && (int) parsed.size() < *count)
            why = "it names " + juce::String (*count) + " entries but holds " + juce::String ((int) parsed.size());
        else if (why.isEmpty() && pos < numBytes)
            why = "it holds more bytes than its " + juce::String (*count) + " entries";

        // Under 12 bytes or a count below 1: no entries, and the list stays as it was.
        if (numBytes < 12 || *count < 1 || parsed.empty())
            return ReadResult::ignored;

        items = std::move (parsed);
        modified = true;
        return ReadResult::replaced;
    }();

    if (problem != nullptr)
        *problem = result == ReadResult::rejected ? juce::String() : why;
    if (wholeEntries != nullptr)
        *wholeEntries = result == ReadResult::replaced ? whole : 0;
    return result;
}

ArrangementLibrary::LoadResult ArrangementLibrary::loadFile (const juce::File& file, juce::String* problem, int* wholeEntries)
{
    if (problem != nullptr)
        problem->clear();
    if (file == juce::File())
        return LoadResult::noFile;
    // Only a regular file is read (a pipe in its place would never end); one that cannot be read
    // whole counts as damaged.
    const auto read = WholeFile::read (file, maxFileSize);
    if (read.status == WholeFile::ReadStatus::absent)
        return LoadResult::noFile;
    if (read.status != WholeFile::ReadStatus::read
        || parse (read.bytes.getData(), read.bytes.getSize(), problem, wholeEntries) == ReadResult::rejected)
        return LoadResult::rejected;

    // Parse marked the list modified, but a freshly loaded list matches the disk. An ignored image
    // also lands here as loaded, with the list unchanged.
    modified = false;
    return LoadResult::loaded;
}

juce::String ArrangementLibrary::whyUnwritable() const
{
    // These are the same limits parse enforces. The total is summed in 64 bits so that it cannot
    // overflow for a large list.
    if (size() > maxEntries)
        return "it would hold " + juce::String (size()) + " entries, more than the " + juce::String (maxEntries)
               + " a library can keep";
    juce::int64 total = TenByteNumber::size;
    for (const auto& item : items)
    {
        if (item.getSize() > (size_t) maxEntrySize)
            return "an entry is larger than a library can keep";
        total += TenByteNumber::size + (juce::int64) item.getSize();
    }
    if (total > maxFileSize)
        return "it would be larger than a library file can be";
    return {};
}

bool ArrangementLibrary::saveFile (const juce::File& file)
{
    // An unwritable list or a failed write leaves the modified flag as it was.
    if (file == juce::File() || whyUnwritable().isNotEmpty() || ! SafeWrite::writeBlockToFile (serialise(), file))
        return false;
    modified = false;
    return true;
}

juce::MemoryBlock ArrangementLibrary::defaultImage()
{
    // The defaults are built through addItem and serialised, so loadDefault takes them through the
    // same parse as a file.
    ArrangementLibrary library;
    for (int i = 0; i < 3; ++i)
    {
        const auto record = ArrangementRecord::makeDefault (i);
        library.addItem (record.getName().trimEnd(), ProgramChunk::write (record));
    }
    return library.serialise();
}

void ArrangementLibrary::loadDefault()
{
    const auto image = defaultImage();
    parse (image.getData(), image.getSize());
    // The defaults count as unchanged even though parse marked them modified.
    modified = false;
}

bool ArrangementLibrary::addItem (const juce::String& name, const juce::MemoryBlock& data)
{
    // The size limit leaves room for the part of an entry that comes before its data, so the built
    // entry stays within maxEntrySize.
    if (isFull() || data.getSize() > (size_t) (maxEntrySize - LibraryItem::dataOffset))
        return false;
    items.push_back (LibraryItem::build (data, name));
    modified = true;
    return true;
}

bool ArrangementLibrary::removeItem (int index)
{
    if (! isValidIndex (index))
        return false;
    items.erase (items.begin() + index);
    modified = true;
    return true;
}

void ArrangementLibrary::clear()
{
    items.clear();
    modified = true;
}

bool ArrangementLibrary::rename (int index, const juce::String& name)
{
    // An entry shorter than that leading part has no name to set, so it is refused.
    if (! isValidIndex (index) || items[(size_t) index].getSize() < (size_t) LibraryItem::dataOffset)
        return false;
    LibraryItem::setName (items[(size_t) index], name);
    modified = true;
    return true;
}

// This applies to the list what theirs changed against base: entries of base missing from theirs
// are removed here (only when theirsWhole), and entries of theirs missing from base are appended.
// For example, base {A,B}, theirs {B,C} and this list {A,B,D} give {B,D,C} and 2 changes.
int ArrangementLibrary::mergeChanges (const ArrangementLibrary& base, const ArrangementLibrary& theirs, bool theirsWhole)
{
    // Entries are matched by their bytes, each one at most once: a renamed entry is a removal and an
    // addition.
    const auto takeMatch = [] (const juce::MemoryBlock& item, const std::vector<juce::MemoryBlock>& in, std::vector<bool>& taken)
    {
        for (size_t i = 0; i < in.size(); ++i)
            if (! taken[i] && sameBytes (in[i], item))
                return (bool) (taken[i] = true);
        return false;
    };

    std::vector<bool> keptByThem (theirs.items.size(), false), inBase (base.items.size(), false);
    std::vector<juce::MemoryBlock> removedByThem;
    // When theirs is not whole, the entries it lacks may simply be cut off, so none of them is
    // taken as removed.
    for (const auto& item : base.items)
        if (! takeMatch (item, theirs.items, keptByThem) && theirsWhole)
            removedByThem.push_back (item);

    int changes = 0;
    std::vector<bool> removed (removedByThem.size(), false);
    std::vector<juce::MemoryBlock> merged;
    for (auto& item : items)
    {
        if (takeMatch (item, removedByThem, removed))
            ++changes;
        else
            merged.push_back (std::move (item));
    }
    // Because each match is used up, duplicates count: with A once in base and twice in theirs,
    // one A is added.
    for (const auto& item : theirs.items)
    {
        if (! takeMatch (item, base.items, inBase))
        {
            merged.push_back (item);
            ++changes;
        }
    }
    items = std::move (merged);
    if (changes > 0)
        modified = true;
    return changes;
}

// Entries of other that this list lacks are appended, each held entry matching at most once and
// only among the entries there before the call. Entries that do not fit (a full list or an
// oversized entry) are counted into left.
int ArrangementLibrary::addMissing (const ArrangementLibrary& other, int* left)
{
    std::vector<bool> held (items.size(), false);
    int added = 0, notAdded = 0;
    const auto before = items.size();
    for (const auto& item : other.items)
    {
        bool found = false;
        for (size_t i = 0; i < before && ! found; ++i)
            if (! held[i] && sameBytes (items[i], item))
                found = held[i] = true;
        if (found)
            continue;
        if (isFull() || item.getSize() > (size_t) maxEntrySize)
        {
            ++notAdded;
            continue;
        }
        items.push_back (item);
        ++added;
    }
    if (added > 0)
        modified = true;
    if (left != nullptr)
        *left = notAdded;
    return added;
}

//======================================================================================================
ArrangementLibrary::LoadResult LibraryFileSession::open (ArrangementLibrary& library, juce::String& problem)
{
    problem.clear();
    const auto read = WholeFile::read (file, ArrangementLibrary::maxFileSize);
    fileThere = read.status != WholeFile::ReadStatus::absent;
    fileBytes.replaceAll (read.bytes.getData(), read.bytes.getSize());   // an empty block may not be assigned
    keepAs.clear();

    ArrangementLibrary::LoadResult result = ArrangementLibrary::LoadResult::loaded;
    juce::String why;
    if (read.status == WholeFile::ReadStatus::absent)
    {
        // With no file the defaults are shown, and the session remembers that there was none.
        library.loadDefault();
        result = ArrangementLibrary::LoadResult::noFile;
    }
    else if (read.status != WholeFile::ReadStatus::read
             || library.parse (read.bytes.getData(), read.bytes.getSize(), &why) == ArrangementLibrary::ReadResult::rejected)
    {
        // keepAs names the suffix the file is set aside under before the next write, so an
        // unreadable or damaged file is never overwritten in place.
        keepAs = "unreadable";
        problem = "\"" + file.getFullPathName() + "\" is not an arrangement library this program can read. It is left as it is; "
                  "once you add entries here, it is kept as \"" + file.getFileNameWithoutExtension() + " (unreadable)"
                  + file.getFileExtension() + "\" before they are saved.";
        result = ArrangementLibrary::LoadResult::rejected;
    }
    else if (why.isNotEmpty())
    {
        keepAs = "damaged";
        problem = "\"" + file.getFullPathName() + "\" does not add up (" + why + "). The entries found are shown; "
                  "the file is kept as \"" + file.getFileNameWithoutExtension() + " (damaged)" + file.getFileExtension()
                  + "\" before the library is saved in its place.";
    }
    // A rejected file leaves the library untouched, modified flag included.
    if (result != ArrangementLibrary::LoadResult::rejected)
        library.modified = false;
    base = library;
    base.modified = false;
    return result;
}

bool LibraryFileSession::hasChanges (const ArrangementLibrary& library) const
{
    // Entries are compared byte for byte and in order, so a reordering also counts as a change.
    return ! std::equal (library.items.begin(), library.items.end(), base.items.begin(), base.items.end(), sameBytes);
}

juce::Result LibraryFileSession::save (ArrangementLibrary& library)
{
    // When nothing differs from what was read, the file is neither locked nor touched.
    if (! hasChanges (library))
        return juce::Result::ok();

    // Another instance may have saved the file since it was read: its entries are kept, and none
    // saves between this read and this write.
    const UpdateLock locked (file, lockWait);
    if (locked.result().failed())
        return locked.result();
    const auto now = WholeFile::read (file, ArrangementLibrary::maxFileSize);
    const bool thereNow = now.status != WholeFile::ReadStatus::absent;
    auto keep = keepAs;
    auto merged = library;
    // The file now differs from what open read (it appeared, vanished, changed or became
    // unreadable), so another writer's changes are merged in and the earlier keepAs no longer
    // applies.
    if (thereNow != fileThere || ! sameBytes (now.bytes, fileBytes) || now.status == WholeFile::ReadStatus::unreadable)
    {
        keep.clear();
        ArrangementLibrary theirs;
        juce::String why;
        int whole = 0;
        if (now.status == WholeFile::ReadStatus::unreadable
            || (thereNow && theirs.parse (now.bytes.getData(), now.bytes.getSize(), &why, &whole) == ArrangementLibrary::ReadResult::rejected))
            keep = "unreadable";
        else if (why.isNotEmpty())
            keep = "damaged";
        // Only a file read whole, as a writer leaves it, tells what another instance removed; of one
        // damaged, gone or unreadable since, only the whole entries it still holds are taken, and it
        // is kept aside before the list is written in its place.
        const bool readWhole = thereNow && keep.isEmpty() && now.bytes.getSize() >= (size_t) TenByteNumber::size;
        // Of a file not read whole, only its whole entries are kept, which drops a cut-off last
        // entry.
        if (! readWhole)
            theirs.items.resize ((size_t) juce::jmin (whole, theirs.size()));
        // A file that is there but too short to hold its count is also set aside, as damaged.
        if (thereNow && keep.isEmpty() && ! readWhole)
            keep = "damaged";
        merged.mergeChanges (base, theirs, readWhole);
    }

    // Never written when it could not be read back.
    if (const auto why = merged.whyUnwritable(); why.isNotEmpty())
        return juce::Result::fail (why);

    if (keep.isNotEmpty() && thereNow)
    {
        if (SafeWrite::keepAside (file, keep) == juce::File())
            return juce::Result::fail ("the file there could not be kept under another name");
        // The file has gone aside, whatever the write below does: from here the session knows of no
        // file, so a later save takes nothing for removed by another instance, and the list holds
        // what was taken from the file.
        library = merged;
        // The flag stays set because the list is not on disk yet if the write below fails.
        library.modified = true;
        base = ArrangementLibrary();
        fileThere = false;
        fileBytes.reset();
        keepAs.clear();
    }

    const auto image = merged.serialise();
    if (const auto written = SafeWrite::replaceFile (image.getData(), image.getSize(), file); written.failed())
        return written;

    // After a good write, the written list becomes both the library and the base, and its image
    // becomes the bytes the next save compares against.
    merged.modified = false;
    library = merged;
    base = merged;
    fileThere = true;
    fileBytes.replaceAll (image.getData(), image.getSize());
    keepAs.clear();
    return juce::Result::ok();
}
