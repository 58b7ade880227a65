#include "store/SettingsFile.h"
#include "store/DataFolder.h"
#include "store/SafeWrite.h"
#include "store/WholeFile.h"

#include <limits>
#include <string>
#include <string_view>

juce::StringArray SettingsFile::makeDefaultSettings()
{
    juce::StringArray list;
    for (const auto& row : SettingsLayout::rows)
        for (int i = 0; i < row.count; ++i)
            list.add (row.defaultText);
    return list;
}

juce::String SettingsFile::joinSettingsText (const juce::StringArray& list)
{
    juce::String text;
    for (const auto& entry : list)
        text << "^|" << entry << "|^";
    return text;
}

namespace
{
    // Entries hold whatever bytes the file holds, and a write gives those bytes back. A text of the
    // framework holds characters, not bytes, so each byte that is not part of a well-formed UTF-8
    // character in its shortest form (a stray or overlong sequence, a zero byte), and each line feed
    // that the file does not hold as CR LF, becomes a character that no well-formed text holds: one
    // of the 256 low surrogates U+DC00 + byte. The write turns them back into their bytes.
    constexpr juce::juce_wchar byteEscape = 0xDC00;
    constexpr uint8_t lineFeed = 0x0A, carriageReturn = 0x0D;

    // The length of the well-formed, shortest UTF-8 character at p, or 0.
    size_t characterLength (const uint8_t* p, size_t available) noexcept
    {
        const auto b0 = p[0];
        if (b0 != 0 && b0 < 0x80)
            return 1;
        const size_t length = b0 >= 0xC2 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : b0 >= 0xF0 && b0 <= 0xF4 ? 4 : 0;
        if (length == 0 || available < length)
            return 0;
        for (size_t i = 1; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return 0;
        // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
        if ((b0 == 0xE0 && p[1] < 0xA0) || (b0 == 0xED && p[1] > 0x9F) || (b0 == 0xF0 && p[1] < 0x90) || (b0 == 0xF4 && p[1] > 0x8F))
            return 0;
        return length;
    }

    void appendEscaped (std::string& utf8, uint8_t byte)
    {
        const auto c = (uint32_t) byteEscape + byte;
        utf8 += (char) (0xE0 | (c >> 12));
        utf8 += (char) (0x80 | ((c >> 6) & 0x3F));
        utf8 += (char) (0x80 | (c & 0x3F));
    }

    juce::String textOfBytes (const uint8_t* bytes, size_t size)
    {
        std::string utf8;
        utf8.reserve (size + size / 4);
        for (size_t i = 0; i < size;)
        {
            const auto b = bytes[i];
            if (b == lineFeed && (i == 0 || bytes[i - 1] != carriageReturn))
            {
                appendEscaped (utf8, b);
                ++i;
                continue;
            }
            if (const auto n = characterLength (bytes + i, size - i); n > 0)
            {
                utf8.append (reinterpret_cast<const char*> (bytes + i), n);
                i += n;
                continue;
            }
            appendEscaped (utf8, b);
            ++i;
        }
        return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    }

    // The file's bytes of a text: escaped bytes as they were, every other line feed not preceded by
    // a carriage return written as CR LF (the file's line ends).
    std::string bytesOfText (const juce::String& text)
    {
        const auto* p = reinterpret_cast<const uint8_t*> (text.toRawUTF8());
        const auto size = text.getNumBytesAsUTF8();
        std::string bytes;
        bytes.reserve (size + 16);
        for (size_t i = 0; i < size; ++i)
        {
            // U+DC00..U+DCFF: ED B0..B3 80..BF.
            if (p[i] == 0xED && i + 2 < size && (p[i + 1] & 0xFC) == 0xB0 && (p[i + 2] & 0xC0) == 0x80)
            {
                bytes += (char) (((p[i + 1] & 0x03) << 6) | (p[i + 2] & 0x3F));
                i += 2;
                continue;
            }
            if (p[i] == lineFeed && (bytes.empty() || (uint8_t) bytes.back() != carriageReturn))
                bytes += (char) carriageReturn;
            bytes += (char) p[i];
        }
        return bytes;
    }
}

juce::StringArray SettingsFile::parseSettingsText (const juce::String& text)
{
    // Searched as UTF-8 bytes in one pass: the markers are ASCII, which no byte of a longer character
    // can match, and every search starts where the last one ended.
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    juce::StringArray list;
    size_t pos = 0;
    for (;;)
    {
        const auto start = bytes.find ("^|", pos);
        if (start == std::string_view::npos)
            break;
        const auto end = bytes.find ("|^", start + 2);
        if (end == std::string_view::npos)
            break;
        list.add (juce::String::fromUTF8 (bytes.data() + start + 2, (int) (end - start - 2)));
        pos = end + 1;
    }
    return list;
}

juce::String SettingsFile::settingsTextFrom (const juce::MemoryBlock& bytes)
{
    const auto* b = static_cast<const uint8_t*> (bytes.getData());
    const auto size = bytes.getSize();
    juce::String text;
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (b) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (b)))
    {
        // A text saved as UTF-16 by an editor: its characters, as a whole-file text read gives them.
        const auto decoded = juce::String::createStringFromData (b, (int) std::min<size_t> (size, (size_t) std::numeric_limits<int>::max()));
        text = textOfBytes (reinterpret_cast<const uint8_t*> (decoded.toRawUTF8()), decoded.getNumBytesAsUTF8());
    }
    else
    {
        text = textOfBytes (b, size);
    }
    return text.length() < 6 ? juce::String() : text;
}

juce::String SettingsFile::readSettingsText (const juce::File& file)
{
    return settingsTextFrom (WholeFile::read (file, DataFolder::maxSmallFileBytes).bytes);
}

juce::MemoryBlock SettingsFile::settingsBytes (const juce::String& text)
{
    const auto bytes = bytesOfText (text);
    return juce::MemoryBlock (bytes.data(), bytes.size());
}

bool SettingsFile::writeSettingsText (const juce::String& text, const juce::File& file)
{
    return SafeWrite::writeBlockToFile (settingsBytes (text), file);
}

void SettingsFile::loadSaveSettings (Mode mode, juce::StringArray& list, uint8_t& settingsReset,
                                     const juce::File& file, DataFileGuard& files, bool saveInBackground)
{
    if (files.isHeld (file))
    {
        // Found unreadable before: its content is the user's, whatever this instance runs on.
        if (mode == load)
            list = makeDefaultSettings();
        return;
    }

    if (mode == save)
    {
        if (! file.existsAsFile())
            list = makeDefaultSettings();
        if (saveInBackground)
            files.writeInBackground (settingsBytes (joinSettingsText (list)), file);
        else
            files.write (settingsBytes (joinSettingsText (list)), file);
        return;
    }

    const auto read = files.read (file, DataFolder::maxSmallFileBytes);
    if (read.status == WholeFile::ReadStatus::unreadable)
    {
        list = makeDefaultSettings();
        return;
    }
    if (read.status == WholeFile::ReadStatus::absent)
    {
        // Created with the defaults, which are the list; the file reaches the disk beside the rest
        // of the start-up.
        list = makeDefaultSettings();
        files.writeInBackground (settingsBytes (joinSettingsText (list)), file);
        return;
    }

    auto entries = parseSettingsText (settingsTextFrom (read.bytes));
    if (entries.size() <= 2)
    {
        list = makeDefaultSettings();
        settingsReset = 1;
        return;
    }

    entries.removeRange (numEntries, entries.size());
    while (entries.size() < numEntries)
        entries.add ("0");
    list = entries;
}
