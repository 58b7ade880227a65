#include "store/ArrangementLibrary.h"

#include "store/ArrangementRecord.h"
#include "store/DataFolder.h"
#include "store/ProgramChunk.h"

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

juce::MemoryBlock ArrangementLibrary::serialise() const
{
    juce::MemoryBlock image;
    image.append (TenByteNumber::write ((uint32_t) items.size()).getData(), TenByteNumber::size);
    for (const auto& item : items)
    {
        image.append (TenByteNumber::write ((uint32_t) item.getSize()).getData(), TenByteNumber::size);
        image.append (item.getData(), item.getSize());
    }
    return image;
}

ArrangementLibrary::ReadResult ArrangementLibrary::parse (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (bytes == nullptr || numBytes < 12)
        return ReadResult::ignored;

    const auto count = TenByteNumber::read (bytes, numBytes, 0);
    if (! count || *count > maxEntries)
        return ReadResult::rejected;
    if (*count < 1)
        return ReadResult::ignored;

    std::vector<juce::MemoryBlock> parsed;
    parsed.reserve ((size_t) *count);

    // 64 bits: count and lengths are bounded, so the position cannot wrap.
    uint64_t pos = TenByteNumber::size;
    for (int i = 0; i < *count; ++i)
    {
        int length = 0;
        if (pos < numBytes)
        {
            const auto stated = TenByteNumber::read (bytes, numBytes, (size_t) pos);
            if (! stated || *stated > maxEntrySize)
                return ReadResult::rejected;
            length = *stated;
        }

        juce::MemoryBlock item ((size_t) length, true);
        const uint64_t start = pos + TenByteNumber::size;
        if (length > 0 && start < numBytes)
            item.copyFrom (bytes + start, 0, (size_t) juce::jmin ((uint64_t) length, numBytes - start));

        parsed.push_back (std::move (item));
        pos = start + (uint64_t) length;
    }

    items = std::move (parsed);
    modified = true;
    return ReadResult::replaced;
}

ArrangementLibrary::LoadResult ArrangementLibrary::loadFile (const juce::File& file)
{
    if (file == juce::File())
        return LoadResult::noFile;
    // Only a regular file is read (a pipe in its place would never end); one that cannot be read
    // whole counts as damaged.
    const auto read = DataFolder::readFile (file, maxFileSize);
    if (read.status == DataFolder::ReadStatus::absent)
        return LoadResult::noFile;
    if (read.status != DataFolder::ReadStatus::read
        || parse (read.bytes.getData(), read.bytes.getSize()) == ReadResult::rejected)
        return LoadResult::rejected;

    modified = false;
    return LoadResult::loaded;
}

bool ArrangementLibrary::saveFile (const juce::File& file)
{
    if (file == juce::File() || ! DataFolder::writeBlockToFile (serialise(), file))
        return false;
    modified = false;
    return true;
}

juce::MemoryBlock ArrangementLibrary::defaultImage()
{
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
    modified = false;
}

void ArrangementLibrary::addItem (const juce::String& name, const juce::MemoryBlock& data)
{
    items.push_back (LibraryItem::build (data, name));
    modified = true;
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
    if (! isValidIndex (index) || items[(size_t) index].getSize() < (size_t) LibraryItem::dataOffset)
        return false;
    LibraryItem::setName (items[(size_t) index], name);
    modified = true;
    return true;
}
