/*
 * Turns the port name list into the port file's bytes and back. encode writes each name as UTF-8
 * followed by its end byte. decode finds the last input and output end bytes and reads each name,
 * as UTF-8 where the bytes are valid, otherwise one byte per character.
 */
#include "store/PortFile.h"

#include <string>

namespace
{
    void appendName (juce::MemoryBlock& block, const juce::String& name, uint8_t terminator)
    {
        const auto utf8 = name.toUTF8();
        // sizeInBytes counts the trailing zero, so one is taken off to keep it out of the file.
        block.append (utf8.getAddress(), utf8.sizeInBytes() - 1);
        block.append (&terminator, 1);
    }

    // A name ends at its first 0 byte.
    juce::String nameFrom (const uint8_t* bytes, size_t size)
    {
        size_t n = 0;
        while (n < size && bytes[n] != 0)
            ++n;
        // Bytes that are not valid UTF-8 are read as one character per byte instead.
        if (juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (bytes), (int) n))
            return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) n);

        // One byte per character: each byte becomes its character's UTF-8, and the text is made once.
        std::string utf8;
        utf8.reserve (2 * n);
        for (size_t i = 0; i < n; ++i)
        {
            const auto b = bytes[i];
            if (b < 0x80)
            {
                utf8 += (char) b;
            }
            else
            {
                // A byte of 0x80 or above becomes two UTF-8 bytes. For example, 0xE9 becomes C3
                // A9.
                utf8 += (char) (0xC0 | (b >> 6));
                utf8 += (char) (0x80 | (b & 0x3F));
            }
        }
        return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    }

    void setName (juce::StringArray& names, int index, const juce::String& name)
    {
        // A list shorter than the index is padded with empty names so the name lands at that
        // index.
        while (names.size() < index)
            names.add ({});
        if (names.size() == index)
            names.add (name);
        else
            names.set (index, name);
    }
}

juce::MemoryBlock PortFile::encode (const PortNameList& names)
{
    juce::MemoryBlock block;
    // A juce::StringArray gives an empty string for an index past its end, so a list of fewer than
    // three names still writes all three end bytes.
    appendName (block, names[0], endOfInput);
    appendName (block, names[1], endOfOutput);
    appendName (block, names[2], endOfThird);
    return block;
}

bool PortFile::decode (const juce::MemoryBlock& file, PortNameList& names)
{
    const auto* bytes = static_cast<const uint8_t*> (file.getData());
    const auto size = file.getSize();

    long lastInputEnd = -1, lastOutputEnd = -1;
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] == endOfInput)
            lastInputEnd = (long) i;
        else if (bytes[i] == endOfOutput)
            lastOutputEnd = (long) i;
    }

    // A last 0F at byte 0 means an empty input name, which is refused along with the other cases.
    if (lastInputEnd < 1 || lastOutputEnd < 1 || lastOutputEnd < lastInputEnd)
        return false;

    setName (names, 0, nameFrom (bytes, (size_t) lastInputEnd));
    // For example, "A" 0F "B" 10 "NONE" 11 puts the last 0F at 1 and the last 10 at 3, so the
    // output name is byte 2, "B". The third name is never read, and names[2] stays as it was.
    setName (names, 1, nameFrom (bytes + lastInputEnd + 1, (size_t) (lastOutputEnd - lastInputEnd - 1)));
    return true;
}
